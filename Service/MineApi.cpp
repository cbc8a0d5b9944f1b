#include "MineApi.h"

#include "Authorizer.h"
#include "DatingCatalogue.h"
#include "Envelope.h"
#include "NoticeQueue.h"
#include "PageRequest.h"
#include "ServiceClock.h"
#include "ServiceContext.h"
#include "ServiceDatabase.h"
#include "ServiceRequest.h"
#include "ServiceRouter.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

ServiceReply badInput(const QString &info)
{
    return Envelope::fail(Envelope::BadInput, info);
}

// Names joined by "," that all come from `catalogue`, each once, in the order given. None
// for an unknown name; an empty list when nothing is chosen.
std::optional<QStringList> chosenNames(const QString &text, const QStringList &catalogue)
{
    // Order and uniqueness are kept with a list, not a set. If A and B are in the catalogue,
    // "A,,B,A" gives A, B, while one unknown part rejects the whole text. Parts are compared as
    // they stand, so a space after a comma makes a name unknown.
    QStringList chosen;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!catalogue.contains(part))
            return std::nullopt;
        if (!chosen.contains(part))
            chosen.append(part);
    }
    return chosen;
}

// "H:mm:ss" as the preferences screen offers them (a leading zero allowed), or its "00:00"
// for a time never chosen; empty counts as never chosen too.
bool isTimeOfDay(const QString &text)
{
    // Seconds are optional: 7:05, 07:05 and 23:59:59 match, while 24:00 and 7:5 do not. The
    // anchors force the whole text to match, not just a piece of it.
    static const QRegularExpression pattern(QStringLiteral("^([01]?[0-9]|2[0-3]):[0-5][0-9](:[0-5][0-9])?$"));
    return text.isEmpty() || pattern.match(text).hasMatch();
}

// A null QString binds as NULL; the text columns want "".
QString text(const QString &s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

QJsonArray toArray(const QStringList &names)
{
    return QJsonArray::fromStringList(names);
}

} // namespace

MineApi::MineApi(ServiceContext &ctx, int walletEntry)
    : m_ctx(ctx)
    , m_walletEntry(walletEntry)
{
}

void MineApi::registerRoutes(ServiceRouter &router)
{
    router.authed(QStringLiteral("Api/get_chongzhi_type"), m_ctx.auth,
        [this](qint64 caller, const ServiceRequest &r) { return getChongzhiType(caller, r); });
    router.authed(QStringLiteral("Api/event_info"), m_ctx.auth,
        [this](qint64 caller, const ServiceRequest &r) { return eventInfo(caller, r); });
    router.authed(QStringLiteral("Api/update_profile"), m_ctx.auth,
        [this](qint64 caller, const ServiceRequest &r) { return updateProfile(caller, r); });
    router.authed(QStringLiteral("Api/get_message"), m_ctx.auth,
        [this](qint64 caller, const ServiceRequest &r) { return getMessage(caller, r); });
}

ServiceReply MineApi::getChongzhiType(qint64, const ServiceRequest &)
{
    // The client reads the whole body as one decimal number, not as JSON.
    return Envelope::page("text/plain; charset=utf-8", QByteArray::number(m_walletEntry));
}

ServiceReply MineApi::eventInfo(qint64 caller, const ServiceRequest &)
{
    auto query = m_ctx.db.exec(QStringLiteral("SELECT u.credit, p.save_time, p.city_option, p.sex_option, "
                                              "p.item_option, p.place_option, p.start_time, p.end_time, "
                                              "p.price_option, p.comment, p.hide_profile FROM users u LEFT JOIN "
                                              "profiles p ON p.uid = u.id WHERE u.id = ?"),
        { caller });
    if (!query)
        return Envelope::serverError();
    if (!query->next())
        return Envelope::fail(Envelope::NotFound, QStringLiteral("用户不存在"));
    // Preferences never saved read as empty texts, which the screen shows as its defaults;
    // only the hide switch reads "0".
    const bool saved = !query->value(1).isNull();
    const auto text = [&](int i) { return saved ? query->value(i).toString() : QString(); };
    QJsonObject data;
    data.insert(QStringLiteral("event_city"), text(2));
    data.insert(QStringLiteral("event_sex"), text(3));
    data.insert(QStringLiteral("items"), toArray(DatingCatalogue::items()));
    data.insert(QStringLiteral("event_item"), text(4));
    data.insert(QStringLiteral("place_items"), toArray(DatingCatalogue::places()));
    data.insert(QStringLiteral("event_place"), text(5));
    data.insert(QStringLiteral("event_begintime"), text(6));
    data.insert(QStringLiteral("event_endtime"), text(7));
    data.insert(QStringLiteral("event_price"), text(8));
    data.insert(QStringLiteral("event_credit"), QString::number(query->value(0).toInt()));
    data.insert(QStringLiteral("comment"), text(9));
    // Never saved is not hidden (the people list shows them): an empty value would read as
    // hidden on the screen, and its first unchanged save would hide the profile.
    data.insert(QStringLiteral("event_hide"), QString::number(saved ? query->value(10).toInt() : 0));
    return Envelope::ok(data);
}

