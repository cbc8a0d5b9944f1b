/*
 * Loads pictures for views and other callers, sharing one network request among those who want the
 * same URL. loadImage() tries the memory cache, then joins or starts a Download; the reply's end,
 * the size cap and the time-out all lead to finished(), which decodes, stores the picture and
 * calls the waiters. A ticket lets one waiter withdraw, and the last to go aborts the request. On
 * top of this, bind() records each view's current ticket in m_bound, so a newer load replaces the
 * older one.
 */
#include "ImageLoader.h"

#include "HttpClient.h"
#include "ImageCache.h"
#include "ImageView.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QPixmap>

namespace Platform {

ImageLoader &ImageLoader::shared()
{
    // The application object owns the loader and deletes it; the QPointer then turns null, so a
    // later call makes a new loader instead of returning a dangling one.
    static QPointer<ImageLoader> loader;
    if (!loader)
        loader = new ImageLoader(QCoreApplication::instance());
    return *loader;
}

ImageLoader::ImageLoader(QObject *parent)
    : QObject(parent)
{
}

QNetworkAccessManager *ImageLoader::manager()
{
    // The process's one network manager; pictures bring their disk cache to it on first use.
    // Service transfers neither read nor fill it (HttpTransfer).
    QNetworkAccessManager *manager = HttpClient::shared().manager();
    if (!manager->cache()) {
        auto *disk = new QNetworkDiskCache(manager);
        disk->setCacheDirectory(ImageCache::cacheDirectory());
        disk->setMaximumCacheSize(ImageCache::kDiskLimitBytes);
        manager->setCache(disk);
    }
    return manager;
}

ImageLoader::Ticket ImageLoader::loadImage(const QUrl &url, Completion completion, QObject *context)
{
    const QString key = url.toString();
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || key.isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("file"))) {
        // Runs before loadImage() returns, when the caller has no ticket yet; the 0 says there is
        // nothing left to cancel.
        if (completion)
            completion(QImage(), QStringLiteral("unsupported image URL"));
        return 0;
    }
    const QImage cached = ImageCache::shared().imageForKey(key);
    if (!cached.isNull()) {
        if (completion)
            completion(cached, QString());
        return 0;
    }
    const Ticket ticket = m_nextTicket++;
    auto &download = m_downloads[key];
    const bool isNew = !download;
    if (isNew)
        download = std::make_shared<Download>();
    // A destroyed context and one never given both read as a null QPointer, so the flag records
    // which it was.
    download->waiters.append({ ticket, std::move(completion), context, context != nullptr });
    m_ticketKeys.insert(ticket, key);
    if (isNew)
        start(key, url);
    return ticket;
}

void ImageLoader::start(const QString &key, const QUrl &url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, true);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = manager()->get(request);
    auto download = m_downloads.value(key);
    download->reply = reply;
    // `total` is -1 when the server announces no length, so the bytes received are checked as
    // well.
    connect(reply, &QNetworkReply::downloadProgress, this, [this, key, reply](qint64 received, qint64 total) {
        if (received > kMaxImageBytes || total > kMaxImageBytes)
            finished(key, reply, QStringLiteral("image too large"));
    });
    connect(reply, &QNetworkReply::finished, this, [this, key, reply] { finished(key, reply); });
    // Set once per download and not moved by progress, so it limits the whole fetch. At the
    // default 30 seconds, a waiter joining after 20 has 10 left.
    download->timeOut = Clock::instance().schedule(
        m_timeOut, [this, key, reply] { finished(key, reply, QStringLiteral("timed out")); }, this);
}

void ImageLoader::finished(const QString &key, QNetworkReply *reply, const QString &forcedError)
{
    auto download = m_downloads.value(key);
    // Only the first ending counts. A reply that was cancelled, or replaced by a newer download of
    // the same key, no longer matches.
    if (!download || download->reply != reply)
        return;
    // Taken out before any completion runs, so a completion that asks for this URL again does not
    // join a download that is already over. The local shared pointer keeps the waiters alive.
    m_downloads.remove(key);
    Clock::instance().cancel(download->timeOut);

    QImage image;
    QString error = forcedError;
    if (error.isEmpty() && reply->error() != QNetworkReply::NoError)
        error = reply->errorString();
    if (error.isEmpty()) {
        // What arrived, never more than the cap: read(cap + 1) would reserve the whole cap for
        // every picture.
        const qint64 available = reply->bytesAvailable();
        const QByteArray bytes = available > kMaxImageBytes ? QByteArray() : reply->readAll();
        // A file URL has no HTTP status and reads as 0, so it goes straight to decoding.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status != 0 && (status < 200 || status >= 300)) {
            error = QStringLiteral("HTTP status %1").arg(status);
        } else {
            QBuffer buffer;
            buffer.setData(bytes);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            // Applies the orientation stored in the picture's metadata, as cameras write it.
            reader.setAutoTransform(true);
            if (available > kMaxImageBytes || bytes.size() > kMaxImageBytes || !reader.read(&image))
                error = QStringLiteral("not an image");
        }
        // Replaces the more general error: a 502 whose body contains "<html>" reports
        // kWebPageError, not "HTTP status 502".
        if (!error.isEmpty() && bytes.contains("<html>"))
            error = kWebPageError;
    }
    // Aborting a running reply emits finished() again; it no longer matches and is ignored.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();

    // Stored before the waiters are called, so a completion that loads the same URL can find it in
    // memory.
    if (!image.isNull())
        ImageCache::shared().storeImage(image, key);
    for (const Waiter &w : std::as_const(download->waiters)) {
        m_ticketKeys.remove(w.ticket);
        if (w.hasContext && !w.context)
            continue;
        if (w.completion)
            w.completion(image, image.isNull() ? error : QString());
    }
}

