#include "PeopleApi.h"

#include "Authorizer.h"
#include "Envelope.h"
#include "NoticeQueue.h"
#include "PageRequest.h"
#include "PeopleFinder.h"
#include "ServiceClock.h"
#include "ServiceContext.h"
#include "ServiceDatabase.h"
#include "ServiceRequest.h"
#include "ServiceRouter.h"
#include "UserStore.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

namespace {

const QString Fid = QStringLiteral("fid");

ServiceReply badParams()
{
    return Envelope::fail(Envelope::BadInput, QStringLiteral("参数不正确"));
}

ServiceReply unknownUser()
{
    return Envelope::fail(Envelope::NotFound, QStringLiteral("用户不存在"));
}

// A coordinate in degrees within ±bound; none for anything else.
std::optional<double> coordinate(const QString &text, double bound)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::abs(value) > bound)
        return std::nullopt;
    return value;
}

// An optional small whole number from 0 to `high`: empty gives none, anything else false.
bool optionalChoice(const QString &text, int high, std::optional<int> *out)
{
    // On empty text `out` is left untouched, so a filter field that starts without a value stays
    // that way and adds no condition.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    bool ok = false;
    const int value = t.toInt(&ok);
    if (!ok || value < 0 || value > high)
        return false;
    *out = value;
    return true;
}

} // namespace

PeopleApi::PeopleApi(ServiceContext &ctx)
    : m_ctx(ctx)
{
}

void PeopleApi::registerRoutes(ServiceRouter &router)
{
    router.authed(QStringLiteral("Api/user_near"), m_ctx.auth,
        [this](qint64 caller, const ServiceRequest &r) { return userNear(caller, r); });
    router.authed(QStringLiteral("Api/is_friend"), m_ctx.auth,
        [this](qint64 caller, const ServiceRequest &r) { return isFriend(caller, r); });
    router.authed(QStringLiteral("Api/friend_new"), m_ctx.auth,
        [this](qint64 caller, const ServiceRequest &r) { return friendNew(caller, r); });
    router.authed(QStringLiteral("Api/friend_del"), m_ctx.auth,
        [this](qint64 caller, const ServiceRequest &r) { return friendDel(caller, r); });
    router.authed(QStringLiteral("Api/friend_list"), m_ctx.auth,
        [this](qint64 caller, const ServiceRequest &r) { return friendList(caller, r); });
    router.authed(
        QStringLiteral("Api/report_new"), m_ctx.auth,
        [this](qint64 caller, const ServiceRequest &r) { return reportNew(caller, r); }, QStringLiteral("uid_report"));
}

ServiceReply PeopleApi::userNear(qint64 caller, const ServiceRequest &request)
{
    const auto paging = PageRequest::from(request, DefaultLimit, MaxLimit);
    if (!paging)
        return badParams();

    const QString latText = request.param(QStringLiteral("lat")).trimmed();
    const QString lngText = request.param(QStringLiteral("lng")).trimmed();
    std::optional<double> lat, lng;
    if (!latText.isEmpty() || !lngText.isEmpty()) {
        lat = coordinate(latText, 90);
        lng = coordinate(lngText, 180);
        if (!lat || !lng)
            return Envelope::fail(Envelope::BadInput, QStringLiteral("位置信息不正确"));
    }

    PeopleFinder::Filter filter;
    filter.exclude = caller;
    if (!optionalChoice(request.param(QStringLiteral("sex")), 1, &filter.sex))
        return Envelope::fail(Envelope::BadInput, QStringLiteral("性别条件不正确"));
    if (!optionalChoice(request.param(QStringLiteral("age_area")), 3, &filter.ageArea))
        return Envelope::fail(Envelope::BadInput, QStringLiteral("年龄条件不正确"));
    filter.city = request.param(QStringLiteral("city")).trimmed();
    if (filter.city == QStringLiteral("不限城市"))
        filter.city.clear();
    if (filter.city.size() > 40)
        return Envelope::fail(Envelope::BadInput, QStringLiteral("城市名称不正确"));

    // One write for both, and none for the position when paging from the same place.
    if (!m_ctx.db.transaction())
        return Envelope::serverError();
    const bool stored = (!lat || m_ctx.users.setPosition(caller, *lat, *lng)) && m_ctx.users.touchActive(caller);
    if (!stored || !m_ctx.db.commit()) {
        m_ctx.db.rollback();
        return Envelope::serverError();
    }

    PeopleFinder finder(m_ctx.db);
    const auto ids = lat ? finder.nearest(*lat, *lng, filter, paging->offset(), paging->limit)
                         : finder.recentlyActive(filter, paging->offset(), paging->limit);
    if (!ids)
        return Envelope::serverError();
    QJsonArray people;
    for (const QJsonObject &person : m_ctx.users.publicUsers(*ids, request.baseUrl()))
        people.append(person);
    return Envelope::ok(people);
}

