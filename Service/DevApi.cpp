/*
 * Adds the dev/ routes, through which a request reads a pending SMS code, queues a notice, shifts
 * the service clock or creates people. The handlers work on the shared ServiceContext, so their
 * effects reach the rest of the service. People come either from JSON descriptions or from a count
 * around a point, and both ways end in the same commit or rollback.
 */
#include "DevApi.h"

#include "Authorizer.h"
#include "DemoWorld.h"
#include "Envelope.h"
#include "NoticeQueue.h"
#include "ServiceClock.h"
#include "ServiceContext.h"
#include "ServiceCrypto.h"
#include "ServiceDatabase.h"
#include "ServiceRequest.h"
#include "ServiceRouter.h"
#include "SessionStore.h"
#include "SmsCodes.h"
#include "UserStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

DevApi::DevApi(ServiceContext &ctx)
    : m_ctx(ctx)
{
}

void DevApi::registerRoutes(ServiceRouter &router)
{
    // The handlers capture `this`, so the DevApi object must live as long as the router may call
    // them.
    router.add(QStringLiteral("dev/sms"), [this](const ServiceRequest &r) { return sms(r); });
    router.add(QStringLiteral("dev/message"), [this](const ServiceRequest &r) { return message(r); });
    router.add(QStringLiteral("dev/clock"), [this](const ServiceRequest &r) { return clock(r); });
    router.add(QStringLiteral("dev/people"), [this](const ServiceRequest &r) { return people(r); });
}

ServiceReply DevApi::sms(const ServiceRequest &request)
{
    const QString code = m_ctx.sms.lastPlainCode(request.param(QStringLiteral("username")));
    if (code.isEmpty())
        return Envelope::fail(Envelope::NotFound, QStringLiteral("该手机号没有待用的验证码"));
    return Envelope::ok(QJsonObject { { QStringLiteral("sms_code"), code } });
}

ServiceReply DevApi::message(const ServiceRequest &request)
{
    if (request.method() != ServiceRequest::Method::Post)
        return Envelope::methodNotAllowed();
    const auto uid = Authorizer::parseId(request.param(QStringLiteral("uid")));
    const QString msg = request.param(QStringLiteral("msg"));
    if (!uid || msg.isEmpty())
        return Envelope::fail(Envelope::BadInput, QStringLiteral("参数不正确"));
    if (!m_ctx.notices.queue(*uid, msg))
        return Envelope::fail(Envelope::NotFound, QStringLiteral("用户不存在"));
    return Envelope::ok();
}

ServiceReply DevApi::clock(const ServiceRequest &request)
{
    if (request.method() != ServiceRequest::Method::Post)
        return Envelope::methodNotAllowed();
    bool ok = false;
    const qint64 seconds = request.param(QStringLiteral("offset")).toLongLong(&ok);
    if (!ok)
        return Envelope::fail(Envelope::BadInput, QStringLiteral("参数不正确"));
    m_ctx.clock.shift(seconds);
    return Envelope::ok(QJsonObject { { QStringLiteral("offset"), m_ctx.clock.offsetSeconds() } });
}

