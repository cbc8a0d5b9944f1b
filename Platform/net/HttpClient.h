#pragma once

#include "Clock.h"

#include <QPointer>
#include <QUrl>

#include <vector>

class QNetworkAccessManager;

namespace Platform {

class HttpTransfer;

// The process's one HTTP client: a single QNetworkAccessManager on the UI thread that every
// HttpTransfer goes through. It keeps no reply cache and no persistent connections (every
// transfer asks for "Connection: close"). Transfers run on Qt's network thread and report on
// the UI thread.
class HttpClient {
public:
    // Default time-out of a transfer, and of one that uploads a file.
    static constexpr double kDefaultTimeOutSeconds = 10.0;
    static constexpr double kUploadTimeOutSeconds = 60.0;
    // However busy the peer keeps it, a transfer ends after this long (a trickling peer would
    // otherwise hold it for ever); longer when it uploads a file.
    static constexpr double kTotalLimitSeconds = 60.0;
    static constexpr double kUploadTotalLimitSeconds = 180.0;
    // Replies larger than this fail instead of filling memory.
    static constexpr qint64 kDefaultMaxResponseBytes = 64ll * 1024 * 1024;

    static HttpClient &shared();

    // Created on first use, owned by the application object.
    QNetworkAccessManager *manager();

    // A new, unstarted transfer for `url` (the caller owns it).
    HttpTransfer *transferWithURL(const QUrl &url, QObject *parent = nullptr);

    // Transfers started whose `started` has not been reported yet (Qt has not yet delivered a
    // first event for them): the moment between a tap and its loading panel.
    int transfersAwaitingStart() const;

    qint64 maxResponseBytes() const { return m_maxResponseBytes; }
    void setMaxResponseBytes(qint64 bytes) { m_maxResponseBytes = bytes; }

private:
    friend class HttpTransfer;
    HttpClient() = default;

    // All time-outs share one pending check on the clock, due at the earliest deadline; a
    // transfer's activity only moves its own deadline, so busy transfers cost no timer work.
    void watch(HttpTransfer *transfer);
    void ensureCheckBy(double deadline);
    void checkDeadlines();

    QPointer<QNetworkAccessManager> m_manager;
    std::vector<QPointer<HttpTransfer>> m_watched;
    Clock::TimerId m_check = 0;
    double m_checkAt = 0;
    qint64 m_maxResponseBytes = kDefaultMaxResponseBytes;
};

} // namespace Platform
