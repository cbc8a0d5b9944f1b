/*
 * Carries paid appointments from invitation to close, holding the coins in a per-appointment
 * escrow account in between. ask() stores a row in state "0" and moves the price into escrow. The
 * later actions go through transition(), which loads and checks the row in a transaction, lets a
 * small lambda change it and settle coins, then writes it back. States run from "0" to "1"
 * (accepted) and "2" (started), then "5" (finished), "4" (closed early) or, by way of a refund
 * request "3", to "4" or a dispute "6". Notices are queued after the commit, so nobody is told of
 * a change that was rolled back. Chat and complaints read the same row but leave its state alone.
 */
#include "AppointmentBook.h"

#include "Envelope.h"
#include "NoticeQueue.h"
#include "ServiceClock.h"
#include "ServiceDatabase.h"
#include "ServiceTransaction.h"
#include "UserStore.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlQuery>

#include <cmath>

namespace {

// The order here is a contract with rowFrom(), which reads by position. A column added, dropped or
// moved in one place must change in the other too, or values land in the wrong fields without any
// error.
const QString Columns = QStringLiteral(
    "id, uid_ask, uid_recv, city, item, place, begintime, endtime, begindate, enddate, coins, state, content, "
    "address, create_time, update_time, lapse_time, start_time, close_time, fail_type, back_coins, "
    "recv_user_coins, zelvo_coins, back_content, answer_content");

// The query must have selected exactly Columns and stand on a valid record. NULL times come out of
// toLongLong() as 0, which the rest of the code takes as "not happened yet".
AppointmentBook::Row rowFrom(const QSqlQuery &q)
{
    AppointmentBook::Row r;
    int i = 0;
    r.id = q.value(i++).toLongLong();
    r.uidAsk = q.value(i++).toLongLong();
    r.uidRecv = q.value(i++).toLongLong();
    r.city = q.value(i++).toString();
    r.item = q.value(i++).toString();
    r.place = q.value(i++).toString();
    r.begintime = q.value(i++).toString();
    r.endtime = q.value(i++).toString();
    r.begindate = q.value(i++).toString();
    r.enddate = q.value(i++).toString();
    r.coins = q.value(i++).toLongLong();
    r.state = q.value(i++).toString();
    r.content = q.value(i++).toString();
    r.address = q.value(i++).toString();
    r.createTime = q.value(i++).toLongLong();
    r.updateTime = q.value(i++).toLongLong();
    r.lapseTime = q.value(i++).toLongLong();
    r.startTime = q.value(i++).toLongLong();
    r.closeTime = q.value(i++).toLongLong();
    r.failType = q.value(i++).toString();
    r.backCoins = q.value(i++).toLongLong();
    r.recvUserCoins = q.value(i++).toLongLong();
    r.zelvoCoins = q.value(i++).toLongLong();
    r.backContent = q.value(i++).toString();
    r.answerContent = q.value(i++).toString();
    return r;
}

AppointmentBook::Result refusal(int status, const QString &info)
{
    AppointmentBook::Result r;
    r.status = status;
    r.info = info;
    return r;
}

AppointmentBook::Result serverError()
{
    return refusal(Envelope::ServerError, QStringLiteral("服务器繁忙，请稍后再试"));
}

// Serves both ways of losing to another action: the loaded state is not one the action may start
// from, or the guarded UPDATE finds the state changed.
AppointmentBook::Result staleState()
{
    return refusal(Envelope::Refused, QStringLiteral("约会状态已变化，请刷新后重试"));
}

// QtSql binds a null QString as NULL; the text columns want the empty text.
QString text(const QString &s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

// A time of 0 means the event has not happened and gives an empty text rather than a moment in
// 1970.
QString textOr(qint64 ms)
{
    return ms > 0 ? AppointmentBook::shanghaiText(ms) : QString();
}

// The receiver's price as stored with the profile: a whole number of coins, else none.
std::optional<qint64> storedPrice(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // The price must be whole because the ledger moves whole coins: "50" and "50.0" give 50, while
    // "49.5", "-1", an empty text or anything above MaxPrice count as no price. The range test
    // comes before the cast below, since casting a double too large for qint64 is undefined.
    if (!ok || !std::isfinite(value) || value < 0 || value > AppointmentBook::MaxPrice || value != std::floor(value))
        return std::nullopt;
    return static_cast<qint64>(value);
}

// Chat and complaints are offered while an appointment is under way (accepted, started, a
// refund asked) or in dispute; not while it waits for consent, nor once it has ended.
bool offersChat(const QString &state)
{
    return state == QLatin1String("1") || state == QLatin1String("2") || state == QLatin1String("3")
        || state == QLatin1String("6");
}

// The price as the client sends it: the profile's text, plain digits with perhaps a fraction.
std::optional<double> sentPrice(const QString &text)
{
    static const QRegularExpression plain(QStringLiteral("^[0-9]{1,12}(\\.[0-9]{1,6})?$"));
    if (!plain.match(text).hasMatch())
        return std::nullopt;
    return text.toDouble();
}

} // namespace

// Calendar rules (which days can be asked for, when an invitation lapses) and the times shown to
// clients all use this zone, so they don't depend on the time zone of the server.
QTimeZone AppointmentBook::shanghai()
{
    static const QTimeZone zone = [] {
        QTimeZone z(QByteArrayLiteral("Asia/Shanghai"));
        // China keeps UTC+8 all year; the fixed offset serves where no zone data is installed.
        return z.isValid() ? z : QTimeZone(8 * 3600);
    }();
    return zone;
}

QString AppointmentBook::shanghaiText(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, shanghai()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Counts Unicode code points, not UTF-16 units, so that an emoji stored as a surrogate pair uses
// up one character of a limit instead of two.
qsizetype AppointmentBook::length(const QString &text)
{
    return text.toUcs4().size();
}

std::optional<qint64> AppointmentBook::wholeCoins(const QString &text)
{
    // Twelve digits at most fit easily into qint64, so the conversion at the end cannot overflow.
    // Since the loop admits nothing but the digits 0 to 9, "30" gives 30, while "-1", "3.0", " 30"
    // and an empty text give nothing.
    if (text.isEmpty() || text.size() > 12)
        return std::nullopt;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    return text.toLongLong();
}

AppointmentBook::AppointmentBook(
    ServiceDatabase &db, const ServiceClock &clock, Ledger &ledger, UserStore &users, NoticeQueue &notices)
    : m_db(db)
    , m_clock(clock)
    , m_ledger(ledger)
    , m_users(users)
    , m_notices(notices)
{
}

// With `lock` the select gets the database's row-lock suffix, which makes sense inside a
// transaction that goes on to update the row. Plain reads leave it off. A failed query and a
// missing row both come back as nullopt, so callers report either one as not found.
std::optional<AppointmentBook::Row> AppointmentBook::load(qint64 eid, bool lock)
{
    auto q = m_db.exec(
        QStringLiteral("SELECT %1 FROM appointments WHERE id = ?").arg(Columns) + (lock ? m_db.forUpdate() : QString()),
        { eid });
    if (!q || !q->next())
        return std::nullopt;
    return rowFrom(*q);
}

// The client's view of a row. Ids and `coins` travel as decimal strings, but the three settlement
// amounts travel as JSON numbers; code that reads this object back must use toString() for the
// former and toInteger() for the latter, as the notices below do. The answer of the receiver goes
// out as failed_reason, and start_by and close_by hold times, not users.
QJsonObject AppointmentBook::object(const Row &r)
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), QString::number(r.id));
    o.insert(QStringLiteral("uid_ask"), QString::number(r.uidAsk));
    o.insert(QStringLiteral("uid_recv"), QString::number(r.uidRecv));
    o.insert(QStringLiteral("city"), r.city);
    o.insert(QStringLiteral("item"), r.item);
    o.insert(QStringLiteral("place"), r.place);
    o.insert(QStringLiteral("begintime"), r.begintime);
    o.insert(QStringLiteral("endtime"), r.endtime);
    o.insert(QStringLiteral("begindate"), r.begindate);
    o.insert(QStringLiteral("enddate"), r.enddate);
    o.insert(QStringLiteral("coins"), QString::number(r.coins));
    o.insert(QStringLiteral("state"), r.state);
    o.insert(QStringLiteral("content"), r.content);
    o.insert(QStringLiteral("create_time"), textOr(r.createTime));
    o.insert(QStringLiteral("start_by"), textOr(r.startTime));
    o.insert(QStringLiteral("close_by"), textOr(r.closeTime));
    o.insert(QStringLiteral("address"), r.address);
    o.insert(QStringLiteral("fail_type"), r.failType);
    o.insert(QStringLiteral("back_coins"), r.backCoins);
    o.insert(QStringLiteral("recv_user_coins"), r.recvUserCoins);
    o.insert(QStringLiteral("zelvo_coins"), r.zelvoCoins);
    o.insert(QStringLiteral("failed_reason"), r.answerContent);
    o.insert(QStringLiteral("back_content"), r.backContent);
    return o;
}