namespace {

// Takes a JSON number or a non-empty string, so 30 and "30" both give 30. A missing key, null or
// "" gives none, which leaves the value unset, while text that is no number gives 0.
std::optional<int> optionalInt(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    if (v.isDouble())
        return v.toInt();
    if (v.isString() && !v.toString().isEmpty())
        return v.toString().toInt();
    return std::nullopt;
}

UserStore::Seed seedFrom(const QJsonObject &o)
{
    // Going through QVariant lets a client write 1 or "1" alike; a missing key becomes an empty
    // string.
    const auto text = [&](const char *key) { return o.value(QLatin1String(key)).toVariant().toString(); };
    UserStore::Seed seed;
    // Eight random bytes make 16 hex digits, so names from separate calls are very unlikely to
    // clash and no lookup is needed.
    seed.username = QStringLiteral("seed-") + QString::fromLatin1(ServiceCrypto::randomBytes(8).toHex());
    seed.sex = text("sex");
    seed.age = optionalInt(o, QStringLiteral("age"));
    seed.height = optionalInt(o, QStringLiteral("height"));
    seed.weight = optionalInt(o, QStringLiteral("weight"));
    seed.nickname = text("nickname");
    seed.signature = text("signature");
    seed.city = text("city");
    seed.credit = optionalInt(o, QStringLiteral("credit")).value_or(0);
    // A position counts only as a pair; with one half missing, both keep the defaults of Seed.
    if (o.contains(QLatin1String("lat")) && o.contains(QLatin1String("lng"))) {
        seed.lat = o.value(QLatin1String("lat")).toVariant().toDouble();
        seed.lng = o.value(QLatin1String("lng")).toVariant().toDouble();
    }
    seed.activeTime = o.value(QLatin1String("active_time")).toVariant().toLongLong();
    seed.cityOption = text("city_option");
    seed.sexOption = text("sex_option");
    seed.itemOption = text("item_option");
    seed.placeOption = text("place_option");
    seed.startTime = text("start_time");
    seed.endTime = text("end_time");
    seed.priceOption = text("price_option");
    seed.comment = text("comment");
    if (o.contains(QLatin1String("hide_profile")))
        seed.hide = optionalInt(o, QStringLiteral("hide_profile")).value_or(0) != 0;
    return seed;
}

} // namespace

ServiceReply DevApi::people(const ServiceRequest &request)
{
    if (request.method() != ServiceRequest::Method::Post)
        return Envelope::methodNotAllowed();
    // The whole batch shares one transaction, so a bad entry anywhere means that nobody is
    // created.
    if (!m_ctx.db.transaction())
        return Envelope::serverError();
    QJsonArray created;
    bool ok = true;
    if (request.has(QStringLiteral("people"))) {
        const QJsonDocument doc = QJsonDocument::fromJson(request.param(QStringLiteral("people")).toUtf8());
        // Anything but an array yields an empty array() below, so the loop is skipped and `ok`
        // leads to the rollback.
        ok = doc.isArray();
        for (const QJsonValue &value : doc.array()) {
            // After the first failure `ok` stays false, so the remaining entries pass through
            // without creating anyone.
            const auto uid = ok ? m_ctx.users.createSeeded(seedFrom(value.toObject())) : std::nullopt;
            // Described people each get a session, so the client can act as them at once.
            // Generated ones get none.
            const QString token = uid ? m_ctx.sessions.create(*uid) : QString();
            ok = ok && uid && !token.isEmpty();
            if (ok) {
                created.append(QJsonObject {
                    { QStringLiteral("uid"), QString::number(*uid) }, { QStringLiteral("usertoken"), token } });
            }
        }
    } else {
        const int count = request.param(QStringLiteral("count")).toInt();
        const double lat = request.param(QStringLiteral("lat")).toDouble();
        const double lng = request.param(QStringLiteral("lng")).toDouble();
        const double radius = request.param(QStringLiteral("radius_km")).toDouble();
        // Missing or malformed numbers parse as 0, so a bad count or radius is refused here. For
        // `lat` and `lng`, 0 is a valid value and passes.
        ok = count > 0 && count <= 200000 && radius > 0;
        // A fixed `seed` repeats a world; without one every call makes new people.
        QRandomGenerator random(request.has(QStringLiteral("seed")) ? request.param(QStringLiteral("seed")).toUInt()
                                                                    : QRandomGenerator::global()->generate());
        for (int i = 0; ok && i < count; ++i) {
            UserStore::Seed seed = DemoWorld::randomPerson(random, lat, lng, radius, m_ctx.clock.nowMs());
            // The username does not come from `random`, so repeating a `seed` repeats the profiles
            // but not the names, and the same world can be added twice.
            seed.username = QStringLiteral("seed-") + QString::fromLatin1(ServiceCrypto::randomBytes(8).toHex());
            ok = m_ctx.users.createSeeded(seed).has_value();
        }
        // The reply here is an array holding just the number, such as [500], instead of one object
        // per person.
        created.append(count);
    }
    // When `ok` is false the commit is not even tried. Either failure drops the rows and the
    // `created` list with them.
    if (!ok || !m_ctx.db.commit()) {
        m_ctx.db.rollback();
        return Envelope::fail(Envelope::BadInput, QStringLiteral("参数不正确"));
    }
    return Envelope::ok(created);
}
