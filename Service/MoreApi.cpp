#include "MoreApi.h"

#include "Authorizer.h"
#include "Envelope.h"
#include "ImageStore.h"
#include "ImageUpload.h"
#include "ServiceClock.h"
#include "ServiceContext.h"
#include "ServiceDatabase.h"
#include "ServiceRequest.h"
#include "ServiceRouter.h"

#include <QJsonObject>
#include <QVersionNumber>

MoreApi::MoreApi(ServiceContext &ctx, const QString &latestVersion, const QString &updateUrl)
    : m_ctx(ctx)
    , m_latestVersion(latestVersion)
    , m_updateUrl(updateUrl)
{
}

void MoreApi::registerRoutes(ServiceRouter &router)
{
    router.add(QStringLiteral("api/get_last_version"), [this](const ServiceRequest &r) { return getLastVersion(r); });
    router.authed(QStringLiteral("api/upload_common_image"), m_ctx.auth,
        [this](qint64 caller, const ServiceRequest &r) { return uploadCommonImage(caller, r); });
    router.authed(QStringLiteral("Api/feedback"), m_ctx.auth,
        [this](qint64 caller, const ServiceRequest &r) { return feedback(caller, r); });
}

qsizetype MoreApi::characterCount(const QString &text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A high surrogate followed by a low one is skipped over as a pair and counted once, so
        // "a" plus one emoji outside the BMP has size 3 but count 2. A lone surrogate still counts
        // as one, and the bounds test protects the last position.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

ServiceReply MoreApi::getLastVersion(const ServiceRequest &request)
{
    const QString current = request.param(QStringLiteral("cur_ver")).trimmed();
    if (current.isEmpty() || current.size() > 32)
        return Envelope::fail(Envelope::BadInput, QStringLiteral("版本号不正确"));
    QString url;
    if (!m_latestVersion.isEmpty()) {
        // "1.2" and "1.2.0" are the same build; a version we cannot read is offered the update.
        qsizetype rest = 0;
        const QVersionNumber given = QVersionNumber::fromString(current, &rest);
        // rest is where parsing stopped, so it must reach the end of the text. "1.2beta" stops at
        // 3 of 7 and counts as unreadable.
        const bool readable = !given.isNull() && rest == current.size();
        // Segments are compared as numbers, so 1.9 is older than 1.10. normalized() drops trailing
        // zeros, without which 1.2 would rank below 1.2.0.
        if (!readable || given.normalized() < QVersionNumber::fromString(m_latestVersion).normalized())
            url = m_updateUrl;
    }
    // An empty url means no update; the message follows from it, so the two cannot disagree.
    return Envelope::ok(QJsonObject(), url.isEmpty() ? QStringLiteral("已是最新版本") : QStringLiteral("有新版本"),
        { { QStringLiteral("url"), url } });
}

ServiceReply MoreApi::uploadCommonImage(qint64 caller, const ServiceRequest &request)
{
    return ImageUpload::accept(m_ctx, caller, request, QStringLiteral("common"));
}

ServiceReply MoreApi::feedback(qint64 caller, const ServiceRequest &request)
{
    // The same checks, in the same order, as the feedback screen makes before sending.
    const QString content = request.param(QStringLiteral("content"));
    if (content.isEmpty())
        return Envelope::fail(Envelope::BadInput, QStringLiteral("请填写反馈内容"));
    if (characterCount(content) > MaxFeedbackCharacters)
        return Envelope::fail(Envelope::BadInput, QStringLiteral("反馈内容请控制在300字以内"));
    const QString contact = request.param(QStringLiteral("contact"));
    if (contact.isEmpty())
        return Envelope::fail(Envelope::BadInput, QStringLiteral("请填写您的联系方式"));
    if (characterCount(contact) > MaxContactCharacters)
        return Envelope::fail(Envelope::BadInput, QStringLiteral("联系方式太长"));

    // A picture must be one this user uploaded here, not any address or someone else's.
    QVariant image; // NULL without a picture
    const QString img = request.param(QStringLiteral("img"));
    if (!img.isEmpty()) {
        const QString name = ImageStore::nameFrom(img);
        const auto owner = name.isEmpty() ? std::nullopt : m_ctx.images.ownerOf(name);
        if (!owner || *owner != caller)
            return Envelope::fail(Envelope::BadInput, QStringLiteral("反馈图片无效，请重新上传"));
        image = name;
    }
    const qint64 id = m_ctx.db.insert(
        QStringLiteral("INSERT INTO feedback (uid, content, contact, image, create_time) VALUES (?, ?, ?, ?, ?)"),
        { caller, content, contact, image, m_ctx.clock.nowMs() });
    if (id < 0)
        return Envelope::serverError();
    return Envelope::ok(QJsonObject(), QStringLiteral("感谢您的反馈"));
}
