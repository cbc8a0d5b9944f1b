/*
 * Drives the push channel with real WebSocket clients next to ordinary API requests, and checks
 * which way each queued notice leaves the service. A test usually registers an account, opens a
 * Device, registers the device to get a channel token and logs in with that token; from then on
 * queueMessage() should arrive on the socket, and otherwise poll() should return it. All tests
 * share one service whose accounts persist, so each uses phone numbers of its own. Waiting goes
 * through the Qt Test event loop, since the sockets deliver nothing while a test blocks.
 */
#include "ServiceFixture.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>
#include <QWebSocket>
#include <QtTest>

// The push channel, the message poll and the push switch, together: a queued notice is
// handed out once, as a push when a channel is bound to its user (who wants pushes), else
// by the poll. A channel is bound by a login naming its token or by registering with a live
// session's usertoken, so a restarted or reconnected client is bound again at once.
class tst_ServicePush : public QObject {
    Q_OBJECT
private:
    ZVServiceFixture *service = nullptr;

    // One device's end of the channel.
    struct Device {
        // The signal handlers hold a pointer to this object and append to the members below, so a
        // Device has to stay where it was created. `open` and `closed` each record that the event
        // has happened and are never reset: after a close both are true.
        QWebSocket socket;
        QList<QJsonObject> received;
        bool open = false;
        bool closed = false;

        explicit Device(const QString &url)
        {
            QObject::connect(&socket, &QWebSocket::connected, [this] { open = true; });
            QObject::connect(&socket, &QWebSocket::disconnected, [this] { closed = true; });
            // Every frame is kept in order of arrival. Text that is not a JSON object is stored as
            // an empty object, which ofType() finds under none of the types the tests ask for.
            QObject::connect(&socket, &QWebSocket::textMessageReceived,
                [this](const QString &text) { received << QJsonDocument::fromJson(text.toUtf8()).object(); });
            // Comes after the connections, so no signal can be missed. open() returns before the
            // connection stands; callers wait for `open` or `closed`.
            socket.open(QUrl(url));
        }
        QList<QJsonObject> ofType(const QString &type) const
        {
            QList<QJsonObject> out;
            for (const auto &m : received) {
                if (m.value(QStringLiteral("type")).toString() == type)
                    out << m;
            }
            return out;
        }
        // Registers (with the session's usertoken when given) and answers the token, or "" on
        // failure.
        QString registerAs(const QString &deviceId, const QString &usertoken = {})
        {
            // Waits up to 10 seconds, so a device can be registered directly after its
            // construction. Nothing is sent if the connection never opens.
            if (!QTest::qWaitFor([this] { return open; }, 10000))
                return {};
            // A device may register more than once on one connection. Remembering the number of
            // answers so far makes the wait below end on the new one: with 1 token frame already
            // received it waits for the second.
            const auto before = ofType(QStringLiteral("token")).size();
            QJsonObject frame { { QStringLiteral("type"), QStringLiteral("register") },
                { QStringLiteral("device"), deviceId } };
            // Null and empty are different here: a null usertoken leaves the field out of the
            // frame, while an empty but non-null one is sent as it is.
            if (!usertoken.isNull())
                frame.insert(QStringLiteral("usertoken"), usertoken);
            socket.sendTextMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
            if (!QTest::qWaitFor([&] { return ofType(QStringLiteral("token")).size() > before; }, 10000))
                return {};
            return ofType(QStringLiteral("token")).last().value(QStringLiteral("token")).toString();
        }
        bool lastRegistrationBound() const
        {
            // Call it only after registerAs() has returned a token: last() needs at least one
            // token frame. It reads the latest one, so registering again changes the answer.
            return ofType(QStringLiteral("token")).last().value(QStringLiteral("bound")).toBool();
        }
        QStringList pushedMessages() const
        {
            QStringList out;
            // Yields one entry for each push. A push that carries only an event has no user_msg
            // and gives an empty string, so the size still equals the number of pushes.
            for (const auto &m : ofType(QStringLiteral("push")))
                out << m.value(QStringLiteral("payload")).toObject().value(QStringLiteral("user_msg")).toString();
            return out;
        }
    };

    QString pushUrl() const { return QStringLiteral("ws://127.0.0.1:%1/push").arg(service->port()); }