// Falls back to a neutral word for "the other party" when the user has no nickname or no row, so a
// notice never starts with a blank.
QString AppointmentBook::displayName(qint64 uid)
{
    const QString nickname = m_db.scalar(QStringLiteral("SELECT nickname FROM users WHERE id = ?"), { uid }).toString();
    return nickname.isEmpty() ? QStringLiteral("对方") : nickname;
}

// Expects the output of object(), not a row: values are copied as they stand, so the event has the
// same string and number types as the replies.
QJsonObject AppointmentBook::appointmentEvent(const QJsonObject &appointment)
{
    // The new state, and the terms of a declared failure that the receiver's answer shows.
    QJsonObject event { { QStringLiteral("kind"), QStringLiteral("appointment") },
        { QStringLiteral("eid"), appointment.value(QStringLiteral("id")) },
        { QStringLiteral("state"), appointment.value(QStringLiteral("state")) } };
    for (const QString &key : { QStringLiteral("back_coins"), QStringLiteral("recv_user_coins"),
             QStringLiteral("zelvo_coins"), QStringLiteral("back_content") })
        event.insert(key, appointment.value(key));
    return event;
}

QJsonObject AppointmentBook::chatEvent(qint64 eid, const QString &state)
{
    return { { QStringLiteral("kind"), QStringLiteral("chat") }, { QStringLiteral("eid"), QString::number(eid) },
        { QStringLiteral("state"), state } };
}

