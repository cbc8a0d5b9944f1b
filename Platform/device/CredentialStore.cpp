/*
 * Answers secret lookups from a per-key cache and fills it from the keychain in two ways: a
 * blocking read on first use, or a background prefetch that starts after the first frame. Writes
 * and removals update the cache first and then run as asynchronous jobs. The sets of keys being
 * read and keys given up on decide whether an arriving answer may still enter the cache, so a
 * newer write wins over an older read. A failure or timeout turns the keychain off for later
 * calls, until a late successful read turns it on again.
 */
#include "CredentialStore.h"

#include "FirstFrame.h"
#include "Profile.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <QtDebug>

#include <qt6keychain/keychain.h>

namespace Platform {

namespace {

// Replacing the held store destroys the old one, so references obtained earlier from standard()
// must not be kept across setStandardServiceName().
std::unique_ptr<CredentialStore> &standardStore()
{
    static std::unique_ptr<CredentialStore> store;
    return store;
}

struct JobOutcome {
    bool finished = false;
    // A job that has not answered counts as failed by default, so a timeout cannot pass for an
    // empty secret.
    QKeychain::Error error = QKeychain::OtherError;
    QString errorString;
    QString text;
};

JobOutcome outcomeOf(QKeychain::Job *job)
{
    JobOutcome outcome;
    outcome.finished = true;
    outcome.error = job->error();
    outcome.errorString = job->errorString();
    if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(job))
        outcome.text = read->textData();
    return outcome;
}

// Runs one keychain job to completion in a local event loop, for reads of keys nobody
// prefetched (tools, tests). The bound is real time on purpose: the shared clock may be
// virtual.
JobOutcome runJob(QKeychain::Job *job)
{
    auto outcome = std::make_shared<JobOutcome>();
    // User input is held back while this loop runs, but other events are still delivered, so
    // timers and other callbacks can run before the caller continues.
    QEventLoop loop;
    // The loop is the connection's context: a job that answers after we gave up finds no one.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [outcome, &loop](QKeychain::Job *j) {
        *outcome = outcomeOf(j);
        loop.quit();
    });
    QTimer::singleShot(CredentialStore::callTimeoutMs, &loop, &QEventLoop::quit);
    job->setAutoDelete(true);
    job->start();
    // A job that finished inside start() has already called quit(), which has no effect on a loop
    // not yet running; entering it then would wait out the full timeout.
    if (!outcome->finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!outcome->finished)
        outcome->errorString = QStringLiteral("no answer within %1 ms").arg(CredentialStore::callTimeoutMs);
    return *outcome;
}

} // namespace

// One prefetch: the keys still waiting for their answer, and who hears when none is.
struct CredentialStore::Prefetch {
    QSet<QString> waiting;
    std::function<void()> done;
};

CredentialStore::CredentialStore(const QString &serviceName)
    : m_service(serviceName)
{
}

CredentialStore::~CredentialStore() = default;

CredentialStore &CredentialStore::standard()
{
    auto &store = standardStore();
    if (!store)
        store = std::make_unique<CredentialStore>(Profile::qualified(QString::fromLatin1(defaultServiceName)));
    return *store;
}

void CredentialStore::setStandardServiceName(const QString &serviceName)
{
    standardStore() = std::make_unique<CredentialStore>(serviceName);
}

// Receiver for the background callbacks, which capture a bare `this`. It dies with the store, and
// that disconnects them, so no answer or timeout reaches a destroyed store.
QObject *CredentialStore::context()
{
    if (!m_context)
        m_context = std::make_unique<QObject>();
    return m_context.get();
}

void CredentialStore::markUnavailable(const QString &why)
{
    // Only the change from available to unavailable is logged, so a run of failures gives one
    // line.
    if (!m_available)
        return;
    m_available = false;
    qInfo().noquote()
        << QStringLiteral("credential store unavailable (%1); secrets kept in memory for this run").arg(why);
}

void CredentialStore::prefetch(const QStringList &keys, std::function<void()> done)
{
    // Shared by the deferred start, the read callbacks and the timeout, and freed when the last of
    // them is gone.
    auto job = std::make_shared<Prefetch>();
    job->done = std::move(done);
    for (const QString &key : keys) {
        if (m_cache.contains(key))
            continue;
        if (!m_available || !QCoreApplication::instance()) {
            // Caching the key as absent keeps a later lookup from attempting a blocking read.
            m_cache.insert(key, std::nullopt);
            continue;
        }
        job->waiting.insert(key);
    }
    // With nothing to wait for, `done` runs before prefetch() returns, so callers must be ready
    // for a synchronous call.
    if (job->waiting.isEmpty()) {
        if (job->done)
            job->done();
        return;
    }
    for (const QString &key : std::as_const(job->waiting))
        m_reading.insert(key);
    // Opening the keychain (its library, the session bus) is no work for the first frame: the
    // keys count as being read from now on, and the reads start once the frame is out.
    FirstFrame::whenPainted(context(), [this, job] { startReads(job); });
}