    // "<xxxxxxxx xxxxxxxx ...>" as the client sends the 32 token bytes.
    static QString grouped(const QString &hex)
    {
        // 64 hex digits become 8 groups of 8, joined by 7 spaces and put between angle brackets,
        // 73 characters in all.
        QStringList groups;
        for (int i = 0; i < hex.size(); i += 8)
            groups << hex.mid(i, 8);
        return QLatin1Char('<') + groups.join(QLatin1Char(' ')) + QLatin1Char('>');
    }
    // Takes the next waiting notice, and by taking it hands it out: a second call returns the one
    // after it. An empty result means that nothing is waiting; a refused request gives a text of
    // its own, so comparing with QString() also proves that the poll was accepted.
    QString poll(const ZVServiceFixture::Account &who)
    {
        const QJsonObject reply = service->post(QStringLiteral("api/message_push"),
            { { QStringLiteral("uid"), who.uid }, { QStringLiteral("sn"), QStringLiteral("dev") } }, who.token);
        return reply.value(QStringLiteral("status")).toInt(-1) == 0 ? reply.value(QStringLiteral("user_msg")).toString()
                                                                    : QStringLiteral("<refused>");
    }
    // Logs in and names a channel token in the same request, which binds the channel to the
    // account. The password has to be the one registerUser() gives its accounts. A refused login
    // yields empty uid and usertoken, hence the isValid() checks at the callers. The session from
    // registerUser() goes on working afterwards; the tests keep polling with it.
    ZVServiceFixture::Account loginWithToken(const QString &number, const QString &token)
    {
        const QJsonObject data = service
                                     ->post(QStringLiteral("Api/user_login"),
                                         { { QStringLiteral("username"), number },
                                             { QStringLiteral("password"), QStringLiteral("secret123") },
                                             { QStringLiteral("token"), token } })
                                     .value(QStringLiteral("data"))
                                     .toObject();
        return { data.value(QStringLiteral("uid")).toString(), data.value(QStringLiteral("usertoken")).toString(),
            number };
    }

private Q_SLOTS:
    void initTestCase()
    {
        service = new ZVServiceFixture;
        QVERIFY(service->isRunning());
    }
    void cleanupTestCase() { delete service; }

    void everyChannelGetsItsOwnToken()
    {
        Device first(pushUrl());
        const QString token = first.registerAs(QStringLiteral("6F1C2A7E-0000-4000-8000-000000000001"));
        // 64 lowercase hex digits, the 32 token bytes written out.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(token).hasMatch());
        // The device id is no secret (it is in every request URL): it must not lead to the token.
        Device again(pushUrl());
        const QString second = again.registerAs(QStringLiteral("6F1C2A7E-0000-4000-8000-000000000001"));
        QVERIFY(!second.isEmpty());
        QVERIFY(second != token);
        // The second registration under the same device id sent nothing to the first channel,
        // whose token stands.
        QCOMPARE(first.ofType(QStringLiteral("token")).size(), 1);

        // A frame that cannot be parsed is answered with an error frame.
        first.socket.sendTextMessage(QStringLiteral("not json"));
        QVERIFY(QTest::qWaitFor([&] { return !first.ofType(QStringLiteral("error")).isEmpty(); }, 10000));
    }

    void anotherDevicesIdGetsNoneOfItsPushes()
    {
        const auto erin = service->registerUser(QStringLiteral("13400000005"));
        Device phone(pushUrl());
        QVERIFY(loginWithToken(erin.username, phone.registerAs(QStringLiteral("ERIN-PHONE"))).isValid());
        Device intruder(pushUrl());
        // The second device registers successfully and holds a token of its own. It gets no pushes
        // because no login or session has tied that token to the account.
        QVERIFY(!intruder.registerAs(QStringLiteral("ERIN-PHONE")).isEmpty());

        QVERIFY(service->queueMessage(erin.uid, QStringLiteral("私信")));
        QVERIFY(QTest::qWaitFor([&] { return phone.ofType(QStringLiteral("push")).size() == 1; }, 10000));
        // The owner's push has already arrived. The short extra wait gives a stray copy time to
        // reach the other socket, as its absence cannot be waited for directly.
        QTest::qWait(50);
        QVERIFY(intruder.ofType(QStringLiteral("push")).isEmpty());
    }