ServiceReply PeopleApi::isFriend(qint64 caller, const ServiceRequest &request)
{
    const auto fid = Authorizer::parseId(request.param(Fid));
    if (!fid)
        return Envelope::fail(Envelope::BadInput, QStringLiteral("用户编号不正确"));
    if (!m_ctx.users.exists(*fid))
        return unknownUser();
    const QVariant found
        = m_ctx.db.scalar(QStringLiteral("SELECT 1 FROM follows WHERE uid = ? AND fid = ?"), { caller, *fid });
    const QString answer = found.isValid() ? QStringLiteral("1") : QStringLiteral("0");
    return Envelope::ok(QJsonObject { { QStringLiteral("is_friend"), answer } }, QStringLiteral("成功"),
        { { QStringLiteral("is_friend"), answer } });
}

ServiceReply PeopleApi::friendNew(qint64 caller, const ServiceRequest &request)
{
    const auto fid = Authorizer::parseId(request.param(Fid));
    if (!fid)
        return Envelope::fail(Envelope::BadInput, QStringLiteral("用户编号不正确"));
    if (*fid == caller)
        return Envelope::fail(Envelope::Refused, QStringLiteral("不能关注自己"));
    if (!m_ctx.users.exists(*fid))
        return unknownUser();
    auto insert = m_ctx.db.exec(QStringLiteral("INSERT INTO follows (uid, fid, create_time) VALUES (?, ?, ?) "
                                               "ON CONFLICT (uid, fid) DO NOTHING"),
        { caller, *fid, m_ctx.clock.nowMs() });
    if (!insert)
        return Envelope::serverError();
    // Following again keeps the one follow and tells nobody twice.
    if (insert->numRowsAffected() > 0) {
        const auto follower = m_ctx.users.publicUser(caller, request.baseUrl());
        const QString name = follower ? follower->value(QStringLiteral("nickname")).toString() : QString();
        const QString msg
            = name.isEmpty() ? QStringLiteral("有新的用户关注了你") : QStringLiteral("%1 关注了你").arg(name);
        NoticeQueue::Details details;
        details.other = caller;
        details.type = QStringLiteral("follow");
        details.objectType = QStringLiteral("user");
        details.objectId = QString::number(caller);
        m_ctx.notices.queue(*fid, msg, details);
    }
    return Envelope::ok(QJsonObject(), QStringLiteral("关注成功"));
}

ServiceReply PeopleApi::friendDel(qint64 caller, const ServiceRequest &request)
{
    const auto fid = Authorizer::parseId(request.param(Fid));
    if (!fid)
        return Envelope::fail(Envelope::BadInput, QStringLiteral("用户编号不正确"));
    // Unfollowing someone not followed leaves the same state behind: no error.
    if (!m_ctx.db.exec(QStringLiteral("DELETE FROM follows WHERE uid = ? AND fid = ?"), { caller, *fid }))
        return Envelope::serverError();
    return Envelope::ok(QJsonObject(), QStringLiteral("已取消关注"));
}

ServiceReply PeopleApi::friendList(qint64 caller, const ServiceRequest &request)
{
    auto query = m_ctx.db.exec(
        QStringLiteral("SELECT id, fid, create_time FROM follows WHERE uid = ? ORDER BY id DESC"), { caller });
    if (!query)
        return Envelope::serverError();
    struct Follow {
        qint64 id, fid, createTime;
    };
    QList<Follow> follows;
    QList<qint64> fids;
    while (query->next()) {
        follows.append({ query->value(0).toLongLong(), query->value(1).toLongLong(), query->value(2).toLongLong() });
        fids.append(follows.last().fid);
    }
    query->finish();
    QHash<qint64, QJsonObject> users;
    for (const QJsonObject &user : m_ctx.users.publicUsers(fids, request.baseUrl()))
        users.insert(user.value(QStringLiteral("id")).toString().toLongLong(), user);
    QJsonArray list;
    for (const Follow &follow : follows) {
        const auto user = users.constFind(follow.fid);
        if (user == users.constEnd())
            continue;
        list.append(QJsonObject { { QStringLiteral("id"), QString::number(follow.id) },
            { QStringLiteral("uid"), QString::number(caller) }, { QStringLiteral("fid"), QString::number(follow.fid) },
            { QStringLiteral("create_time"), follow.createTime }, { QStringLiteral("user"), user.value() } });
    }
    return Envelope::ok(list);
}

ServiceReply PeopleApi::reportNew(qint64 caller, const ServiceRequest &request)
{
    const auto reported = Authorizer::parseId(request.param(QStringLiteral("uid_be_reported")));
    if (!reported)
        return Envelope::fail(Envelope::BadInput, QStringLiteral("用户编号不正确"));
    if (*reported == caller)
        return Envelope::fail(Envelope::Refused, QStringLiteral("不能举报自己"));
    if (!m_ctx.users.exists(*reported))
        return unknownUser();
    const qint64 now = m_ctx.clock.nowMs();
    // A repeat within a day is thanked like the first but adds nothing for the operator.
    const QVariant recent = m_ctx.db.scalar(
        QStringLiteral("SELECT 1 FROM reports WHERE reporter = ? AND reported = ? AND create_time > ?"),
        { caller, *reported, now - ReportWindowMs });
    if (!recent.isValid()
        && m_ctx.db.insert(QStringLiteral("INSERT INTO reports (reporter, reported, create_time) VALUES (?, ?, ?)"),
               { caller, *reported, now })
            < 0)
        return Envelope::serverError();
    return Envelope::ok(QJsonObject(), QStringLiteral("举报成功"));
}