void ImageLoader::cancel(Ticket ticket)
{
    // take() makes a second cancel of the same ticket do nothing. Ticket 0 is never issued, so it
    // finds no key either.
    const QString key = m_ticketKeys.take(ticket);
    if (key.isEmpty())
        return;
    auto download = m_downloads.value(key);
    if (!download)
        return;
    // With two waiters, cancelling one leaves the download running for the other; only an empty
    // list aborts it.
    download->waiters.removeIf([ticket](const Waiter &w) { return w.ticket == ticket; });
    if (!download->waiters.isEmpty())
        return;
    m_downloads.remove(key);
    Clock::instance().cancel(download->timeOut);
    if (download->reply) {
        download->reply->disconnect(this);
        download->reply->abort();
        download->reply->deleteLater();
    }
}

void ImageLoader::bind(QObject *view, const QString &url, const std::function<void(const QImage &)> &show,
    const QImage &placeholder, Completion completion)
{
    ImageLoader &loader = shared();
    cancelCurrentImageLoad(view);
    // Presence in m_bound means the destroyed signal is already connected. An idle view therefore
    // keeps its entry with ticket 0 instead of losing it; otherwise each reuse would add another
    // connection.
    if (!loader.m_bound.contains(view))
        connect(view, &QObject::destroyed, &loader, [&loader, view] { loader.cancel(loader.m_bound.take(view)); });
    loader.m_bound.insert(view, 0);
    const QImage cached = ImageCache::shared().imageForKey(url);
    // Shown at once, even when the placeholder is null, so a reused view does not keep its former
    // picture while the new one loads.
    show(cached.isNull() ? placeholder : cached);

    QPointer<QObject> guard(view);
    auto ticketBox = std::make_shared<Ticket>(0);
    auto done = [guard, show, completion, ticketBox, &loader](const QImage &image, const QString &error) {
        if (!guard)
            return;
        // Only the load this view asked for last may touch it.
        if (*ticketBox != 0 && loader.m_bound.value(guard.data()) != *ticketBox)
            return;
        // The load is over, so a later cancelCurrentImageLoad() finds nothing to cancel. On
        // failure the placeholder stays in view.
        loader.m_bound.insert(guard.data(), 0);
        if (!image.isNull())
            show(image);
        if (completion)
            completion(image, error);
    };
    // `done` may run inside this call, while the box still holds 0; its check lets that case
    // through. For a running download the box and m_bound get the same ticket, and a later bind()
    // makes them differ.
    const Ticket ticket = loader.loadImage(QUrl(url), done, view);
    *ticketBox = ticket;
    if (ticket != 0)
        loader.m_bound.insert(view, ticket);
}

void ImageLoader::cancelCurrentImageLoad(QObject *view)
{
    ImageLoader &loader = shared();
    const Ticket ticket = loader.m_bound.value(view);
    // An unknown view also reads as 0 and must not be inserted here, or bind() would take its
    // destroyed signal for connected.
    if (ticket != 0) {
        loader.m_bound.insert(view, 0);
        loader.cancel(ticket);
    }
}

// With a null view nothing is loaded and the completion is not called; the other overloads do the
// same.
void ImageLoader::setImageWithURL(ImageView *view, const QString &url, const QImage &placeholder, Completion completion)
{
    if (!view)
        return;
    QPointer<ImageView> v(view);
    shared().bind(
        view, url,
        [v](const QImage &image) {
            if (v)
                v->setImage(image);
        },
        placeholder, std::move(completion));
}

void ImageLoader::setImageWithURL(QLabel *label, const QString &url, const QImage &placeholder, Completion completion)
{
    if (!label)
        return;
    QPointer<QLabel> l(label);
    shared().bind(
        label, url,
        [l](const QImage &image) {
            if (l)
                l->setPixmap(QPixmap::fromImage(image));
        },
        placeholder, std::move(completion));
}

void ImageLoader::setImageWithURL(
    QAbstractButton *button, const QString &url, const QImage &placeholder, Completion completion)
{
    if (!button)
        return;
    QPointer<QAbstractButton> b(button);
    shared().bind(
        button, url,
        [b](const QImage &image) {
            if (!b)
                return;
            b->setIcon(QIcon(QPixmap::fromImage(image)));
            // Qt draws an icon no larger than iconSize, so that is set to the button's size at
            // this moment; a later resize does not change it.
            b->setIconSize(b->size());
        },
        placeholder, std::move(completion));
}

} // namespace Platform