    // A shared device: whoever logs in naming the channel's token gets it, the previous user
    // none of its pushes.
    void loginMovesTheChannelToTheNewUserButNeedsItsChannel()
    {
        const auto frank = service->registerUser(QStringLiteral("13400000006"));
        const auto grace = service->registerUser(QStringLiteral("13400000007"));
        Device phone(pushUrl());
        const QString token = phone.registerAs(QStringLiteral("FRANK-PHONE"));
        QVERIFY(loginWithToken(frank.username, token).isValid());
        // The second login names the same token in its grouped form. It has to be recognised as
        // the same channel, or the old binding would remain.
        QVERIFY(loginWithToken(grace.username, grouped(token)).isValid());
        // The previous user's notice is queued first, so if their binding had survived it would
        // reach the phone ahead of the other one.
        QVERIFY(service->queueMessage(frank.uid, QStringLiteral("给弗兰克")));
        QVERIFY(service->queueMessage(grace.uid, QStringLiteral("给格蕾丝")));
        QVERIFY(QTest::qWaitFor([&] { return phone.ofType(QStringLiteral("push")).size() == 1; }, 10000));
        QTest::qWait(50);
        QCOMPARE(phone.pushedMessages(), QStringList { QStringLiteral("给格蕾丝") });
        // The notice that was not pushed is still there for its owner's poll, while the pushed one
        // is gone from the new user's.
        QCOMPARE(poll(frank), QStringLiteral("给弗兰克"));
        QCOMPARE(poll(grace), QString());

        // Once its channel is closed a token binds nothing.
        Device tablet(pushUrl());
        const QString closedToken = tablet.registerAs(QStringLiteral("GRACE-TABLET"));
        tablet.socket.close();
        QVERIFY(QTest::qWaitFor([&] { return tablet.closed; }, 10000));
        // The client has seen the close, but the service handles it in its own time; the pause
        // lets it forget the channel before the token is used.
        QTest::qWait(50);
        // A token without a channel does not make the login fail; it just binds nothing. The
        // account also keeps its binding to the first phone, which gets the next notice.
        QVERIFY(loginWithToken(grace.username, closedToken).isValid());
        Device later(pushUrl());
        QVERIFY(!later.registerAs(QStringLiteral("GRACE-TABLET")).isEmpty());
        QVERIFY(service->queueMessage(grace.uid, QStringLiteral("再给格蕾丝")));
        QTest::qWait(100);
        QVERIFY(later.ofType(QStringLiteral("push")).isEmpty());
        QVERIFY(phone.pushedMessages().contains(QStringLiteral("再给格蕾丝")));
    }

    // A client restarted (or reconnected) while logged in registers with its session and is
    // bound again at once: the notice comes by push within a second and not again by the poll.
    void registeringWithTheSessionBindsAcrossReconnects()
    {
        const auto henry = service->registerUser(QStringLiteral("13400000008"));
        {
            // The inner block ends the first channel: the Device is destroyed at the closing brace
            // and its socket with it, as when a client is shut down.
            Device before(pushUrl());
            QVERIFY(loginWithToken(henry.username, before.registerAs(QStringLiteral("HENRY-PHONE"))).isValid());
        }
        Device restarted(pushUrl());
        // No login follows here. The usertoken in the register frame alone has to bind the new
        // channel, although its token differs from the earlier one.
        QVERIFY(!restarted.registerAs(QStringLiteral("HENRY-PHONE"), henry.token).isEmpty());
        QVERIFY(restarted.lastRegistrationBound());
        QElapsedTimer timer;
        timer.start();
        QVERIFY(service->queueMessage(henry.uid, QStringLiteral("重启之后")));
        // The limit is 1 second instead of the usual 10, so a binding that only takes effect later
        // would fail.
        QVERIFY(QTest::qWaitFor([&] { return !restarted.ofType(QStringLiteral("push")).isEmpty(); }, 1000));
        QVERIFY(timer.elapsed() < 1000);
        QCOMPARE(restarted.pushedMessages(), QStringList { QStringLiteral("重启之后") });
        QCOMPARE(poll(henry), QString());
        // Listed once, as handed out.
        const QJsonArray notices
            = service->post(QStringLiteral("Api/get_message"), { { QStringLiteral("uid"), henry.uid } }, henry.token)
                  .value(QStringLiteral("message"))
                  .toArray();
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().toObject().value(QStringLiteral("status")).toString(), QStringLiteral("1"));