// Call this after the transaction has committed. Inside an apply lambda it could queue one notice
// per retry, and one for a change that is then rolled back.
void AppointmentBook::notify(qint64 uid, const QString &msg, const QJsonObject &event)
{
    NoticeQueue::Details details;
    details.event = event;
    m_notices.queue(uid, msg, details);
}

// Runs one state change, with up to three attempts in all. `apply` may therefore run more than
// once, each time on a freshly loaded row, so it should touch nothing but that row and the ledger,
// whose moves roll back with the transaction. It returns an empty optional to go on, or a Result
// to stop with that refusal.
AppointmentBook::Result AppointmentBook::transition(
    qint64 caller, qint64 eid, Role role, const QStringList &from, const Apply &apply)
{
    // A transaction that lost a race (a deadlock between two instances' ledgers, a busy file)
    // rolled back whole; a few more tries settle it.
    constexpr int Tries = 3;
    for (int attempt = 1;; ++attempt) {
        // Clears a retryable failure left over from earlier statements; otherwise an ordinary
        // refusal in this attempt would be taken for a lost race and retried.
        m_db.takeRetryableFailure();
        Result r = transitionOnce(caller, eid, role, from, apply);
        if (r.ok() || attempt == Tries || !m_db.takeRetryableFailure())
            return r;
    }
}

AppointmentBook::Result AppointmentBook::transitionOnce(
    qint64 caller, qint64 eid, Role role, const QStringList &from, const Apply &apply)
{
    ServiceTransaction tx(m_db);
    if (!tx.isActive())
        return serverError();
    // The row is read under the lock before any check, so the role, the state and the amounts seen
    // by `apply` belong to the same version of the row.
    auto row = load(eid, true);
    if (!row)
        return refusal(Envelope::NotFound, QStringLiteral("约会不存在"));
    // Identity is checked before state, so an outsider learns that the appointment is not theirs
    // but not where it stands. System callers pass 0 as the caller and skip these checks.
    if (role != Role::System && caller != row->uidAsk && caller != row->uidRecv)
        return refusal(Envelope::Forbidden, QStringLiteral("您不是该约会的参与者"));
    if (role == Role::Asker && caller != row->uidAsk)
        return refusal(Envelope::Forbidden, QStringLiteral("只有约会发起人可以进行此操作"));
    if (role == Role::Receiver && caller != row->uidRecv)
        return refusal(Envelope::Forbidden, QStringLiteral("只有受邀人可以进行此操作"));
    if (!from.contains(row->state))
        return staleState();

    // Kept because `apply` overwrites row->state, while the UPDATE must still match the old value
    // in its WHERE clause.
    const QString before = row->state;
    // Leaving here skips the commit, which also discards ledger moves made by `apply` before it
    // refused.
    if (auto refused = apply(*row))
        return *refused;
    row->updateTime = m_clock.nowMs();
    // Writes just the columns an action may change. City, price, dates, address and lapse time are
    // fixed by ask(); if an `apply` changed one of them, the reply would show the change but the
    // table would not. Times still at 0 are stored as NULL.
    auto updated = m_db.exec(
        QStringLiteral("UPDATE appointments SET state = ?, update_time = ?, start_time = ?, close_time = ?, "
                       "fail_type = ?, back_coins = ?, recv_user_coins = ?, zelvo_coins = ?, back_content = ?, "
                       "answer_content = ? WHERE id = ? AND state = ?"),
        { row->state, row->updateTime, row->startTime > 0 ? QVariant(row->startTime) : QVariant(),
            row->closeTime > 0 ? QVariant(row->closeTime) : QVariant(), text(row->failType), row->backCoins,
            row->recvUserCoins, row->zelvoCoins, text(row->backContent), text(row->answerContent), eid, before });
    if (!updated)
        return serverError();
    // A second barrier behind the lock: if the state in the table is no longer `before`, no row
    // matches, and the transaction is left uncommitted, so the coins are not paid out twice.
    if (updated->numRowsAffected() != 1)
        return staleState();
    if (!tx.commit())
        return serverError();

    // Built from the row in memory, which now equals what was committed, so callers can word their
    // notices without another read.
    Result done;
    done.eid = eid;
    done.asker = row->uidAsk;
    done.receiver = row->uidRecv;
    done.state = row->state;
    done.appointment = object(*row);
    return done;
}