void CredentialStore::startReads(const std::shared_ptr<Prefetch> &job)
{
    // Runs `done` once, when the last key is settled. A key settled before, such as one that timed
    // out and then answered, is ignored; the exchange empties the callback before it is called.
    auto finishKey = [this, job](const QString &key) {
        if (!job->waiting.remove(key) || !job->waiting.isEmpty())
            return;
        if (auto done = std::exchange(job->done, {}))
            done();
    };
    // Iterates over a copy because finishKey() removes keys from the waiting set.
    for (const QString &key : QSet<QString>(job->waiting)) {
        if (!m_reading.contains(key)) {
            // Written or removed before its read started: the newer state is known.
            finishKey(key);
            continue;
        }
        auto *read = new QKeychain::ReadPasswordJob(m_service);
        read->setKey(key);
        read->setAutoDelete(true);
        QObject::connect(read, &QKeychain::Job::finished, context(), [this, key, finishKey](QKeychain::Job *j) {
            const JobOutcome outcome = outcomeOf(j);
            // Written or removed meanwhile: the newer state wins.
            const bool stillWanted = m_reading.remove(key) || m_gaveUp.remove(key);
            if (stillWanted) {
                if (outcome.error == QKeychain::NoError) {
                    m_cache.insert(key, outcome.text);
                    if (!m_available) {
                        m_available = true;
                        qInfo("credential store answered late; using it again");
                    }
                } else if (outcome.error == QKeychain::EntryNotFound) {
                    m_cache.insert(key, std::nullopt);
                } else {
                    m_cache.insert(key, std::nullopt);
                    markUnavailable(outcome.errorString);
                }
            }
            finishKey(key);
        });
        read->start();
    }
    if (job->waiting.isEmpty())
        return;
    // A keychain waiting on an unlock prompt may never answer; the run goes on without it.
    QTimer::singleShot(callTimeoutMs, context(), [this, job, finishKey] {
        // The timeout settles the remaining keys so `done` is not held up. Each key moves from
        // being read to given up and is cached as absent, but its job keeps running and may still
        // answer.
        const QSet<QString> late = job->waiting;
        for (const QString &key : late) {
            if (m_reading.remove(key)) {
                m_gaveUp.insert(key);
                m_cache.insert(key, std::nullopt);
                markUnavailable(QStringLiteral("no answer within %1 ms").arg(callTimeoutMs));
            }
            finishKey(key);
        }
    });
}

// Blocks for up to callTimeoutMs. Absence and failure both come back as nullopt, and the callers
// cache either, so the same key is not asked for again; only failure also marks the keychain
// unavailable.
std::optional<QString> CredentialStore::load(const QString &key)
{
    if (!m_available || !QCoreApplication::instance())
        return std::nullopt;
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    const JobOutcome outcome = runJob(job);
    if (outcome.finished && outcome.error == QKeychain::NoError)
        return outcome.text;
    if (outcome.finished && outcome.error == QKeychain::EntryNotFound)
        return std::nullopt;
    markUnavailable(outcome.errorString);
    return std::nullopt;
}

bool CredentialStore::contains(const QString &key)
{
    // A key being prefetched reads as absent without blocking. Nothing is cached here, so the
    // pending answer can still fill it in.
    if (m_reading.contains(key))
        return false;
    auto it = m_cache.find(key);
    if (it == m_cache.end())
        it = m_cache.insert(key, load(key));
    return it->has_value();
}

QString CredentialStore::value(const QString &key)
{
    if (m_reading.contains(key))
        return QString();
    auto it = m_cache.find(key);
    if (it == m_cache.end())
        it = m_cache.insert(key, load(key));
    return it->value_or(QString());
}

void CredentialStore::forget(const QString &key)
{
    // A background read of the old value must not overwrite what is set now.
    m_reading.remove(key);
    m_gaveUp.remove(key);
}

void CredentialStore::setValue(const QString &key, const QString &secret)
{
    // Must come before the cache insert and the job: once the key is out of both sets, an answer
    // to an earlier read is discarded.
    forget(key);
    // Cached before the keychain is involved, so readers see the new secret at once and keep it
    // for this run even if the write fails.
    m_cache.insert(key, secret);
    if (!m_available || !QCoreApplication::instance())
        return;
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(secret);
    job->setAutoDelete(true);
    ++m_pendingWrites;
    QObject::connect(job, &QKeychain::Job::finished, context(), [this](QKeychain::Job *j) {
        --m_pendingWrites;
        if (j->error() != QKeychain::NoError)
            markUnavailable(j->errorString());
    });
    job->start();
}

void CredentialStore::remove(const QString &key)
{
    forget(key);
    m_cache.insert(key, std::nullopt);
    if (!m_available || !QCoreApplication::instance())
        return;
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    job->setAutoDelete(true);
    ++m_pendingWrites;
    QObject::connect(job, &QKeychain::Job::finished, context(), [this](QKeychain::Job *j) {
        --m_pendingWrites;
        // An entry that was not there is already in the wanted state, so it does not count as a
        // keychain failure.
        if (j->error() != QKeychain::NoError && j->error() != QKeychain::EntryNotFound)
            markUnavailable(j->errorString());
    });
    job->start();
}

// Lets asynchronous writes and removals finish, for instance before exit. It checks the counter
// every 5 ms and returns after callTimeoutMs at the latest, so writes may still be outstanding on
// return.
void CredentialStore::waitForPendingWrites()
{
    if (m_pendingWrites == 0 || !QCoreApplication::instance())
        return;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [this, &loop] {
        if (m_pendingWrites == 0)
            loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(callTimeoutMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace Platform
