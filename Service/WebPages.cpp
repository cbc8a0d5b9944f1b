/*
 * Answers requests under two path prefixes: HTML pages read from the program's resources and
 * pictures read from the ImageStore. Both handlers cut their prefix off the path and use the rest
 * as a name; page checks that name itself, while upload leaves the lookup to the store.
 */
#include "WebPages.h"

#include "Envelope.h"
#include "ImageStore.h"
#include "ServiceRequest.h"
#include "ServiceRouter.h"

#include <QFile>
#include <QRegularExpression>

WebPages::WebPages(ImageStore &images)
    : m_images(images)
{
}

void WebPages::registerRoutes(ServiceRouter &router)
{
    router.addPrefix(QStringLiteral("web/"), [this](const ServiceRequest &r) { return page(r); });
    router.addPrefix(QStringLiteral("uploads/"), [this](const ServiceRequest &r) { return upload(r); });
}

ServiceReply WebPages::page(const ServiceRequest &request)
{
    // Pages come from the program's own resources, by a plain file name only.
    static const QRegularExpression plainName(QStringLiteral("^[a-z0-9_]+\\.html$"));
    // sizeof counts the closing NUL, so 5 - 1 = 4 characters are dropped and "web/help.html"
    // becomes "help.html". The literal must match the prefix given in registerRoutes.
    const QString name = request.path().mid(int(sizeof("web/")) - 1);
    // The pattern allows no slash and no dot but the one before "html", so a name such as
    // "../a.html" cannot leave the resource folder.
    if (!plainName.match(name).hasMatch())
        return Envelope::page("text/html; charset=utf-8", "<!DOCTYPE html><title>404</title>", 404);
    QFile file(QStringLiteral(":/web/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return Envelope::page("text/html; charset=utf-8", "<!DOCTYPE html><title>404</title>", 404);
    return Envelope::page("text/html; charset=utf-8", file.readAll());
}

ServiceReply WebPages::upload(const ServiceRequest &request)
{
    const QString name = request.path().mid(int(sizeof("uploads/")) - 1);
    const auto bytes = m_images.read(name);
    if (!bytes)
        return Envelope::notFound();
    ServiceReply reply = Envelope::page("image/jpeg", *bytes);
    // The lifetime is one year (365 * 86400 seconds), and immutable tells browsers not to ask
    // again. A stored name must therefore keep its bytes; a changed picture needs a new name.
    reply.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("public, max-age=31536000, immutable")));
    // Served as what we stored, never as whatever a browser might guess from the bytes.
    reply.headers.append(qMakePair(QByteArray("X-Content-Type-Options"), QByteArray("nosniff")));
    return reply;
}