// Creates the invitation and takes the coins in one transaction, so there is no stored invitation
// without its escrow and no charge without an invitation. City, item, place and hours are copied
// from the receiver's profile at this moment; later edits of the profile don't alter an
// appointment already asked for.
AppointmentBook::Result AppointmentBook::ask(qint64 asker, const Ask &in)
{
    if (in.receiver == asker)
        return refusal(Envelope::BadInput, QStringLiteral("不能向自己发起约会"));
    const QDate day = QDate::fromString(in.begindate, QStringLiteral("yyyy-MM-dd"));
    const QDate today = m_clock.now().toTimeZone(shanghai()).date();
    // Formatting the date back must give the same text, because that text is what gets stored.
    // daysTo() from 0 to 2 admits three days: if today is the 10th in Shanghai, the 10th, 11th and
    // 12th pass, the 9th and the 13th don't.
    if (!day.isValid() || day.toString(QStringLiteral("yyyy-MM-dd")) != in.begindate || today.daysTo(day) < 0
        || today.daysTo(day) > 2)
        return refusal(Envelope::BadInput, QStringLiteral("约会日期只能选择今天起的三天之内"));
    // The end date is optional and may only repeat the start date; the row gets begindate in both
    // columns either way.
    if (!in.enddate.isEmpty() && in.enddate != in.begindate)
        return refusal(Envelope::BadInput, QStringLiteral("约会只能在同一天内"));
    if (in.address.trimmed().isEmpty())
        return refusal(Envelope::BadInput, QStringLiteral("请输入详细约会地址"));
    if (length(in.address) > MaxAddress)
        return refusal(Envelope::BadInput, QStringLiteral("约会地址不能超过%1个字").arg(MaxAddress));
    if (length(in.content) > MaxContent)
        return refusal(Envelope::BadInput, QStringLiteral("留言不能超过%1个字").arg(MaxContent));

    ServiceTransaction tx(m_db);
    if (!tx.isActive())
        return serverError();
    // The LEFT JOIN still returns a row for a user without a profile. That keeps "no such user"
    // (no row) apart from "no price set" (a row whose price is NULL and which storedPrice() turns
    // down).
    auto terms = m_db.exec(QStringLiteral("SELECT u.city, p.item_option, p.place_option, p.start_time, p.end_time, "
                                          "p.price_option FROM users u LEFT JOIN profiles p ON p.uid = u.id "
                                          "WHERE u.id = ?"),
        { in.receiver });
    if (!terms)
        return serverError();
    if (!terms->next())
        return refusal(Envelope::NotFound, QStringLiteral("该用户不存在"));
    Row r;
    r.uidAsk = asker;
    r.uidRecv = in.receiver;
    r.city = terms->value(0).toString();
    r.item = terms->value(1).toString();
    r.place = terms->value(2).toString();
    r.begintime = terms->value(3).toString();
    r.endtime = terms->value(4).toString();
    const auto price = storedPrice(terms->value(5).toString());
    terms->finish();
    if (!price)
        return refusal(Envelope::Refused, QStringLiteral("对方暂未设置约会价格"));
    // The client's idea of the price may be stale: charge only the price it was shown.
    const auto sent = sentPrice(in.coins.trimmed());
    if (!sent || *sent != double(*price))
        return refusal(Envelope::Refused, QStringLiteral("对方的约会价格已变更，请刷新后重新发起约会"));
    // Turns a short balance away before anything is written. The ledger move further down has the
    // final word, and its failure gets the same answer.
    if (m_ledger.userBalance(asker) < *price)
        return refusal(Envelope::Refused, QStringLiteral("您的Zelvo币余额不足，请充值"));

    r.coins = *price;
    r.state = QStringLiteral("0");
    r.begindate = in.begindate;
    r.enddate = in.begindate;
    r.content = in.content;
    r.address = in.address.trimmed();
    r.createTime = r.updateTime = m_clock.nowMs();
    // The invitation stays open through the whole chosen day: one for the 12th lapses at 00:00 on
    // the 13th, Shanghai time. agree() and lapseDue() both compare against this value.
    r.lapseTime = QDateTime(day.addDays(1), QTime(0, 0), shanghai()).toMSecsSinceEpoch();
    // The insert has to come before the ledger move, because the escrow account is identified by
    // the new row's id. If the move then fails, the return without a commit drops the row again.
    r.id = m_db.insert(
        QStringLiteral("INSERT INTO appointments (uid_ask, uid_recv, city, item, place, begintime, "
                       "endtime, begindate, enddate, coins, state, content, address, create_time, "
                       "update_time, lapse_time) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        { r.uidAsk, r.uidRecv, text(r.city), text(r.item), text(r.place), text(r.begintime), text(r.endtime),
            r.begindate, r.enddate, r.coins, r.state, text(r.content), r.address, r.createTime, r.updateTime,
            r.lapseTime });
    if (r.id < 0)
        return serverError();
    if (!m_ledger.move(Ledger::userAccount(asker), Ledger::escrowAccount(r.id), r.coins, QStringLiteral("ask"), r.id))
        return refusal(Envelope::Refused, QStringLiteral("您的Zelvo币余额不足，请充值"));
    if (!tx.commit())
        return serverError();

    notify(r.uidRecv, QStringLiteral("%1向您发起了约会邀请，请及时处理").arg(displayName(asker)),
        appointmentEvent(object(r)));
    Result done;
    done.eid = r.id;
    done.state = r.state;
    done.appointment = object(r);
    return done;
}