ServiceReply MineApi::updateProfile(qint64 caller, const ServiceRequest &request)
{
    // Checked in the order of the screen's own checks, then the fields it sends after them.
    const auto items = chosenNames(request.param(QStringLiteral("item_option")), DatingCatalogue::items());
    if (!items)
        return badInput(QStringLiteral("约会项目不正确"));
    if (items->isEmpty())
        return badInput(QStringLiteral("请至少选择一项约会项目"));
    const auto places = chosenNames(request.param(QStringLiteral("place_option")), DatingCatalogue::places());
    if (!places)
        return badInput(QStringLiteral("约会地点不正确"));
    if (places->isEmpty())
        return badInput(QStringLiteral("请至少选择一处约会地点"));

    const QString startTime = request.param(QStringLiteral("start_time")).trimmed();
    const QString endTime = request.param(QStringLiteral("end_time")).trimmed();
    if (!isTimeOfDay(startTime) || !isTimeOfDay(endTime))
        return badInput(QStringLiteral("约会时间不正确"));

    // The screen keeps a typed sign; a negative price would ask others to be paid for meeting.
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    const QString priceText = request.param(QStringLiteral("price_option")).trimmed();
    if (!wholeNumber.match(priceText).hasMatch())
        return badInput(QStringLiteral("约会价格须为整数"));
    const QString digits = priceText.mid(priceText.front().isDigit() ? 0 : 1);
    const QString significant = QString(digits).remove(QRegularExpression(QStringLiteral("^0+")));
    if (priceText.startsWith(QLatin1Char('-')) && !significant.isEmpty())
        return badInput(QStringLiteral("约会价格不能为负数"));
    if (significant.size() > 6 || significant.toInt() > MaxPrice)
        return badInput(QStringLiteral("约会价格不能超过100000Zelvo币"));
    const QString price = QString::number(significant.toInt());

    const QString comment = request.param(QStringLiteral("comment"));
    if (comment.size() > MaxComment)
        return badInput(QStringLiteral("备注不能超过200个字"));
    const QString hide = request.param(QStringLiteral("hide_profile")).trimmed();
    if (hide != QLatin1String("0") && hide != QLatin1String("1"))
        return badInput(QStringLiteral("隐藏资料的设置不正确"));
    const QString sex = request.param(QStringLiteral("sex_option")).trimmed();
    if (sex != QLatin1String("0") && sex != QLatin1String("1"))
        return badInput(QStringLiteral("请选择约会对象的性别"));
    const QString city = request.param(QStringLiteral("city_option")).trimmed();
    if (city.size() > MaxCity)
        return badInput(QStringLiteral("城市名称不正确"));

    if (!m_ctx.db.exec(QStringLiteral("INSERT INTO profiles (uid, city_option, sex_option, item_option, place_option, "
                                      "start_time, end_time, price_option, comment, hide_profile, save_time) VALUES "
                                      "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (uid) DO UPDATE SET "
                                      "city_option = excluded.city_option, sex_option = excluded.sex_option, "
                                      "item_option = excluded.item_option, place_option = excluded.place_option, "
                                      "start_time = excluded.start_time, end_time = excluded.end_time, "
                                      "price_option = excluded.price_option, comment = excluded.comment, "
                                      "hide_profile = excluded.hide_profile, save_time = excluded.save_time"),
            { caller, text(city), sex, items->join(QLatin1Char(',')), places->join(QLatin1Char(',')), text(startTime),
                text(endTime), price, text(comment), hide.toInt(), m_ctx.clock.nowMs() }))
        return Envelope::serverError();
    return Envelope::ok(QJsonObject(), QStringLiteral("保存成功"));
}

ServiceReply MineApi::getMessage(qint64 caller, const ServiceRequest &request)
{
    const auto paging = PageRequest::from(request, 20, 50);
    if (!paging)
        return badInput(QStringLiteral("参数不正确"));
    const auto notices = m_ctx.notices.list(caller, paging->offset(), paging->limit);
    if (!notices)
        return Envelope::serverError();
    // The list reads "message" at the top level; data carries it too, like other lists.
    return Envelope::ok(QJsonObject { { QStringLiteral("message"), *notices } }, QStringLiteral("成功"),
        { { QStringLiteral("message"), *notices } });
}
