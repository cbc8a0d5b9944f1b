#pragma once

#include "Clock.h"
#include "LocationManager.h"

#include <QList>
#include <QPointer>

namespace Platform {

// A location manager for tests: each run answers as scripted (a position or an error after a
// delay on the shared clock, or nothing at all). install() makes LocationManager::create()
// hand out these and decides whether location services count as switched on.
class ScriptedLocationManager : public LocationManager {
    Q_OBJECT
public:
    enum class Answer { Position, Failure, Nothing };

    struct Script {
        Answer answer = Answer::Nothing;
        QGeoCoordinate position;
        Error error;
        double delay = 0.1;
        bool servicesEnabled = true;
    };

    static void install(const Script &script);
    static void uninstall();
    static Script &script();

    static Script answering(const QGeoCoordinate &position, double delay = 0.1);
    static Script failing(const Error &error, double delay = 0.1);
    static Script silent();
    static Script switchedOff();

    // The managers handed out so far that are still alive, oldest first.
    static QList<ScriptedLocationManager *> liveManagers();
    static int createdCount();

    explicit ScriptedLocationManager(const Script &script, QObject *parent = nullptr);
    ~ScriptedLocationManager() override;

    void startUpdatingLocation() override;
    void stopUpdatingLocation() override;

    // Deliver something now, whatever the script says (only reaches the delegate while updating).
    void deliverPosition(const QGeoCoordinate &position) { reportLocation(position); }
    void deliverError(const Error &error) { reportError(error); }

    int startCount() const { return m_starts; }
    int stopCount() const { return m_stops; }

private:
    Script m_script;
    Clock::TimerId m_pending = 0;
    int m_starts = 0;
    int m_stops = 0;
};

} // namespace Platform