AppointmentBook::Result AppointmentBook::agree(qint64 caller, qint64 eid)
{
    const Result r = transition(caller, eid, Role::Receiver, { QStringLiteral("0") }, [this](Row &row) {
        // At the exact lapse moment the invitation is already expired, matching `lapse_time <= ?`
        // in lapseDue(), so there is no instant at which both would take it. An expired row is
        // left in state "0" here; lapseDue() closes it and returns the coins.
        if (m_clock.nowMs() >= row.lapseTime)
            return std::optional(refusal(Envelope::Refused, QStringLiteral("该约会邀请已过期")));
        row.state = QStringLiteral("1");
        return std::optional<Result>();
    });
    if (r.ok())
        notify(
            r.asker, QStringLiteral("%1接受了您的约会邀请").arg(displayName(caller)), appointmentEvent(r.appointment));
    return r;
}

// Closes a waiting invitation with a full refund. The lapse time is not checked, since a late
// refusal and a lapse both give the asker everything back.
AppointmentBook::Result AppointmentBook::refuse(qint64 caller, qint64 eid)
{
    const Result r = transition(caller, eid, Role::Receiver, { QStringLiteral("0") }, [this](Row &row) {
        // The parts are the asker's refund, the receiver's share and the fee. For an appointment
        // of 100 coins this is 100, 0, 0: nobody earns on a refusal.
        const Ledger::Split all { row.coins, 0, 0 };
        if (!m_ledger.settle(row.id, row.uidAsk, row.uidRecv, all, QStringLiteral("refuse")))
            return std::optional(serverError());
        row.state = QStringLiteral("4");
        row.backCoins = row.coins;
        row.closeTime = m_clock.nowMs();
        return std::optional<Result>();
    });
    if (r.ok()) {
        notify(r.asker,
            QStringLiteral("%1拒绝了您的约会邀请，%2Zelvo币已全额退回您的账户")
                .arg(displayName(caller))
                .arg(r.appointment.value(QStringLiteral("coins")).toString()),
            appointmentEvent(r.appointment));
    }
    return r;
}

// Moves no coins, but it opens the way to finish(), which accepts state "2" alone. failByAsk()
// works from "1" as well, so the asker can declare a failure without ever starting.
AppointmentBook::Result AppointmentBook::start(qint64 caller, qint64 eid)
{
    const Result r = transition(caller, eid, Role::Asker, { QStringLiteral("1") }, [this](Row &row) {
        row.state = QStringLiteral("2");
        row.startTime = m_clock.nowMs();
        return std::optional<Result>();
    });
    if (r.ok())
        notify(
            r.receiver, QStringLiteral("%1已确认约会开始").arg(displayName(caller)), appointmentEvent(r.appointment));
    return r;
}

AppointmentBook::Result AppointmentBook::finish(qint64 caller, qint64 eid)
{
    const Result r = transition(caller, eid, Role::Asker, { QStringLiteral("2") }, [this](Row &row) {
        // A refund of 0 leaves the whole price to be divided between receiver and fee by
        // Ledger::split(). The resulting parts are kept in the row, so the reply and the notice
        // name the amounts actually paid.
        const Ledger::Split s = Ledger::split(row.coins, 0);
        if (!m_ledger.settle(row.id, row.uidAsk, row.uidRecv, s, QStringLiteral("finish")))
            return std::optional(serverError());
        row.state = QStringLiteral("5");
        row.recvUserCoins = s.recv;
        row.zelvoCoins = s.fee;
        row.closeTime = m_clock.nowMs();
        return std::optional<Result>();
    });
    if (r.ok()) {
        notify(r.receiver,
            QStringLiteral("%1已确认约会完成，%2Zelvo币已打到您的账户")
                .arg(displayName(caller))
                .arg(r.appointment.value(QStringLiteral("recv_user_coins")).toInteger()),
            appointmentEvent(r.appointment));
    }
    return r;
}