        // Registering again without a session (the client logged out) unbinds: the notice
        // waits for the poll.
        QVERIFY(!restarted.registerAs(QStringLiteral("HENRY-PHONE")).isEmpty());
        QVERIFY(!restarted.lastRegistrationBound());
        QVERIFY(service->queueMessage(henry.uid, QStringLiteral("登出之后")));
        QTest::qWait(100);
        // Still the one push from before, so the second notice did not go to the socket, and the
        // poll finds it.
        QCOMPARE(restarted.ofType(QStringLiteral("push")).size(), 1);
        QCOMPARE(poll(henry), QStringLiteral("登出之后"));
    }

    // Every row has its own number, because the accounts of earlier rows still exist on the shared
    // service.
    void onlyALiveSessionBinds_data()
    {
        QTest::addColumn<QString>("usertoken");
        QTest::addColumn<QString>("number");
        QTest::newRow("unknown token") << QString(64, QLatin1Char('f')) << QStringLiteral("13400000011");
        QTest::newRow("malformed") << QStringLiteral("' OR 1=1 --") << QStringLiteral("13400000012");
        QTest::newRow("empty") << QStringLiteral("") << QStringLiteral("13400000013");
    }
    void onlyALiveSessionBinds()
    {
        QFETCH(QString, usertoken);
        QFETCH(QString, number);
        const auto ivy = service->registerUser(number);
        QVERIFY(ivy.isValid());
        Device phone(pushUrl());
        // A usertoken that matches no session does not block the registration: the device gets its
        // token but is told that it is not bound, and can still be bound by a later login.
        QVERIFY(!phone.registerAs(QStringLiteral("IVY-PHONE"), usertoken).isEmpty());
        QVERIFY(!phone.lastRegistrationBound());
        QVERIFY(service->queueMessage(ivy.uid, QStringLiteral("没有推送")));
        QTest::qWait(100);
        QVERIFY(phone.ofType(QStringLiteral("push")).isEmpty());
        QCOMPARE(poll(ivy), QStringLiteral("没有推送"));
    }

    void registrationsPerConnectionAreBounded()
    {
        Device phone(pushUrl());
        QVERIFY(QTest::qWaitFor([&] { return phone.open; }, 10000));
        // Sends 40 frames without waiting for answers, past the bound of 32 for one connection.
        for (int i = 0; i < 40; ++i)
            phone.socket.sendTextMessage(QStringLiteral(R"({"type":"register","device":"BUSY"})"));
        QVERIFY(QTest::qWaitFor([&] { return phone.closed; }, 10000));
        // The count is taken after the close, when no more answers can come: 32 registrations are
        // answered, then the service ends the connection instead of answering the others.
        QCOMPARE(phone.ofType(QStringLiteral("token")).size(), 32);
    }

    void otherPathsAreNotAChannel()
    {
        Device stray(QStringLiteral("ws://127.0.0.1:%1/Api/user_login").arg(service->port()));
        // The socket must end up disconnected. Whether it opened briefly before that is left open.
        QVERIFY(QTest::qWaitFor([&] { return stray.closed; }, 10000));
    }

    void queuedNoticeIsPushedAndPolledOnce()
    {
        const auto alice = service->registerUser(QStringLiteral("13400000001"));
        const auto bob = service->registerUser(QStringLiteral("13400000002"));
        Device alicePhone(pushUrl());
        Device bobPhone(pushUrl());
        const QString aliceToken = alicePhone.registerAs(QStringLiteral("ALICE-PHONE"));
        const QString bobToken = bobPhone.registerAs(QStringLiteral("BOB-PHONE"));
        // Alice's client sends the grouped form, Bob's plain hex; both bind.
        QVERIFY(loginWithToken(alice.username, grouped(aliceToken)).isValid());
        QVERIFY(loginWithToken(bob.username, bobToken).isValid());

        // Shows that registration and login left no notice waiting, so the polls below see only
        // what this test queues.
        QCOMPARE(poll(alice), QString());
        QVERIFY(service->queueMessage(alice.uid, QStringLiteral("您有新的约会邀请")));
        QVERIFY(QTest::qWaitFor([&] { return !alicePhone.ofType(QStringLiteral("push")).isEmpty(); }, 10000));
        const QJsonObject payload
            = alicePhone.ofType(QStringLiteral("push")).first().value(QStringLiteral("payload")).toObject();
        QCOMPARE(payload.value(QStringLiteral("user_msg")).toString(), QStringLiteral("您有新的约会邀请"));
        // The aps dictionary has the shape of an Apple push payload. Its alert repeats the text in
        // user_msg, so a client can read either.
        const QJsonObject aps = payload.value(QStringLiteral("aps")).toObject();
        QCOMPARE(aps.value(QStringLiteral("alert")).toString(), QStringLiteral("您有新的约会邀请"));
        QCOMPARE(aps.value(QStringLiteral("sound")).toString(), QStringLiteral("default"));

        // Pushed to a live channel, it is handed out: the poll does not show it again.
        QCOMPARE(poll(alice), QString());
        QCOMPARE(poll(bob), QString());
        QTest::qWait(50); // a stray push to Bob would have arrived by now
        QVERIFY(bobPhone.ofType(QStringLiteral("push")).isEmpty());
        QCOMPARE(alicePhone.ofType(QStringLiteral("push")).size(), 1);

        // Pushes go out in order; with the channel gone notices queue for the poll in order.
        QVERIFY(service->queueMessage(bob.uid, QStringLiteral("一")));
        QVERIFY(service->queueMessage(bob.uid, QStringLiteral("二")));
        QVERIFY(QTest::qWaitFor([&] { return bobPhone.ofType(QStringLiteral("push")).size() == 2; }, 10000));
        // The list is in order of arrival, so this checks the order and not just the number.
        QCOMPARE(bobPhone.pushedMessages(), (QStringList { QStringLiteral("一"), QStringLiteral("二") }));
        QCOMPARE(poll(bob), QString());
        bobPhone.socket.close();
        QVERIFY(QTest::qWaitFor([&] { return bobPhone.closed; }, 10000));
        // Without this pause the service might still take the channel for live and push the next
        // notice into it, and the poll would then miss it.
        QTest::qWait(50);
        QVERIFY(service->queueMessage(bob.uid, QStringLiteral("三")));
        QVERIFY(service->queueMessage(bob.uid, QStringLiteral("四")));
        // Each poll hands out one notice, the oldest first, and the third poll finds the queue
        // empty.
        QCOMPARE(poll(bob), QStringLiteral("三"));
        QCOMPARE(poll(bob), QStringLiteral("四"));
        QCOMPARE(poll(bob), QString());

        // Polling as someone else is refused.
        const QJsonObject foreign
            = service->post(QStringLiteral("api/message_push"), { { QStringLiteral("uid"), alice.uid } }, bob.token);
        // Bob's session is valid but does not belong to the uid named, which gives 11.
        QCOMPARE(foreign.value(QStringLiteral("status")).toInt(), 11);
        // A notice for a uid that nobody has is turned down when it is queued.
        QVERIFY(!service->queueMessage(QStringLiteral("999999"), QStringLiteral("nobody")));
    }

    void pushSwitchStopsPushesButNotPolls()
    {
        const auto carol = service->registerUser(QStringLiteral("13400000003"));
        Device phone(pushUrl());
        QVERIFY(loginWithToken(carol.username, phone.registerAs(QStringLiteral("CAROL-PHONE"))).isValid());

        // Changes the switch in the user's own session and returns the whole reply, since both the
        // status and the echoed is_push are checked.
        const auto setPush = [&](const QString &value) {
            return service->post(QStringLiteral("api/set_push_msg"),
                { { QStringLiteral("uid"), carol.uid }, { QStringLiteral("is_push"), value } }, carol.token);
        };
        const QJsonObject off = setPush(QStringLiteral("0"));
        QCOMPARE(off.value(QStringLiteral("status")).toInt(), 0);
        QCOMPARE(off.value(QStringLiteral("is_push")).toInt(), 0);

        QVERIFY(service->queueMessage(carol.uid, QStringLiteral("静音消息")));
        // The channel is still bound, yet the notice waits for the poll. Having been polled it is
        // handed out, so switching pushes on again does not send it late: the count below is
        // exactly 1.
        QCOMPARE(poll(carol), QStringLiteral("静音消息"));
        QVERIFY(phone.ofType(QStringLiteral("push")).isEmpty());

        const QJsonObject on = setPush(QStringLiteral("1"));
        QCOMPARE(on.value(QStringLiteral("is_push")).toInt(), 1);
        QVERIFY(service->queueMessage(carol.uid, QStringLiteral("响铃消息")));
        QVERIFY(QTest::qWaitFor([&] { return phone.ofType(QStringLiteral("push")).size() == 1; }, 10000));
        // Only a recognisable on or off is accepted; other text is a bad parameter, status 2.
        QCOMPARE(setPush(QStringLiteral("maybe")).value(QStringLiteral("status")).toInt(), 2);
    }

    void passwordResetUnbindsPushes()
    {
        const auto dave = service->registerUser(QStringLiteral("13400000004"));
        Device phone(pushUrl());
        QVERIFY(loginWithToken(dave.username, phone.registerAs(QStringLiteral("DAVE-PHONE"))).isValid());
        // Expects the refusal first. Codes are spaced by a minute and sign-up has just used one,
        // so the clock is moved by 61 seconds before asking again.
        QVERIFY(service->post(QStringLiteral("Api/user_sms"), { { QStringLiteral("username"), dave.username } })
                    .value(QStringLiteral("status"))
                    .toInt()
            == 4); // a code was sent at sign-up less than a minute ago
        QVERIFY(service->shiftClock(61));
        service->post(QStringLiteral("Api/user_sms"), { { QStringLiteral("username"), dave.username } });
        QCOMPARE(service
                     ->post(QStringLiteral("Api/user_pwd"),
                         { { QStringLiteral("username"), dave.username },
                             { QStringLiteral("newpass"), QStringLiteral("another1") },
                             { QStringLiteral("sms_code"), service->smsCode(dave.username) } })
                     .value(QStringLiteral("status"))
                     .toInt(),
            0);
        // The socket is still open and the phone still holds its token, so only the reset can have
        // ended the binding. Otherwise whoever holds the old device would go on reading the
        // account's notices.
        QVERIFY(service->queueMessage(dave.uid, QStringLiteral("after reset")));
        QTest::qWait(50);
        QVERIFY(phone.ofType(QStringLiteral("push")).isEmpty());
    }

    // A chat message or an appointment's new state rides beside its notice as "event", for
    // the open screens of the other party; with notifications off the event goes alone.
    void appointmentAndChatEventsGoToTheOtherParty()
    {
        const auto harry = service->registerUser(QStringLiteral("13400000021"));
        const auto ivy = service->registerUser(QStringLiteral("13400000022"));
        // Sets up the invitation: a price of 10 on the invited side and 100 coins on the asking
        // side, enough for the 10 coins offered below.
        QVERIFY(service->setPrice(harry.uid, QStringLiteral("10")));
        QVERIFY(service->creditCoins(ivy.uid, 100));
        Device harrysPhone(pushUrl());
        Device ivysPhone(pushUrl());
        const auto h = loginWithToken(harry.username, harrysPhone.registerAs(QStringLiteral("HARRY-PHONE")));
        const auto i = loginWithToken(ivy.username, ivysPhone.registerAs(QStringLiteral("IVY-PHONE")));
        QVERIFY(h.isValid() && i.isValid());
        // Valid only once a push has arrived, so each use follows a wait for the number of pushes.
        const auto lastPayload = [](const Device &d) {
            return d.ofType(QStringLiteral("push")).last().value(QStringLiteral("payload")).toObject();
        };

        // Tomorrow by the calendar of Shanghai, eight hours ahead of UTC. At 17:00 UTC it is
        // already 01:00 of the next day there, so a UTC date plus one would name the current day
        // in Shanghai.
        const QString day = QDateTime::currentDateTimeUtc()
                                .toTimeZone(QTimeZone(QByteArrayLiteral("Asia/Shanghai")))
                                .date()
                                .addDays(1)
                                .toString(QStringLiteral("yyyy-MM-dd"));
        const QJsonObject asked = service->post(QStringLiteral("Api/dating_event_ask"),
            { { QStringLiteral("uid_ask"), i.uid }, { QStringLiteral("uid_recv"), h.uid },
                { QStringLiteral("begindate"), day }, { QStringLiteral("enddate"), day },
                { QStringLiteral("coins"), QStringLiteral("10") },
                { QStringLiteral("address"), QStringLiteral("外滩") } },
            i.token);
        QCOMPARE(asked.value(QStringLiteral("status")).toInt(-1), 0);
        const QString eid = asked.value(QStringLiteral("data")).toObject().value(QStringLiteral("id")).toString();
        QVERIFY(QTest::qWaitFor([&] { return harrysPhone.ofType(QStringLiteral("push")).size() == 1; }, 10000));
        QJsonObject payload = lastPayload(harrysPhone);
        // Only the end of the text is compared, because the part before it depends on the person
        // asking. State "0" is an invitation not yet answered.
        QVERIFY(payload.value(QStringLiteral("user_msg"))
                    .toString()
                    .endsWith(QStringLiteral("向您发起了约会邀请，请及时处理")));
        QCOMPARE(payload.value(QStringLiteral("event")).toObject().value(QStringLiteral("kind")).toString(),
            QStringLiteral("appointment"));
        QCOMPARE(payload.value(QStringLiteral("event")).toObject().value(QStringLiteral("eid")).toString(), eid);
        QCOMPARE(payload.value(QStringLiteral("event")).toObject().value(QStringLiteral("state")).toString(),
            QStringLiteral("0"));

        // Harry accepts: Ivy hears the new state; Harry, who acted, hears nothing.
        QCOMPARE(service
                     ->post(QStringLiteral("api/dating_agree"),
                         { { QStringLiteral("eid"), eid }, { QStringLiteral("uid"), h.uid },
                             { QStringLiteral("uid_recv"), i.uid } },
                         h.token)
                     .value(QStringLiteral("status"))
                     .toInt(-1),
            0);
        // Harry's phone is not checked here, but a push to him for his own answer would make the
        // later wait for his second push end early, and the payload compared there would not be
        // the chat.
        QVERIFY(QTest::qWaitFor([&] { return ivysPhone.ofType(QStringLiteral("push")).size() == 1; }, 10000));
        payload = lastPayload(ivysPhone);
        QCOMPARE(payload.value(QStringLiteral("event")).toObject().value(QStringLiteral("state")).toString(),
            QStringLiteral("1"));
        QVERIFY(payload.contains(QStringLiteral("aps")));

        // The token is Ivy's and the message arrives on Harry's phone, though the request has Ivy
        // in uid_to and Harry in uid_from. Who is writing therefore follows from the session, and
        // swapping the two fields here would change what is tested.
        const auto chat = [&](const QString &text) {
            return service
                ->post(QStringLiteral("Api/chat"),
                    { { QStringLiteral("eid"), eid }, { QStringLiteral("uid_to"), i.uid },
                        { QStringLiteral("uid_from"), h.uid }, { QStringLiteral("message"), text } },
                    i.token)
                .value(QStringLiteral("status"))
                .toInt(-1);
        };
        QCOMPARE(chat(QStringLiteral("你好")), 0);
        QVERIFY(QTest::qWaitFor([&] { return harrysPhone.ofType(QStringLiteral("push")).size() == 2; }, 10000));
        payload = lastPayload(harrysPhone);
        // Compared as a whole object, so an additional field in the event would fail too. The
        // state is that of the accepted appointment, "1".
        const QJsonObject chatEvent { { QStringLiteral("kind"), QStringLiteral("chat") },
            { QStringLiteral("eid"), eid }, { QStringLiteral("state"), QStringLiteral("1") } };
        QCOMPARE(payload.value(QStringLiteral("event")).toObject(), chatEvent);
        QVERIFY(payload.value(QStringLiteral("user_msg")).toString().endsWith(QStringLiteral("给您发来消息：你好")));

        // Notifications off: no alert text, but the open chat still hears of the message.
        QCOMPARE(
            service
                ->post(QStringLiteral("api/set_push_msg"),
                    { { QStringLiteral("uid"), h.uid }, { QStringLiteral("is_push"), QStringLiteral("0") } }, h.token)
                .value(QStringLiteral("status"))
                .toInt(-1),
            0);
        // Sent with Harry's notifications off and his channel still bound, so a third push is
        // expected all the same.
        QCOMPARE(chat(QStringLiteral("静音")), 0);
        QVERIFY(QTest::qWaitFor([&] { return harrysPhone.ofType(QStringLiteral("push")).size() == 3; }, 10000));
        payload = lastPayload(harrysPhone);
        // The whole payload must be the event: neither aps nor user_msg may appear beside it, or
        // the phone would show an alert its user has switched off.
        QCOMPARE(payload, (QJsonObject { { QStringLiteral("event"), chatEvent } }));
    }
};

// Supplies the application object whose event loop the sockets and the waits depend on. As the
// Q_OBJECT class lives in this source file, its .moc has to be included at the end.
QTEST_MAIN(tst_ServicePush)
#include "tst_ServicePush.moc"
