#pragma once

#include "Clock.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QAbstractButton;
class QLabel;
class QNetworkAccessManager;
class QNetworkReply;

namespace Platform {

class ImageView;

// Fetches pictures by URL through a disk cache and keeps decoded ones in ImageCache.
// One download runs per URL however many ask for it. Completions run on the UI thread, at
// once for a picture already in memory; `image` is null and `error` says why on failure.
//
// The setImageWithURL() calls bind a picture to a view: a later call for the same view (a
// reused cell) or cancelCurrentImageLoad() drops the earlier load, so a view only ever shows
// the picture it last asked for.
class ImageLoader : public QObject {
    Q_OBJECT
public:
    using Ticket = quint64;
    using Completion = std::function<void(const QImage &image, const QString &error)>;

    static constexpr double kDefaultTimeOutSeconds = 30.0;
    static constexpr qint64 kMaxImageBytes = 32ll * 1024 * 1024;
    // The error when a web page came in the picture's place (a gateway's or a login portal's,
    // whatever its HTTP status).
    static constexpr QLatin1StringView kWebPageError { "a web page, not a picture" };

    static ImageLoader &shared();

    // 0 when the completion already ran (memory hit or a URL that cannot be loaded).
    Ticket loadImage(const QUrl &url, Completion completion, QObject *context = nullptr);
    void cancel(Ticket ticket);

    static void setImageWithURL(
        ImageView *view, const QString &url, const QImage &placeholder = {}, Completion completion = {});
    static void setImageWithURL(
        QLabel *label, const QString &url, const QImage &placeholder = {}, Completion completion = {});
    static void setImageWithURL(
        QAbstractButton *button, const QString &url, const QImage &placeholder = {}, Completion completion = {});
    static void cancelCurrentImageLoad(QObject *view);

    double timeOut() const { return m_timeOut; }
    void setTimeOut(double seconds) { m_timeOut = seconds; }
    int runningDownloads() const { return int(m_downloads.size()); }

private:
    explicit ImageLoader(QObject *parent = nullptr);

    struct Waiter {
        Ticket ticket;
        Completion completion;
        QPointer<QObject> context;
        bool hasContext;
    };
    struct Download {
        QPointer<QNetworkReply> reply;
        QList<Waiter> waiters;
        Clock::TimerId timeOut = 0;
    };

    QNetworkAccessManager *manager();
    void start(const QString &key, const QUrl &url);
    void finished(const QString &key, QNetworkReply *reply, const QString &forcedError = {});
    void bind(QObject *view, const QString &url, const std::function<void(const QImage &)> &show,
        const QImage &placeholder, Completion completion);

    QHash<QString, std::shared_ptr<Download>> m_downloads;
    QHash<Ticket, QString> m_ticketKeys;
    QHash<QObject *, Ticket> m_bound;
    Ticket m_nextTicket = 1;
    double m_timeOut = kDefaultTimeOutSeconds;
};

} // namespace Platform