// The asker declares the appointment failed and names a refund. With a price of 100, "0" pays out
// and closes at once (state "4"), "30" or "100" waits for the receiver (state "3") with the coins
// still in escrow, and "101" is refused. `failType` is recorded for the parties and has no effect
// on the amounts.
AppointmentBook::Result AppointmentBook::failByAsk(
    qint64 caller, qint64 eid, const QString &failType, const QString &reason, const QString &refund)
{
    if (failType != QLatin1String("0") && failType != QLatin1String("1"))
        return refusal(Envelope::BadInput, QStringLiteral("请选择过错方"));
    if (reason.trimmed().isEmpty())
        return refusal(Envelope::BadInput, QStringLiteral("请输入失败原因"));
    if (length(reason) > MaxReason)
        return refusal(Envelope::BadInput, QStringLiteral("失败原因不能超过%1个字").arg(MaxReason));
    const auto back = wholeCoins(refund);
    const Result r = transition(caller, eid, Role::Asker, { QStringLiteral("1"), QStringLiteral("2") }, [&](Row &row) {
        // Checked inside the transition because the upper limit is the price in the locked row. It
        // also means a stranger or a wrong state is reported before a bad amount.
        if (!back || *back > row.coins) {
            return std::optional(
                refusal(Envelope::BadInput, QStringLiteral("退款数量须为0到%1之间的整数").arg(row.coins)));
        }
        const Ledger::Split s = Ledger::split(row.coins, *back);
        // The proposed split is stored before it is paid. failByRecv() later settles these very
        // numbers, so the receiver accepts what was shown and not a fresh calculation.
        row.failType = failType;
        row.backContent = reason;
        row.backCoins = s.back;
        row.recvUserCoins = s.recv;
        row.zelvoCoins = s.fee;
        if (s.back == 0) {
            // Nothing asked back: nothing for the receiver to answer.
            if (!m_ledger.settle(row.id, row.uidAsk, row.uidRecv, s, QStringLiteral("fail")))
                return std::optional(serverError());
            row.state = QStringLiteral("4");
            row.closeTime = m_clock.nowMs();
        } else {
            row.state = QStringLiteral("3");
        }
        return std::optional<Result>();
    });
    if (r.ok()) {
        const qint64 receiver = r.receiver;
        // The new state tells which branch ran: "3" asks the receiver for an answer, otherwise the
        // money has already been paid.
        if (r.state == QLatin1String("3")) {
            notify(receiver,
                QStringLiteral("%1申请约会失败退款%2Zelvo币，请及时处理")
                    .arg(displayName(caller))
                    .arg(r.appointment.value(QStringLiteral("back_coins")).toInteger()),
                appointmentEvent(r.appointment));
        } else {
            notify(receiver,
                QStringLiteral("%1宣布约会失败且不申请退款，%2Zelvo币已打到您的账户")
                    .arg(displayName(caller))
                    .arg(r.appointment.value(QStringLiteral("recv_user_coins")).toInteger()),
                appointmentEvent(r.appointment));
        }
    }
    return r;
}

// The receiver answers a refund request: "1" accepts it, "2" disputes it. `reason` may be empty,
// and it is stored in both cases.
AppointmentBook::Result AppointmentBook::failByRecv(
    qint64 caller, qint64 eid, const QString &answer, const QString &reason)
{
    if (answer != QLatin1String("1") && answer != QLatin1String("2"))
        return refusal(Envelope::BadInput, QStringLiteral("参数不正确"));
    if (length(reason) > MaxReason)
        return refusal(Envelope::BadInput, QStringLiteral("原因不能超过%1个字").arg(MaxReason));
    const bool accept = answer == QLatin1String("1");
    const Result r = transition(caller, eid, Role::Receiver, { QStringLiteral("3") }, [&](Row &row) {
        row.answerContent = reason;
        if (accept) {
            // Uses the split saved by failByAsk() rather than calling Ledger::split() again, so a
            // changed fee rule cannot alter terms already on the table.
            const Ledger::Split s { row.backCoins, row.recvUserCoins, row.zelvoCoins };
            if (!m_ledger.settle(row.id, row.uidAsk, row.uidRecv, s, QStringLiteral("fail")))
                return std::optional(serverError());
            row.state = QStringLiteral("4");
            row.closeTime = m_clock.nowMs();
        } else {
            row.state = QStringLiteral("6"); // the coins stay in escrow for customer service
        }
        return std::optional<Result>();
    });
    if (r.ok()) {
        const qint64 asker = r.asker;
        notify(asker,
            accept ? QStringLiteral("%1同意了您的退款申请，%2Zelvo币已退回您的账户")
                         .arg(displayName(caller))
                         .arg(r.appointment.value(QStringLiteral("back_coins")).toInteger())
                   : QStringLiteral("%1对您的退款申请提出异议，Zelvo客服将介入处理").arg(displayName(caller)),
            appointmentEvent(r.appointment));
    }
    return r;
}

