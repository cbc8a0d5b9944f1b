/*
 * Keeps secrets in the system keychain through QtKeychain, behind blocking calls and an in-memory
 * cache. Lookups ask the keychain once per key and remember the answer; changes go to the cache
 * first and then to the keychain. Every job passes through runJob, which waits in a local event
 * loop. A timeout, or an error other than a missing entry, switches that store to its cache alone
 * for the rest of its life.
 */
#include "CredentialStore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QtDebug>

#include <qt6keychain/keychain.h>

#include <memory>

namespace Platform {

namespace {

std::unique_ptr<CredentialStore> &standardStore()
{
    static std::unique_ptr<CredentialStore> store;
    return store;
}

// The defaults describe a failure, so a job that never answers cannot pass for a success.
struct JobOutcome {
    bool finished = false;
    QKeychain::Error error = QKeychain::OtherError;
    QString errorString;
    QString text;
};

// Runs one keychain job to completion in a local event loop. The bound is real time on
// purpose: the shared clock may be virtual, and a hung D-Bus must not hold the UI for long.
JobOutcome runJob(QKeychain::Job *job)
{
    auto outcome = std::make_shared<JobOutcome>();
    // An event loop needs an application object. The job is deleted by hand because it has not
    // been started and auto-delete is not yet set.
    if (!QCoreApplication::instance()) {
        delete job;
        outcome->errorString = QStringLiteral("no application object");
        return *outcome;
    }
    QEventLoop loop;
    // The loop is the connection's context: a job that answers after we gave up finds no one.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [outcome, &loop](QKeychain::Job *j) {
        outcome->finished = true;
        outcome->error = j->error();
        outcome->errorString = j->errorString();
        if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(j))
            outcome->text = read->textData();
        loop.quit();
    });
    QTimer::singleShot(CredentialStore::callTimeoutMs, &loop, &QEventLoop::quit);
    job->setAutoDelete(true);
    job->start();
    // A job may finish inside start(). Its quit() then came before the loop ran and had no effect,
    // so exec() would wait out the whole timeout.
    if (!outcome->finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!outcome->finished)
        outcome->errorString = QStringLiteral("no answer within %1 ms").arg(CredentialStore::callTimeoutMs);
    return *outcome;
}

} // namespace

CredentialStore::CredentialStore(const QString &serviceName)
    : m_service(serviceName)
{
}

CredentialStore &CredentialStore::standard()
{
    auto &store = standardStore();
    if (!store)
        store = std::make_unique<CredentialStore>();
    return *store;
}

void CredentialStore::setStandardServiceName(const QString &serviceName)
{
    // Destroys the previous store and its cache, so references taken from standard() earlier end
    // here.
    standardStore() = std::make_unique<CredentialStore>(serviceName);
}

void CredentialStore::markUnavailable(const QString &why)
{
    if (!m_available)
        return;
    m_available = false;
    qInfo().noquote()
        << QStringLiteral("credential store unavailable (%1); secrets kept in memory for this run").arg(why);
}

std::optional<QString> CredentialStore::load(const QString &key)
{
    if (!m_available)
        return std::nullopt;
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    const JobOutcome outcome = runJob(job);
    if (outcome.finished && outcome.error == QKeychain::NoError)
        return outcome.text;
    // A missing entry is an ordinary answer and leaves the keychain in use.
    if (outcome.finished && outcome.error == QKeychain::EntryNotFound)
        return std::nullopt;
    markUnavailable(outcome.errorString);
    return std::nullopt;
}

bool CredentialStore::contains(const QString &key)
{
    auto it = m_cache.find(key);
    // An absent key is cached as nullopt, so it too is asked for only once.
    if (it == m_cache.end())
        it = m_cache.insert(key, load(key));
    return it->has_value();
}

QString CredentialStore::value(const QString &key)
{
    auto it = m_cache.find(key);
    if (it == m_cache.end())
        it = m_cache.insert(key, load(key));
    return it->value_or(QString());
}

void CredentialStore::setValue(const QString &key, const QString &secret)
{
    m_cache.insert(key, secret);
    if (!m_available)
        return;
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(secret);
    const JobOutcome outcome = runJob(job);
    if (!outcome.finished || outcome.error != QKeychain::NoError)
        markUnavailable(outcome.errorString);
}

void CredentialStore::remove(const QString &key)
{
    // Stored as nullopt, not erased: a later lookup must not bring the secret back from a keychain
    // that failed to delete it.
    m_cache.insert(key, std::nullopt);
    if (!m_available)
        return;
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    const JobOutcome outcome = runJob(job);
    if (outcome.finished && (outcome.error == QKeychain::NoError || outcome.error == QKeychain::EntryNotFound))
        return;
    markUnavailable(outcome.errorString);
}

} // namespace Platform
