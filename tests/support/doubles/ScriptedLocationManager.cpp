/*
 * Installs a factory whose managers play a scripted answer through the clock. Each manager copies
 * the shared script when it is built, so a later change through script() reaches only managers
 * created after it. A start schedules at most one answer, and a stop cancels it.
 */
#include "ScriptedLocationManager.h"

namespace Platform {

namespace {
ScriptedLocationManager::Script &currentScript()
{
    static ScriptedLocationManager::Script s;
    return s;
}

QList<QPointer<ScriptedLocationManager>> &registry()
{
    static QList<QPointer<ScriptedLocationManager>> list;
    return list;
}

int &created()
{
    static int n = 0;
    return n;
}
} // namespace

void ScriptedLocationManager::install(const Script &script)
{
    currentScript() = script;
    // Both lambdas read the shared script when called, so the services switch follows later edits
    // at once.
    setFactory(
        [] { return new ScriptedLocationManager(currentScript()); }, [] { return currentScript().servicesEnabled; });
}

void ScriptedLocationManager::uninstall()
{
    // Only the factory is cleared; the script, the registry and the creation count carry over to
    // the next install.
    setFactory({}, {});
}

ScriptedLocationManager::Script &ScriptedLocationManager::script()
{
    return currentScript();
}

ScriptedLocationManager::Script ScriptedLocationManager::answering(const QGeoCoordinate &position, double delay)
{
    Script s;
    s.answer = Answer::Position;
    s.position = position;
    s.delay = delay;
    return s;
}

ScriptedLocationManager::Script ScriptedLocationManager::failing(const Error &error, double delay)
{
    Script s;
    s.answer = Answer::Failure;
    s.error = error;
    s.delay = delay;
    return s;
}

ScriptedLocationManager::Script ScriptedLocationManager::silent()
{
    return Script();
}

ScriptedLocationManager::Script ScriptedLocationManager::switchedOff()
{
    Script s;
    s.servicesEnabled = false;
    return s;
}

QList<ScriptedLocationManager *> ScriptedLocationManager::liveManagers()
{
    QList<ScriptedLocationManager *> out;
    for (const auto &m : registry()) {
        if (m)
            out << m.data();
    }
    return out;
}

int ScriptedLocationManager::createdCount()
{
    return created();
}

ScriptedLocationManager::ScriptedLocationManager(const Script &script, QObject *parent)
    : LocationManager(parent)
    , m_script(script)
{
    ++created();
    // Pointers to destroyed managers have turned null; dropping them here keeps the list short and
    // in creation order.
    registry().removeAll(nullptr);
    registry() << this;
}

ScriptedLocationManager::~ScriptedLocationManager()
{
    // The scheduled lambda captures this, so it must not outlive the manager.
    Clock::instance().cancel(m_pending);
}

void ScriptedLocationManager::startUpdatingLocation()
{
    ++m_starts;
    // The start is counted before this check: two starts in a row give a count of 2 but one
    // scheduled answer.
    if (isUpdating())
        return;
    setUpdating(true);
    if (m_script.answer == Answer::Nothing)
        return;
    m_pending = Clock::instance().schedule(
        m_script.delay,
        [this] {
            // Cleared before reporting, because the report may lead to a stop and a new start;
            // clearing afterwards would lose the new timer's id.
            m_pending = 0;
            if (m_script.answer == Answer::Position)
                reportLocation(m_script.position);
            else
                reportError(m_script.error);
        },
        this);
}

void ScriptedLocationManager::stopUpdatingLocation()
{
    ++m_stops;
    Clock::instance().cancel(m_pending);
    m_pending = 0;
    setUpdating(false);
}

} // namespace Platform