// Ends a dispute with an amount set from outside the two parties. The transition runs as System,
// so this method checks no caller; whoever calls it must have established the right to do so.
AppointmentBook::Result AppointmentBook::settleDispute(qint64 eid, const QString &refund)
{
    const auto back = wholeCoins(refund);
    const Result r = transition(0, eid, Role::System, { QStringLiteral("6") }, [&](Row &row) {
        if (!back || *back > row.coins)
            return std::optional(
                refusal(Envelope::BadInput, QStringLiteral("退款数量须为0到%1之间的整数").arg(row.coins)));
        // Divides the full price afresh, and the new parts replace the ones the asker had
        // proposed. If 30 of 100 was asked for and 10 is granted, the row ends with back_coins 10.
        const Ledger::Split s = Ledger::split(row.coins, *back);
        if (!m_ledger.settle(row.id, row.uidAsk, row.uidRecv, s, QStringLiteral("dispute")))
            return std::optional(serverError());
        row.backCoins = s.back;
        row.recvUserCoins = s.recv;
        row.zelvoCoins = s.fee;
        row.state = QStringLiteral("4");
        row.closeTime = m_clock.nowMs();
        return std::optional<Result>();
    });
    if (r.ok()) {
        const auto row = load(eid);
        const QString msg = QStringLiteral("Zelvo客服已处理您的约会纠纷：退还发起人%1Zelvo币，受邀人得到%2Zelvo币")
                                .arg(row->backCoins)
                                .arg(row->recvUserCoins);
        const QJsonObject event = appointmentEvent(object(*row));
        notify(row->uidAsk, msg, event);
        notify(row->uidRecv, msg, event);
    }
    return r;
}

// Files a complaint against the other party without touching the state or the coins. The accused
// is passed in and must match the other participant, so a client holding the wrong id gets an
// error instead of a complaint against someone else.
AppointmentBook::Result AppointmentBook::complain(qint64 caller, qint64 eid, qint64 accused, const QString &text)
{
    if (text.trimmed().isEmpty())
        return refusal(Envelope::BadInput, QStringLiteral("请填写投诉原因"));
    if (length(text) > MaxReason)
        return refusal(Envelope::BadInput, QStringLiteral("投诉原因不能超过%1个字").arg(MaxReason));
    const auto row = load(eid);
    if (!row)
        return refusal(Envelope::NotFound, QStringLiteral("约会不存在"));
    if (caller != row->uidAsk && caller != row->uidRecv)
        return refusal(Envelope::Forbidden, QStringLiteral("您不是该约会的参与者"));
    const qint64 other = caller == row->uidAsk ? row->uidRecv : row->uidAsk;
    if (accused != other)
        return refusal(Envelope::BadInput, QStringLiteral("只能投诉该约会的另一方"));
    if (!offersChat(row->state))
        return refusal(Envelope::Refused, QStringLiteral("当前约会状态不能投诉"));
    if (m_db.insert(QStringLiteral("INSERT INTO complaints (eid, uid, complainer, content, create_time) VALUES (?, ?, "
                                   "?, ?, ?)"),
            { eid, caller, other, text, m_clock.nowMs() })
        < 0)
        return serverError();
    Result done;
    done.eid = eid;
    done.state = row->state;
    done.appointment = object(*row);
    return done;
}

// Stores a message between the two parties and queues a notice for the reader. The row is read
// without a lock: a state change at the same moment may let one last message through, which moves
// no coins.
AppointmentBook::Result AppointmentBook::chat(qint64 sender, qint64 eid, qint64 recipient, const QString &message)
{
    if (message.isEmpty())
        return refusal(Envelope::BadInput, QStringLiteral("请输入消息内容"));
    if (length(message) > MaxChat)
        return refusal(Envelope::BadInput, QStringLiteral("消息不能超过%1个字").arg(MaxChat));
    const auto row = load(eid);
    if (!row)
        return refusal(Envelope::NotFound, QStringLiteral("约会不存在"));
    if (sender != row->uidAsk && sender != row->uidRecv)
        return refusal(Envelope::Forbidden, QStringLiteral("您不是该约会的参与者"));
    const qint64 other = sender == row->uidAsk ? row->uidRecv : row->uidAsk;
    if (recipient != other)
        return refusal(Envelope::BadInput, QStringLiteral("只能与该约会的另一方聊天"));
    if (!offersChat(row->state))
        return refusal(Envelope::Refused, QStringLiteral("当前约会状态不能聊天"));
    if (m_db.insert(
            QStringLiteral("INSERT INTO chats (eid, sender, recipient, message, create_time) VALUES (?, ?, ?, ?, ?)"),
            { eid, sender, other, message, m_clock.nowMs() })
        < 0)
        return serverError();
    QString preview = message;
    // Shortens the notice alone; the stored message stays whole. Text of 41 units becomes its
    // first 40 plus an ellipsis.
    if (preview.size() > 40)
        preview = preview.left(40) + QStringLiteral("…");
    notify(other, QStringLiteral("%1给您发来消息：%2").arg(displayName(sender), preview), chatEvent(eid, row->state));
    Result done;
    done.eid = eid;
    done.state = row->state;
    return done;
}

