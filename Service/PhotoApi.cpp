/*
 * Lists, stores and deletes album photos, each one a row in photos that names two files in the
 * image store. An upload runs in two stages: photoUpload encodes the bytes in deferred work, and
 * the Finish it returns calls storePhoto, which writes the files and then the row. Deletion goes
 * the other way, row first and files after, so a failed statement leaves a listed photo with its
 * files.
 */
#include "PhotoApi.h"

#include "Authorizer.h"
#include "Envelope.h"
#include "ImageStore.h"
#include "ServiceClock.h"
#include "ServiceContext.h"
#include "ServiceDatabase.h"
#include "ServiceRequest.h"
#include "ServiceRouter.h"
#include "UserStore.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

PhotoApi::PhotoApi(ServiceContext &ctx)
    : m_ctx(ctx)
{
}

void PhotoApi::registerRoutes(ServiceRouter &router)
{
    // The handlers capture this, so the object must outlive the routes. Listing works on the
    // subject's uid, while upload and delete act for the caller.
    router.authedAbout(QStringLiteral("Api/photo_load"), m_ctx.auth,
        [this](const Authorizer::Subject &s, const ServiceRequest &r) { return photoLoad(s, r); });
    router.authed(QStringLiteral("Api/photo_upload"), m_ctx.auth,
        [this](qint64 caller, const ServiceRequest &r) { return photoUpload(caller, r); });
    router.authed(QStringLiteral("Api/photo_delete"), m_ctx.auth,
        [this](qint64 caller, const ServiceRequest &r) { return photoDelete(caller, r); });
}

ServiceReply PhotoApi::photoLoad(const Authorizer::Subject &subject, const ServiceRequest &request)
{
    const qint64 uid = subject.uid;
    if (!m_ctx.users.exists(uid))
        return Envelope::fail(Envelope::NotFound, QStringLiteral("用户不存在"));

    // A missing, non-numeric, zero or negative limit becomes 20, and a large one is capped: 500
    // gives 100.
    bool ok = false;
    int limit = request.param(QStringLiteral("limit")).toInt(&ok);
    if (!ok || limit <= 0)
        limit = DefaultLimit;
    limit = qMin(limit, MaxLimit);
    const QString startText = request.param(QStringLiteral("start_id"));
    // An empty start_id is allowed and starts at one end of the album; only text that is present
    // but does not parse is refused.
    const auto startId = Authorizer::parseId(startText);
    if (!startText.isEmpty() && !startId)
        return Envelope::fail(Envelope::BadInput, QStringLiteral("参数不正确"));
    const bool before = request.param(QStringLiteral("type")) == QLatin1String("before");

    // "after" pages forward from start_id in upload order; "before" pages back from it.
    QString sql = QStringLiteral("SELECT id, big_name, small_name, create_time FROM photos WHERE uid = ?");
    QVariantList binds { uid };
    if (startId) {
        sql += before ? QStringLiteral(" AND id < ?") : QStringLiteral(" AND id > ?");
        binds << *startId;
    }
    // Going back must read in descending order, or LIMIT would keep the oldest photos instead of
    // those just before start_id. With ids 1 to 50, start_id 30 and limit 20, the rows come as 29
    // down to 10; prepending each one below returns them as 10 to 29, so both directions answer in
    // ascending order.
    sql += before ? QStringLiteral(" ORDER BY id DESC LIMIT ?") : QStringLiteral(" ORDER BY id ASC LIMIT ?");
    binds << limit;
    auto query = m_ctx.db.exec(sql, binds);
    if (!query)
        return Envelope::serverError();
    QJsonArray photos;
    while (query->next()) {
        QJsonObject photo;
        photo.insert(QStringLiteral("id"), QString::number(query->value(0).toLongLong()));
        photo.insert(QStringLiteral("uid"), QString::number(uid));
        photo.insert(QStringLiteral("url_big"), ImageStore::urlFor(request.baseUrl(), query->value(1).toString()));
        photo.insert(QStringLiteral("url_small"), ImageStore::urlFor(request.baseUrl(), query->value(2).toString()));
        photo.insert(QStringLiteral("create_time"), query->value(3).toLongLong());
        if (before)
            photos.prepend(photo);
        else
            photos.append(photo);
    }
    return Envelope::ok(photos);
}

