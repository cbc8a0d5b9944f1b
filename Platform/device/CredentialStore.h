#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace Platform {

// The protected credential store (the Secret Service through QtKeychain) for the login token
// and the social-service access tokens. The keychain may be slow, locked behind a prompt or
// absent, so nothing on the user-interface path waits for it: the app reads the keys it needs
// in the background at launch (prefetch), later reads come from memory, and writes and
// removals change memory at once and reach the keychain in the background. When the keychain
// fails or does not answer, secrets are kept in memory for this run only and one line says
// so (never the secret).
class CredentialStore {
public:
    static constexpr const char *defaultServiceName = "zelvo";

    explicit CredentialStore(const QString &serviceName = QString::fromLatin1(defaultServiceName));
    ~CredentialStore();
    CredentialStore(const CredentialStore &) = delete;
    CredentialStore &operator=(const CredentialStore &) = delete;

    static CredentialStore &standard();
    // Points the standard store at another keychain service (tests use one of their own);
    // its cache starts empty.
    static void setStandardServiceName(const QString &serviceName);

    QString serviceName() const { return m_service; }

    // Reads the keys not known yet without waiting; `done` runs (on this thread) once each is
    // known: answered, or given up on after callTimeoutMs. A later answer still counts when
    // nothing was written to that key meanwhile. The keys count as being read at once; the
    // keychain is asked once the key window's first frame is out (FirstFrame).
    void prefetch(const QStringList &keys, std::function<void()> done = {});

    // A key being prefetched reads as absent until its answer is in. A key never asked for is
    // read at once, waiting up to callTimeoutMs: that is for tools and tests; the app
    // prefetches what it reads.
    bool contains(const QString &key);
    QString value(const QString &key); // empty when absent
    void setValue(const QString &key, const QString &secret);
    void remove(const QString &key);

    // Waits (at most callTimeoutMs) until the writes started so far have reached the keychain;
    // for the end of the process, so a token stored just before quitting is not lost.
    void waitForPendingWrites();
    // True while a background read of `key` has not answered (nor been given up on).
    bool isReading(const QString &key) const { return m_reading.contains(key); }
    int pendingWrites() const { return m_pendingWrites; }

    // False once the keychain has failed to answer in this run.
    bool isAvailable() const { return m_available; }

    // How long the keychain may take to answer one call (real time, milliseconds).
    static constexpr int callTimeoutMs = 3000;

private:
    struct Prefetch;
    void startReads(const std::shared_ptr<Prefetch> &job);
    std::optional<QString> load(const QString &key);
    void markUnavailable(const QString &why);
    void forget(const QString &key);
    QObject *context();

    QString m_service;
    // Known state per key: a value, or nullopt for "known absent".
    QHash<QString, std::optional<QString>> m_cache;
    // Keys whose background read has not answered (and that nobody wrote since).
    QSet<QString> m_reading;
    // Keys given up on after callTimeoutMs whose late answer is still welcome.
    QSet<QString> m_gaveUp;
    // Owns the connections to jobs in flight: a store replaced or destroyed hears no answers.
    std::unique_ptr<QObject> m_context;
    int m_pendingWrites = 0;
    bool m_available = true;
};

} // namespace Platform
