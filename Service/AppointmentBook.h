#pragma once

#include "Ledger.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <functional>
#include <optional>

class NoticeQueue;
class ServiceClock;
class ServiceDatabase;
class UserStore;

// The appointment book: every appointment, its state and the coins in its escrow. Each action
// is checked (party, state, input) and applied in one transaction together with the coins it
// moves; the state guard in the UPDATE makes sure that of two actions racing on one
// appointment only one wins. The other party hears of each event through a notice.
class AppointmentBook {
public:
    enum class Role { Asker, Receiver, Either, System };

    // Envelope status and info; on success the appointment as it now stands.
    struct Result {
        int status = 0;
        QString info;
        qint64 eid = 0;
        qint64 asker = 0;
        qint64 receiver = 0;
        QString state;
        QJsonObject appointment;
        bool ok() const { return status == 0; }
    };

    struct Ask {
        qint64 receiver = 0;
        QString begindate;
        QString enddate;
        QString coins; // the price as the client saw it
        QString content;
        QString address;
    };

    struct Row {
        qint64 id = 0;
        qint64 uidAsk = 0;
        qint64 uidRecv = 0;
        QString city, item, place, begintime, endtime, begindate, enddate;
        qint64 coins = 0;
        QString state;
        QString content, address;
        qint64 createTime = 0, updateTime = 0, lapseTime = 0, startTime = 0, closeTime = 0;
        QString failType;
        qint64 backCoins = 0, recvUserCoins = 0, zelvoCoins = 0;
        QString backContent, answerContent;
    };

    static constexpr int MaxAddress = 200;
    static constexpr int MaxContent = 300;
    static constexpr int MaxReason = 300;
    static constexpr int MaxChat = 500;
    static constexpr qint64 MaxPrice = 1000000;

    static QTimeZone shanghai();
    // "yyyy-MM-dd HH:mm:ss" in Asia/Shanghai.
    static QString shanghaiText(qint64 ms);
    // Text length in characters, not UTF-16 units.
    static qsizetype length(const QString &text);
    // A whole number of coins written as plain digits, else none.
    static std::optional<qint64> wholeCoins(const QString &text);

    AppointmentBook(
        ServiceDatabase &db, const ServiceClock &clock, Ledger &ledger, UserStore &users, NoticeQueue &notices);

    Result ask(qint64 asker, const Ask &ask);
    Result agree(qint64 caller, qint64 eid);
    Result refuse(qint64 caller, qint64 eid);
    Result start(qint64 caller, qint64 eid);
    Result finish(qint64 caller, qint64 eid);
    Result failByAsk(qint64 caller, qint64 eid, const QString &failType, const QString &reason, const QString &refund);
    // `answer` "1" accepts the asked refund, "2" disputes it.
    Result failByRecv(qint64 caller, qint64 eid, const QString &answer, const QString &reason);
    // Customer service ends a dispute with the refund it decided.
    Result settleDispute(qint64 eid, const QString &refund);
    Result complain(qint64 caller, qint64 eid, qint64 accused, const QString &text);
    Result chat(qint64 sender, qint64 eid, qint64 recipient, const QString &message);

    // A page of the appointment's chat, newest first; none (with the refusal) for an outsider.
    std::optional<QJsonArray> chats(qint64 caller, qint64 eid, int page, int limit, Result *refusal);
    // A page of the appointments `uid` asked for (`asked`) or was asked for, newest first, each
    // with the other party's public user object.
    QJsonArray list(qint64 uid, bool asked, int page, int limit, const QString &baseUrl);

    // `lock`: the row stays locked until the transaction ends (PostgreSQL), so racing actions
    // on one appointment take their turns and the later one sees the state the first left.
    std::optional<Row> load(qint64 eid, bool lock = false);
    static QJsonObject object(const Row &row);

    // Invitations still waiting when their day has ended in Shanghai lapse with a full refund.
    int lapseDue();

private:
    using Apply = std::function<std::optional<Result>(Row &)>;
    Result transition(qint64 caller, qint64 eid, Role role, const QStringList &from, const Apply &apply);
    Result transitionOnce(qint64 caller, qint64 eid, Role role, const QStringList &from, const Apply &apply);
    QString displayName(qint64 uid);
    // The notice, with the live event the other party's open screens follow.
    void notify(qint64 uid, const QString &msg, const QJsonObject &event);
    static QJsonObject appointmentEvent(const QJsonObject &appointment);
    static QJsonObject chatEvent(qint64 eid, const QString &state);

    ServiceDatabase &m_db;
    const ServiceClock &m_clock;
    Ledger &m_ledger;
    UserStore &m_users;
    NoticeQueue &m_notices;
};