// Returns one page of history, newest first. nullopt means a refusal, with the reason written to
// *refused, which must not be null; an appointment without messages gives an empty array. The
// state is not checked, so the history stays readable after the appointment has ended.
std::optional<QJsonArray> AppointmentBook::chats(qint64 caller, qint64 eid, int page, int limit, Result *refused)
{
    const auto row = load(eid);
    if (!row) {
        *refused = refusal(Envelope::NotFound, QStringLiteral("约会不存在"));
        return std::nullopt;
    }
    if (caller != row->uidAsk && caller != row->uidRecv) {
        *refused = refusal(Envelope::Forbidden, QStringLiteral("您不是该约会的参与者"));
        return std::nullopt;
    }
    // Pages count from 1: page 3 with a limit of 20 skips 40 rows. The product is computed in
    // qint64 so that a large page number cannot overflow int.
    auto q = m_db.exec(QStringLiteral("SELECT id, sender, recipient, message, create_time FROM chats WHERE eid = ? "
                                      "ORDER BY id DESC LIMIT ? OFFSET ?"),
        { eid, limit, qint64(page - 1) * limit });
    if (!q) {
        *refused = serverError();
        return std::nullopt;
    }
    QJsonArray out;
    while (q->next()) {
        // On the wire the writer travels in uid_to and the reader in uid_from.
        out.append(QJsonObject { { QStringLiteral("id"), QString::number(q->value(0).toLongLong()) },
            { QStringLiteral("eid"), QString::number(eid) },
            { QStringLiteral("uid_to"), QString::number(q->value(1).toLongLong()) },
            { QStringLiteral("uid_from"), QString::number(q->value(2).toLongLong()) },
            { QStringLiteral("message"), q->value(3).toString() },
            { QStringLiteral("chat_date"), shanghaiText(q->value(4).toLongLong()) } });
    }
    return out;
}

// Lists the appointments `uid` asked for, or those they were invited to, with the other party's
// profile under a key that depends on the side. A failed query gives an empty list, and a user who
// cannot be found gives an empty object, so one missing profile doesn't lose the row.
QJsonArray AppointmentBook::list(qint64 uid, bool asked, int page, int limit, const QString &baseUrl)
{
    // Rows are collected first and the query goes out of scope before userObject() is called for
    // them, so no select is left open while other reads run.
    QList<Row> rows;
    {
        // A column name cannot be bound as a parameter, so the side is chosen between two fixed
        // literals and put into the text.
        auto q = m_db.exec(QStringLiteral("SELECT %1 FROM appointments WHERE %2 = ? ORDER BY id DESC LIMIT ? OFFSET ?")
                               .arg(Columns, asked ? QStringLiteral("uid_ask") : QStringLiteral("uid_recv")),
            { uid, limit, qint64(page - 1) * limit });
        while (q && q->next())
            rows.append(rowFrom(*q));
    }
    QJsonArray out;
    for (const Row &row : rows) {
        QJsonObject o = object(row);
        const qint64 other = asked ? row.uidRecv : row.uidAsk;
        o.insert(asked ? QStringLiteral("recv_user_info") : QStringLiteral("ask_user_info"),
            m_users.userObject(other, baseUrl, false).value_or(QJsonObject()));
        out.append(o);
    }
    return out;
}

// Closes unanswered invitations whose time has run out, refunds them in full and returns how many
// it closed. One call handles at most 500, lowest ids first; the rest are still in state "0" and
// come up in the next call.
int AppointmentBook::lapseDue()
{
    QList<qint64> due;
    {
        auto q = m_db.exec(QStringLiteral("SELECT id FROM appointments WHERE state = '0' AND lapse_time <= ? "
                                          "ORDER BY id LIMIT 500"),
            { m_clock.nowMs() });
        while (q && q->next())
            due.append(q->value(0).toLongLong());
    }
    int lapsed = 0;
    for (const qint64 eid : due) {
        // Every invitation gets its own transaction, so one failure doesn't hold up the others.
        // The state is checked again under the lock: if the receiver refused after the ids were
        // collected, the result is not ok and the row is skipped, without a second refund or a
        // notice.
        const Result r = transition(0, eid, Role::System, { QStringLiteral("0") }, [this](Row &row) {
            const Ledger::Split all { row.coins, 0, 0 };
            if (!m_ledger.settle(row.id, row.uidAsk, row.uidRecv, all, QStringLiteral("lapse")))
                return std::optional(serverError());
            row.state = QStringLiteral("4");
            row.backCoins = row.coins;
            row.closeTime = m_clock.nowMs();
            return std::optional<Result>();
        });
        if (!r.ok())
            continue;
        ++lapsed;
        const auto row = load(eid);
        notify(row->uidAsk,
            QStringLiteral("您于%1的约会邀请对方未回应，已过期，%2Zelvo币已全额退回您的账户")
                .arg(row->begindate)
                .arg(row->coins),
            appointmentEvent(object(*row)));
    }
    return lapsed;
}