ServiceReply PhotoApi::photoUpload(qint64 caller, const ServiceRequest &request)
{
    // The upload and base URL are copied into the closure, so the deferred stages do not refer
    // back to the request.
    return ServiceReply::later([this, caller, upload = request.fileData(), base = request.baseUrl()] {
        const ImageStore::Encoded encoded = ImageStore::encode(upload, true);
        return ServiceReply::Finish([this, caller, encoded, base] { return storePhoto(caller, encoded, base); });
    });
}

ServiceReply PhotoApi::storePhoto(qint64 uid, const ImageStore::Encoded &encoded, const QString &base)
{
    // Only a storage failure is reported as the server's error; every other encoding problem is
    // put down to the input.
    if (encoded.problem != ImageStore::Problem::None)
        return Envelope::fail(
            encoded.problem == ImageStore::Problem::StoreFailed ? Envelope::ServerError : Envelope::BadInput,
            ImageStore::infoFor(encoded.problem));
    // Each step runs only if the one before it succeeded: an empty name means the file was not
    // stored, and an id of -1 stands for a missing file as well as a failed insert.
    const QString big = m_ctx.images.store(encoded.jpeg, uid, QStringLiteral("photo"));
    const QString small = big.isEmpty() ? QString() : m_ctx.images.storeThumbnailBytes(encoded.thumbnail, uid);
    const qint64 id = small.isEmpty()
        ? -1
        : m_ctx.db.insert(
            QStringLiteral("INSERT INTO photos (uid, big_name, small_name, create_time) VALUES (?, ?, ?, ?)"),
            { uid, big, small, m_ctx.clock.nowMs() });
    // Undoes whatever was written, so no file stays behind without a row; either name may be empty
    // here.
    if (id < 0) {
        m_ctx.images.remove(small);
        m_ctx.images.remove(big);
        return Envelope::fail(Envelope::ServerError, ImageStore::infoFor(ImageStore::Problem::StoreFailed));
    }
    const QString bigUrl = ImageStore::urlFor(base, big);
    // "image" and "big_image" carry the same URL. The id also goes out as insert_id, the parameter
    // name photoDelete reads.
    const QJsonObject data { { QStringLiteral("id"), QString::number(id) }, { QStringLiteral("image"), bigUrl },
        { QStringLiteral("big_image"), bigUrl }, { QStringLiteral("small_image"), ImageStore::urlFor(base, small) } };
    return Envelope::ok(data, QStringLiteral("上传成功"), { { QStringLiteral("insert_id"), QString::number(id) } });
}

ServiceReply PhotoApi::photoDelete(qint64 caller, const ServiceRequest &request)
{
    const auto photoId = Authorizer::parseId(request.param(QStringLiteral("insert_id")));
    if (!photoId)
        return Envelope::fail(Envelope::BadInput, QStringLiteral("照片编号不正确"));
    auto query
        = m_ctx.db.exec(QStringLiteral("SELECT uid, big_name, small_name FROM photos WHERE id = ?"), { *photoId });
    if (!query)
        return Envelope::serverError();
    if (!query->next())
        return Envelope::fail(Envelope::NotFound, QStringLiteral("照片不存在"));
    // The values are copied out before finish(), which ends access to the row.
    const qint64 owner = query->value(0).toLongLong();
    const QString big = query->value(1).toString();
    const QString small = query->value(2).toString();
    query->finish();
    if (owner != caller)
        return Envelope::fail(Envelope::Forbidden, QStringLiteral("不能删除别人的照片"));
    // Repeating the uid in the condition ties the delete itself to the owner, not just the check
    // above.
    if (!m_ctx.db.exec(QStringLiteral("DELETE FROM photos WHERE id = ? AND uid = ?"), { *photoId, caller }))
        return Envelope::serverError();
    m_ctx.images.remove(big);
    m_ctx.images.remove(small);
    return Envelope::ok(QJsonObject(), QStringLiteral("删除成功"));
}
