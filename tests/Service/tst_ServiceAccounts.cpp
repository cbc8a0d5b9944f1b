/*
 * Runs the account calls against a real service process and judges them by the status and info of
 * the JSON reply, and in places by the database rows and file modes behind it. Tests share one
 * service and keep apart by taking fresh phone numbers. Time limits are crossed by moving the
 * service's clock forward instead of waiting. Where a test needs other settings, a jump of a month
 * or a restart, it starts a service of its own. The usual path is to request an SMS code, read it
 * through the fixture, sign up with it and then use the token.
 */
#include "ServiceFixture.h"

#include <QCryptographicHash>
#include <QFile>
#include <QPasswordDigestor>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <sys/stat.h>

// Accounts over real HTTP: sign-up with SMS codes, login, password reset, and the rules
// that keep them safe.
class tst_ServiceAccounts : public QObject {
    Q_OBJECT
private:
    // Lives from initTestCase to cleanupTestCase. Its clock is moved on by several tests, so a
    // test should not count on the time an earlier one left.
    ZVServiceFixture *service = nullptr;
    // The real hashing setting is 100000; the races below need hashing that takes a while.
    static constexpr int RaceRounds = 300000;
    int nextNumber = 1;

    // "139" and the counter padded to eight digits, so 1 gives 13900000001, an 11-digit number.
    // Tests with a service of their own write such numbers out; they do not clash, because those
    // services have their own accounts.
    QString freshNumber() { return QStringLiteral("139%1").arg(nextNumber++, 8, 10, QLatin1Char('0')); }

    // A reply without a status gives -1, so a failed or empty reply cannot pass for 0, which means
    // success.
    static int status(const QJsonObject &reply) { return reply.value(QStringLiteral("status")).toInt(-1); }
    static QString info(const QJsonObject &reply) { return reply.value(QStringLiteral("info")).toString(); }
    // Gives an empty object when there is no data, so lookups chained onto it yield empty values.
    static QJsonObject data(const QJsonObject &reply) { return reply.value(QStringLiteral("data")).toObject(); }

    QJsonObject check(const QString &number)
    {
        return service->post(QStringLiteral("Api/user_check"), { { QStringLiteral("username"), number } });
    }
    // The reply does not hand over the code; tests fetch it with service->smsCode(number). A
    // second request for the same number within a minute is refused, hence the clock shifts of 61
    // seconds before some calls.
    QJsonObject sms(const QString &number)
    {
        return service->post(QStringLiteral("Api/user_sms"), { { QStringLiteral("username"), number } });
    }
    // The defaults make a valid sign-up, so a test names only what it wants to vary. The token is
    // sent empty, as there is no session yet.
    QJsonObject userNew(const QString &number, const QString &code,
        const QString &password = QStringLiteral("secret123"), const QString &sex = QStringLiteral("0"))
    {
        return service->post(QStringLiteral("Api/user_new"),
            { { QStringLiteral("username"), number }, { QStringLiteral("sex"), sex },
                { QStringLiteral("password"), password }, { QStringLiteral("sms_code"), code },
                { QStringLiteral("token"), QString() } });
    }
    QJsonObject login(const QString &number, const QString &password)
    {
        return service->post(QStringLiteral("Api/user_login"),
            { { QStringLiteral("username"), number }, { QStringLiteral("password"), password },
                { QStringLiteral("token"), QString() } });
    }
    // Needs no session: the SMS code stands for the owner. The password goes under "newpass" here,
    // not "password".
    QJsonObject resetPassword(const QString &number, const QString &code, const QString &password)
    {
        return service->post(QStringLiteral("Api/user_pwd"),
            { { QStringLiteral("username"), number }, { QStringLiteral("newpass"), password },
                { QStringLiteral("sms_code"), code } });
    }
    // Replaces the stored hash of `uid` with one of `password` at `rounds`, as an account made
    // under another hashing setting has it.
    static bool storeHash(const ZVServiceFixture &at, const QString &uid, const QString &password, int rounds)
    {
        // 16 bytes of salt and a 32-byte key, the sizes storesOnlyHashes finds in rows the service
        // wrote itself.
        const QByteArray salt = QByteArrayLiteral("0123456789abcdef");
        const QByteArray key
            = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, rounds, 32);
        bool ok = false;
        {
            // The inner block ends the life of the query and the handle before removeDatabase,
            // which Qt requires; a connection still in use would draw a warning and leave its
            // queries without a database.
            QSqlDatabase db = at.openDatabase(QStringLiteral("rehash"));
            if (db.isOpen()) {
                QSqlQuery q(db);
                ok = q.prepare(QStringLiteral("UPDATE users SET password_hash = ?, password_salt = ?, "
                                              "password_iterations = ? WHERE id = ?"));
                q.addBindValue(key);
                q.addBindValue(salt);
                q.addBindValue(rounds);
                q.addBindValue(uid.toLongLong());
                // An UPDATE that matches no row still succeeds in SQL, so the row count is what
                // catches a wrong uid.
                ok = ok && q.exec() && q.numRowsAffected() == 1;
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("rehash"));
        return ok;
    }
    // The same fields as login(), but as data, so that postTogether can send many side by side.
    // afterMs holds one call back, which sets the order in which the service reads them.
    static ZVServiceFixture::Call loginCall(const QString &number, const QString &password, int afterMs = 0)
    {
        return { QStringLiteral("Api/user_login"),
            { { QStringLiteral("username"), number }, { QStringLiteral("password"), password },
                { QStringLiteral("token"), QString() } },
            {}, afterMs };
    }
    // A code that is certainly not the one sent.
    static QString wrongCode(const QString &code) { return code == QLatin1String("000000") ? "111111" : "000000"; }

private Q_SLOTS:
    void initTestCase()
    {
        service = new ZVServiceFixture;
        QVERIFY(service->isRunning());
    }
    void cleanupTestCase()
    {
        QVERIFY(service->stop()); // SIGTERM ends it cleanly
        delete service;
    }

    void registersAndLogsIn()
    {
        const QString number = freshNumber();
        // For this call 0 means the number is free, and 1, as further down, that it is taken.
        QCOMPARE(status(check(number)), 0);
        QCOMPARE(status(sms(number)), 0);
        const QString code = service->smsCode(number);
        QCOMPARE(code.size(), 6);
        // The service writes the code to its error output; this pins the wording of that line.
        QVERIFY(service->errorOutput().contains(QStringLiteral("sms code for %1: %2").arg(number, code).toUtf8()));

        const QJsonObject created = userNew(number, code);
        QCOMPARE(status(created), 0);
        const QJsonObject user = data(created);
        QVERIFY(!user.value(QStringLiteral("uid")).toString().isEmpty());
        QCOMPARE(user.value(QStringLiteral("usertoken")).toString().size(), 64);
        QCOMPARE(user.value(QStringLiteral("username")).toString(), number);
        QCOMPARE(user.value(QStringLiteral("sex")).toString(), QStringLiteral("0"));
        // Looks for key names in the user object, covering both the stored columns and the fields
        // a client sends.
        for (const char *secret : { "password", "auth_salt", "salt", "sms_code", "password_hash" })
            QVERIFY2(!user.contains(QLatin1String(secret)), secret);

        const QJsonObject registered = check(number);
        QCOMPARE(status(registered), 1);
        QCOMPARE(info(registered), QStringLiteral("该手机号已注册"));

        const QJsonObject again = login(number, QStringLiteral("secret123"));
        QCOMPARE(status(again), 0);
        QCOMPARE(data(again).value(QStringLiteral("uid")), user.value(QStringLiteral("uid")));
        QCOMPARE(data(again).value(QStringLiteral("username")).toString(), number);
        // A login opens a session of its own with a new token instead of handing out the one from
        // sign-up.
        QVERIFY(data(again).value(QStringLiteral("usertoken")).toString()
            != user.value(QStringLiteral("usertoken")).toString());
        QVERIFY(data(again).value(QStringLiteral("lastlogin_time")).toDouble() > 0);
    }

    void refusesDuplicateNumber()
    {
        const auto first = service->registerUser(freshNumber());
        QVERIFY(first.isValid());
        // No new code was requested, yet the reply speaks of the number: a taken number is
        // reported ahead of any trouble with the code.
        const QJsonObject second = userNew(first.username, QStringLiteral("123456"));
        QCOMPARE(status(second), 1);
        QCOMPARE(info(second), QStringLiteral("该手机号已注册"));
    }

    void checksSmsCodes()
    {
        // Wrong, then right: the wrong try does not spoil the code.
        const QString number = freshNumber();
        QCOMPARE(status(sms(number)), 0);
        const QString code = service->smsCode(number);
        const QJsonObject wrong = userNew(number, wrongCode(code));
        QCOMPARE(status(wrong), 1);
        QCOMPARE(info(wrong), QStringLiteral("验证码错误"));
        // 0 again: the failed sign-up has not taken the number.
        QCOMPARE(status(check(number)), 0);
        QCOMPARE(status(userNew(number, code)), 0);

        // Without a code requested first.
        QCOMPARE(info(userNew(freshNumber(), QStringLiteral("123456"))), QStringLiteral("请先获取验证码"));
    }

    void smsCodeExpiresAfterTenMinutes()
    {
        const QString number = freshNumber();
        QCOMPARE(status(sms(number)), 0);
        const QString code = service->smsCode(number);
        // 601 seconds, one past the ten minutes a code lives.
        QVERIFY(service->shiftClock(10 * 60 + 1));
        const QJsonObject late = userNew(number, code);
        QCOMPARE(status(late), 1);
        QCOMPARE(info(late), QStringLiteral("验证码已过期，请重新获取"));
        QCOMPARE(status(check(number)), 0);
    }

    void smsCodeIsSingleUse()
    {
        const auto account = service->registerUser(freshNumber());
        QVERIFY(account.isValid());
        // Signing up has just used this number's one SMS per minute, so the clock must pass that
        // minute before another is requested.
        QVERIFY(service->shiftClock(61));
        QCOMPARE(status(sms(account.username)), 0);
        const QString code = service->smsCode(account.username);
        QCOMPARE(status(resetPassword(account.username, code, QStringLiteral("newsecret1"))), 0);
        // The same code with a different password, so that the login below can tell which of the
        // two resets took effect.
        const QJsonObject reused = resetPassword(account.username, code, QStringLiteral("newsecret2"));
        QCOMPARE(status(reused), 1);
        QCOMPARE(info(reused), QStringLiteral("验证码已使用，请重新获取"));
        QCOMPARE(status(login(account.username, QStringLiteral("newsecret1"))), 0);
    }

    void smsCodeDiesAfterFiveWrongTries()
    {
        const QString number = freshNumber();
        QCOMPARE(status(sms(number)), 0);
        const QString code = service->smsCode(number);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(info(userNew(number, wrongCode(code))), QStringLiteral("验证码错误"));
        // The sixth try carries the right code and is still refused. The fifth wrong one was
        // answered as a plain wrong code, so the limit shows only from the next try on.
        const QJsonObject sixth = userNew(number, code);
        QCOMPARE(status(sixth), 1);
        QCOMPARE(info(sixth), QStringLiteral("验证码错误次数过多，请重新获取"));
    }

    void oneSmsPerMinute()
    {
        const QString number = freshNumber();
        QCOMPARE(status(sms(number)), 0);
        const QString first = service->smsCode(number);
        const QJsonObject tooSoon = sms(number);
        // 4 is the answer to asking too often; the login throttle uses it as well.
        QCOMPARE(status(tooSoon), 4);
        QVERIFY(info(tooSoon).contains(QStringLiteral("频繁")));
        // The refused request must leave the first code in force, or a user who taps twice would
        // hold a code that no longer works.
        QCOMPARE(service->smsCode(number), first);
        // Exactly 60 seconds is enough; the limit does not include the full minute.
        QVERIFY(service->shiftClock(60));
        QCOMPARE(status(sms(number)), 0);
        // The new code replaces the old one.
        const QString second = service->smsCode(number);
        // Two six-digit codes can turn out equal by chance, and then the first one would rightly
        // be accepted.
        if (second != first)
            QCOMPARE(info(userNew(number, first)), QStringLiteral("验证码错误"));
        QCOMPARE(status(userNew(number, second)), 0);
    }

    void validatesInput_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("sex");
        QTest::addColumn<QString>("expectedInfo");
        // Starts with 137 while freshNumber gives 139, so nobody has registered it. The "unknown
        // number" rows depend on that, and the sign-up rows are not stopped by a taken number.
        const QString ok = QStringLiteral("13700000009");
        QTest::newRow("check: short number") << "Api/user_check"
                                             << "1234567"
                                             << ""
                                             << ""
                                             << "请输入正确的手机号";
        // Eleven characters, so the length is right and the letter alone must get it refused.
        QTest::newRow("check: letters") << "Api/user_check"
                                        << "1380000000a"
                                        << ""
                                        << ""
                                        << "请输入正确的手机号";
        QTest::newRow("sms: empty number") << "Api/user_sms"
                                           << ""
                                           << ""
                                           << ""
                                           << "请输入正确的手机号";
        QTest::newRow("new: no sex") << "Api/user_new" << ok << "secret123"
                                     << ""
                                     << "请选择性别";
        QTest::newRow("new: sex 2") << "Api/user_new" << ok << "secret123"
                                    << "2"
                                    << "请选择性别";
        // Five characters, one short of the minimum of 6. The next row has 65, one over the
        // maximum of 64.
        QTest::newRow("new: short password") << "Api/user_new" << ok << "12345"
                                             << "1"
                                             << "请输入6位以上密码";
        QTest::newRow("new: long password") << "Api/user_new" << ok << QString(65, QLatin1Char('x')) << "1"
                                            << "密码不能超过64位";
        QTest::newRow("login: unknown number") << "Api/user_login" << ok << "secret123"
                                               << ""
                                               << "该手机号未注册";
        QTest::newRow("pwd: unknown number") << "Api/user_pwd" << ok << "secret123"
                                             << ""
                                             << "该手机号未注册";
    }
    void validatesInput()
    {
        QFETCH(QString, path);
        QFETCH(QString, number);
        QFETCH(QString, password);
        QFETCH(QString, sex);
        QFETCH(QString, expectedInfo);
        // Sends one set of fields to whichever path the row names, with the password under both of
        // its names. No code was requested for this number, yet the sign-up rows expect messages
        // about sex and password, so those checks must come before the one on the code.
        const QJsonObject reply = service->post(path,
            { { QStringLiteral("username"), number }, { QStringLiteral("password"), password },
                { QStringLiteral("newpass"), password }, { QStringLiteral("sex"), sex },
                { QStringLiteral("sms_code"), QStringLiteral("123456") } });
        QVERIFY(status(reply) != 0);
        QCOMPARE(info(reply), expectedInfo);
    }

    void secretsAreRefusedInTheQuery()
    {
        const auto account = service->registerUser(freshNumber());
        // The number and password are right, so the refusal can only be due to where they were
        // sent: a query string tends to end up in logs.
        const auto reply = service->request("POST",
            QStringLiteral("Api/user_login?username=%1&password=secret123").arg(account.username),
            "token=", "application/x-www-form-urlencoded");
        QCOMPARE(reply.status(), 2);
        QVERIFY(!reply.json.value(QStringLiteral("data")).toObject().contains(QStringLiteral("usertoken")));
    }

    void throttlesWrongPasswords()
    {
        const auto account = service->registerUser(freshNumber());
        QVERIFY(account.isValid());
        for (int i = 0; i < 5; ++i) {
            const QJsonObject wrong = login(account.username, QStringLiteral("wrongpass"));
            QCOMPARE(status(wrong), 1);
            QCOMPARE(info(wrong), QStringLiteral("密码错误"));
        }
        // Now even the right password is turned away for a while.
        const QJsonObject blocked = login(account.username, QStringLiteral("secret123"));
        QCOMPARE(status(blocked), 4);
        QCOMPARE(info(blocked), QStringLiteral("密码错误次数过多，请15分钟后再试"));
        // 900 seconds, the full quarter of an hour, is enough to lift the block.
        QVERIFY(service->shiftClock(15 * 60));
        QCOMPARE(status(login(account.username, QStringLiteral("secret123"))), 0);
        // A success clears the count.
        for (int i = 0; i < 4; ++i)
            login(account.username, QStringLiteral("wrongpass"));
        QCOMPARE(status(login(account.username, QStringLiteral("secret123"))), 0);
        QCOMPARE(info(login(account.username, QStringLiteral("wrongpass"))), QStringLiteral("密码错误"));
        // This login proves the reset. Four failures, a success and one more failure would make 4
        // + 1 = 5 if the success had not cleared the count, and this one would be blocked with
        // status 4.
        QCOMPARE(status(login(account.username, QStringLiteral("secret123"))), 0);
    }

    void parallelLoginsCountOnlyFailures()
    {
        const auto account = service->registerUser(freshNumber());
        QVERIFY(account.isValid());
        // A few milliseconds of hashing each, so that the logins overlap.
        QVERIFY(storeHash(*service, account.uid, QStringLiteral("secret123"), 20000));
        // Twenty good logins in flight at once, four times the limit of five. Were an unfinished
        // try counted as a failure, some of them would come back blocked.
        QList<ZVServiceFixture::Call> right(20, loginCall(account.username, QStringLiteral("secret123")));
        for (const auto &reply : service->postTogether(right)) {
            QCOMPARE(reply.status(), 0);
            QCOMPARE(reply.json.value(QStringLiteral("info")).toString(), QStringLiteral("登录成功"));
        }
        // Guesses side by side get no more than the five tries either.
        QVERIFY(storeHash(*service, account.uid, QStringLiteral("secret123"), 20000));
        QList<ZVServiceFixture::Call> wrong(20, loginCall(account.username, QStringLiteral("wrongpass")));
        int refused = 0, blocked = 0;
        for (const auto &reply : service->postTogether(wrong)) {
            // Adds 1 where the comparison holds, as a bool converts to 0 or 1.
            refused += reply.json.value(QStringLiteral("info")).toString() == QStringLiteral("密码错误");
            blocked += reply.status() == 4;
        }
        // 5 + 15 = 20, so no guess slips past both counts. If the limit were read before hashing
        // and counted only afterwards, more than five overlapping guesses could get through.
        QCOMPARE(refused, 5);
        QCOMPARE(blocked, 15);
        // The block reached by the parallel guesses holds for the right password too.
        QCOMPARE(status(login(account.username, QStringLiteral("secret123"))), 4);
    }

    // A login with the old password whose hashing overlaps a reset: it must not open a
    // session, nor write the old password back when it raises the hash's rounds.
    void resetLocksOutTheOldPassword_data()
    {
        QTest::addColumn<int>("storedRounds");
        QTest::newRow("old hash slower than the reset") << 4 * RaceRounds;
        // The login hashes twice (0.9 and 1 times the reset's one hash), so on a busy machine
        // too the reset, sent 20 ms after it, is done before the login writes anything.
        QTest::newRow("old hash with fewer rounds, raised at login") << RaceRounds * 9 / 10;
    }
    // The login has 1,200,000 rounds to work through in the first row and 270,000 + 300,000 in the
    // second, against 300,000 for the reset. That margin is what makes the reset finish in the
    // middle of the login.
    void resetLocksOutTheOldPassword()
    {
        QFETCH(int, storedRounds);
        // The service process inherits the environment as it stands at its start. The variable is
        // set just around the constructor, so services started later keep the usual test setting.
        qputenv("ZELVO_SERVICE_PBKDF2_ITERATIONS", QByteArray::number(RaceRounds));
        ZVServiceFixture own;
        qunsetenv("ZELVO_SERVICE_PBKDF2_ITERATIONS");
        QVERIFY(own.isRunning());
        const auto account = own.registerUser(QStringLiteral("13900000002"), QStringLiteral("oldsecret"));
        QVERIFY(account.isValid());
        // Signing up stored a hash at 300,000 rounds; this swaps in one of the same password with
        // the row's own count.
        QVERIFY(storeHash(own, account.uid, QStringLiteral("oldsecret"), storedRounds));
        QVERIFY(own.shiftClock(61));
        QCOMPARE(own.post(QStringLiteral("Api/user_sms"), { { QStringLiteral("username"), account.username } })
                     .value(QStringLiteral("status"))
                     .toInt(),
            0);
        // The code is read here, ahead of the race, so that fetching it does not eat into the 20
        // ms between the two calls.
        const ZVServiceFixture::Call reset { QStringLiteral("Api/user_pwd"),
            { { QStringLiteral("username"), account.username },
                { QStringLiteral("newpass"), QStringLiteral("newsecret") },
                { QStringLiteral("sms_code"), own.smsCode(account.username) } },
            {}, 0 };
        // The login is read first; the reset comes 20 ms later and is done while it still hashes.
        const auto replies = own.postTogether(
            { loginCall(account.username, QStringLiteral("oldsecret")), { reset.path, reset.params, {}, 20 } });
        // Replies stand in the order of the calls, not of their arrival: 0 is the login, 1 the
        // reset.
        QCOMPARE(replies[1].status(), 0);
        // The old password matched the hash the login had read at its start. It has to be refused
        // all the same, which takes a second look at the stored hash before a session is opened.
        QCOMPARE(replies[0].json.value(QStringLiteral("info")).toString(), QStringLiteral("密码错误"));
        // Should the reply carry a token after all, that token must be dead; 10 is the answer for
        // a session that is not valid.
        const QString kept = data(replies[0].json).value(QStringLiteral("usertoken")).toString();
        if (!kept.isEmpty())
            QCOMPARE(own.post(QStringLiteral("Api/user_info"), {}, kept).value(QStringLiteral("status")).toInt(), 10);

        // Asked again once both are done: had the login stored its raised hash over the new one,
        // the old password would work here.
        QCOMPARE(own.post(QStringLiteral("Api/user_login"),
                        { { QStringLiteral("username"), account.username },
                            { QStringLiteral("password"), QStringLiteral("oldsecret") } })
                     .value(QStringLiteral("info"))
                     .toString(),
            QStringLiteral("密码错误"));
        QVERIFY(own.login(account.username, QStringLiteral("newsecret")).isValid());
    }

    void passwordResetReplacesSessions()
    {
        const auto account = service->registerUser(freshNumber());
        const auto second = service->login(account.username);
        QVERIFY(second.isValid());
        // Hides the static info() inside this test, which is why the reply's text is read further
        // down as tst_ServiceAccounts::info.
        const auto info = [&](const QString &token) {
            return service->post(QStringLiteral("Api/user_info"), { { QStringLiteral("uid"), account.uid } }, token);
        };
        QCOMPARE(status(info(account.token)), 0);

        QVERIFY(service->shiftClock(61));
        QCOMPARE(status(sms(account.username)), 0);
        QCOMPARE(
            status(resetPassword(account.username, service->smsCode(account.username), QStringLiteral("fresh123"))), 0);
        // Both sessions end, the one from signing up and the one from the later login, so a reset
        // also shuts out other devices.
        QCOMPARE(status(info(account.token)), 10);
        QCOMPARE(status(info(second.token)), 10);
        QCOMPARE(tst_ServiceAccounts::info(login(account.username, QStringLiteral("secret123"))),
            QStringLiteral("密码错误"));
        const auto fresh = service->login(account.username, QStringLiteral("fresh123"));
        QVERIFY(fresh.isValid());
        QCOMPARE(status(info(fresh.token)), 0);
    }

    // Hashes, numbers and addresses: the data folder and everything in it are the owner's alone,
    // from the start and again for files an older version left readable.
    void keepsItsDataOwnerOnly()
    {
        if (ZVServiceFixture::onPostgres())
            QSKIP("the data folder's database file is SQLite's");
        // The mask drops the file type bits and keeps the nine permission bits. A path that cannot
        // be read gives -1, which equals no mode, so a missing file fails the comparison.
        const auto mode = [](const QString &path) {
            struct stat st { };
            return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
        };
        QTemporaryDir root;
        // A folder that does not exist yet, so the service has to create it and its mode is the
        // service's doing. QTemporaryDir already makes its own folder private, which would prove
        // nothing.
        const QString dir = root.filePath(QStringLiteral("data"));
        const QString file = dir + QStringLiteral("/zelvo.sqlite");
        {
            ZVServiceFixture own(true, { QStringLiteral("--data-dir"), dir });
            QVERIFY(own.isRunning());
            const auto account = own.registerUser(QStringLiteral("13900000003"));
            QVERIFY(own.upload(QStringLiteral("Api/upload_image"), {}, ZVServiceFixture::sampleJpeg(), account.token)
                        .value(QStringLiteral("status"))
                        .toInt()
                == 0);
            QCOMPARE(mode(dir), 0700);
            QCOMPARE(mode(file), 0600);
            // In write-ahead mode SQLite keeps fresh rows in "-wal" before they reach the main
            // file, so the side files need the same mode. They are checked while the service runs,
            // because a clean close removes them.
            QCOMPARE(mode(file + QStringLiteral("-wal")), 0600);
            QCOMPARE(mode(file + QStringLiteral("-shm")), 0600);
            QCOMPARE(mode(dir + QStringLiteral("/images")), 0700);
            const QStringList pictures = QDir(dir + QStringLiteral("/images")).entryList(QDir::Files);
            // Without this the loop below would pass on an empty folder.
            QVERIFY(!pictures.isEmpty());
            for (const QString &name : pictures)
                QCOMPARE(mode(dir + QStringLiteral("/images/") + name), 0600);
            QVERIFY(own.stop());
        }
        for (const char *suffix : { "-wal", "-shm" }) {
            // Puts back the side files that the clean stop may have removed, so there is something
            // to loosen. Append creates a missing file and leaves the content of an existing one
            // alone.
            QFile journal(file + QLatin1String(suffix));
            QVERIFY(journal.open(QIODevice::WriteOnly | QIODevice::Append));
        }
        // From here the folder looks as if it had been made under a common umask: 0755 for
        // directories, 0644 for the database files. The second start has to tighten both.
        for (const QString &path : { dir, dir + QStringLiteral("/images") })
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0755) == 0);
        for (const char *suffix : { "", "-wal", "-shm" })
            QVERIFY(::chmod(QFile::encodeName(file + QLatin1String(suffix)).constData(), 0644) == 0);

        ZVServiceFixture again(true, { QStringLiteral("--data-dir"), dir });
        QVERIFY(again.isRunning());
        QCOMPARE(mode(dir), 0700);
        QCOMPARE(mode(dir + QStringLiteral("/images")), 0700);
        for (const char *suffix : { "", "-wal", "-shm" })
            QCOMPARE(mode(file + QLatin1String(suffix)), 0600);
        // The account from the first run still logs in, so tightening the modes has not cost the
        // data.
        QVERIFY(again.login(QStringLiteral("13900000003")).isValid());
    }

    void sessionsEndAfterThirtyIdleDays()
    {
        // A clock of its own: moving it a month would end every other test's sessions.
        ZVServiceFixture own;
        QVERIFY(own.isRunning());
        const auto account = own.registerUser(QStringLiteral("13900000001"));
        QVERIFY(account.isValid());
        // Asking is itself a use of the session, so a successful check also starts its thirty days
        // anew.
        const auto info = [&] {
            return status(
                own.post(QStringLiteral("Api/user_info"), { { QStringLiteral("uid"), account.uid } }, account.token));
        };
        // Every use counts: two months of a use every 29 days keep it.
        QVERIFY(own.shiftClock(29 * 24 * 3600));
        QCOMPARE(info(), 0);
        // 29 + 29 = 58 days since the login. The session can only be alive because the use in
        // between counted.
        QVERIFY(own.shiftClock(29 * 24 * 3600));
        QCOMPARE(info(), 0);
        // Thirty days and a minute after the last use, just over the limit.
        QVERIFY(own.shiftClock(30 * 24 * 3600 + 60));
        QCOMPARE(info(), 10);
        // The refused call before this one must not have revived the session.
        QCOMPARE(info(), 10);
        QVERIFY(own.login(account.username).isValid());
    }

    void tokenMustBelongToTheNamedUser()
    {
        const auto alice = service->registerUser(freshNumber());
        const auto bob = service->registerUser(freshNumber());
        QVERIFY(alice.isValid() && bob.isValid());

        // Acting as Bob with Alice's token is refused and changes nothing.
        const QJsonObject update = service->post(QStringLiteral("Api/user_update"),
            { { QStringLiteral("uid"), bob.uid }, { QStringLiteral("nickname"), QStringLiteral("hacked") } },
            alice.token);
        // 11 means a valid token that belongs to someone else, while 10 further down means no
        // valid session. The two have to stay apart, as only 10 calls for a new login.
        QCOMPARE(status(update), 11);
        const QJsonObject bobSelf
            = service->post(QStringLiteral("Api/user_info"), { { QStringLiteral("uid"), bob.uid } }, bob.token);
        QCOMPARE(data(bobSelf).value(QStringLiteral("nickname")).toString(), QString());
        // Bob sees his own number here; the same call made with Alice's token leaves it empty.
        QCOMPARE(data(bobSelf).value(QStringLiteral("username")).toString(), bob.username);

        // One set of fields serves the four calls. No picture is sent to the upload paths, so 11
        // also shows that the owner is checked before the content.
        for (const char *path : { "api/message_push", "api/set_push_msg", "Api/upload_image", "Api/photo_upload" }) {
            const QJsonObject reply = service->post(QLatin1String(path),
                { { QStringLiteral("uid"), bob.uid }, { QStringLiteral("is_push"), QStringLiteral("0") },
                    { QStringLiteral("sn"), QStringLiteral("x") } },
                alice.token);
            QVERIFY2(status(reply) == 11, path);
        }

        // Reading Bob's profile as Alice works, but without his number or where he registered from.
        const QJsonObject bobSeen
            = data(service->post(QStringLiteral("Api/user_info"), { { QStringLiteral("uid"), bob.uid } }, alice.token));
        // The uid is there, so the empty fields below were held back and are not merely the sign
        // of a failed reply.
        QCOMPARE(bobSeen.value(QStringLiteral("uid")).toString(), bob.uid);
        QCOMPARE(bobSeen.value(QStringLiteral("username")).toString(), QString());
        QCOMPARE(bobSeen.value(QStringLiteral("reg_ip")).toString(), QString());

        // No token, a made-up one, or one of the right shape that was never issued.
        for (const QString &token : { QString(), QStringLiteral("abc"), QString(64, QLatin1Char('a')) }) {
            const QJsonObject reply
                = service->post(QStringLiteral("Api/user_info"), { { QStringLiteral("uid"), bob.uid } }, token);
            QCOMPARE(status(reply), 10);
            QCOMPARE(info(reply), QStringLiteral("登录已失效，请重新登录"));
        }
    }

    void injectionShapedInputsAreJustText()
    {
        const QString attack = QStringLiteral("' OR 1=1 --");
        // 2 is a refusal because of the form. Had the text become part of the SQL, its OR 1=1
        // would match some row and the answer would be 1, "registered".
        QCOMPARE(status(check(attack)), 2);
        QCOMPARE(status(login(attack, attack)), 2);
        QCOMPARE(status(service->post(QStringLiteral("Api/user_check"),
                     { { QStringLiteral("username"), QStringLiteral("13800000001' OR '1'='1") } })),
            2);

        const auto account = service->registerUser(freshNumber());
        QCOMPARE(status(login(account.username, QStringLiteral("' OR '1'='1"))), 1);
        const QString nickname = QStringLiteral("Robert'); DROP TABLE users; --");
        // Quotes, the LIKE wildcards % and _, a backslash, a semicolon and Chinese text:
        // characters that suffer first when a value is escaped by hand or decoded wrongly.
        const QString signature = QStringLiteral("\"quoted\" 100% _x_ \\ ; 中文");
        QCOMPARE(status(service->post(QStringLiteral("Api/user_update"),
                     { { QStringLiteral("uid"), account.uid }, { QStringLiteral("nickname"), nickname },
                         { QStringLiteral("signature"), signature } },
                     account.token)),
            0);
        const QJsonObject user = data(
            service->post(QStringLiteral("Api/user_info"), { { QStringLiteral("uid"), account.uid } }, account.token));
        QCOMPARE(user.value(QStringLiteral("nickname")).toString(), nickname);
        QCOMPARE(user.value(QStringLiteral("signature")).toString(), signature);
        // The number is still taken, so the users table has survived the nickname.
        QCOMPARE(status(check(account.username)), 1);
        // A lenient conversion would stop at the space and read this as user 1; the whole text has
        // to be a number.
        QCOMPARE(status(service->post(QStringLiteral("Api/user_info"),
                     { { QStringLiteral("uid"), QStringLiteral("1 OR 1=1") } }, account.token)),
            2);
    }

    void updatesTheProfile()
    {
        const auto account = service->registerUser(freshNumber());
        // The registration step sends only some fields; the others keep their values.
        QCOMPARE(status(service->post(QStringLiteral("Api/user_update"),
                     { { QStringLiteral("uid"), account.uid }, { QStringLiteral("username"), account.username },
                         { QStringLiteral("nickname"), QStringLiteral("小红") },
                         { QStringLiteral("age"), QStringLiteral("20") },
                         { QStringLiteral("height"), QStringLiteral("160") },
                         { QStringLiteral("weight"), QStringLiteral("50") } },
                     account.token)),
            0);
        // Names two fields and leaves out the first four, which must come back unchanged below.
        QCOMPARE(status(service->post(QStringLiteral("Api/user_update"),
                     { { QStringLiteral("uid"), account.uid }, { QStringLiteral("city"), QStringLiteral("杭州") },
                         { QStringLiteral("like"), QStringLiteral("旅行,电影") } },
                     account.token)),
            0);
        // Sent without a uid: the service then answers for the user the token belongs to.
        const QJsonObject user = data(service->post(QStringLiteral("Api/user_info"), {}, account.token));
        QCOMPARE(user.value(QStringLiteral("nickname")).toString(), QStringLiteral("小红"));
        QCOMPARE(user.value(QStringLiteral("age")).toString(), QStringLiteral("20"));
        QCOMPARE(user.value(QStringLiteral("height")).toString(), QStringLiteral("160"));
        QCOMPARE(user.value(QStringLiteral("weight")).toString(), QStringLiteral("50"));
        QCOMPARE(user.value(QStringLiteral("city")).toString(), QStringLiteral("杭州"));
        QCOMPARE(user.value(QStringLiteral("like")).toString(), QStringLiteral("旅行,电影"));
        QVERIFY(user.value(QStringLiteral("profile")).isObject());
        QCOMPARE(user.value(QStringLiteral("profile")).toObject().value(QStringLiteral("uid")).toString(), account.uid);
        // create_time counts milliseconds and reg_time is the same moment in whole seconds, as
        // text: 1700000000123 would go with "1700000000".
        const qint64 created = qint64(user.value(QStringLiteral("create_time")).toDouble());
        QCOMPARE(user.value(QStringLiteral("reg_time")).toString(), QString::number(created / 1000));

        // "abc" is no number, whereas "-1" and "301" are numbers out of range. The nickname is 41
        // characters long.
        for (const auto &[field, value] : QList<QPair<QString, QString>> { { "age", "abc" }, { "age", "-1" },
                 { "height", "301" }, { "nickname", QString(41, QLatin1Char('n')) } }) {
            const QJsonObject refused = service->post(QStringLiteral("Api/user_update"),
                { { QStringLiteral("uid"), account.uid }, { field, value } }, account.token);
            QVERIFY2(status(refused) == 2, qPrintable(field + QLatin1Char('=') + value));
        }
        // The refused updates left the stored age alone.
        QCOMPARE(data(service->post(QStringLiteral("Api/user_info"), {}, account.token))
                     .value(QStringLiteral("age"))
                     .toString(),
            QStringLiteral("20"));
    }

    void storesOnlyHashes()
    {
        const QString password = QStringLiteral("plainsecret77");
        const auto account = service->registerUser(freshNumber(), password);
        QVERIFY(account.isValid());
        // Reads the tables directly, since the replies would not show what is stored. The
        // connection has a name of its own and is removed at the end.
        QSqlDatabase db = service->openDatabase(QStringLiteral("peek"));
        QVERIFY(db.isOpen());
        {
            QSqlQuery q(db);
            QVERIFY(q.prepare(
                QStringLiteral("SELECT password_hash, password_salt, password_iterations FROM users WHERE id = ?")));
            q.addBindValue(account.uid.toLongLong());
            QVERIFY(q.exec() && q.next());
            // 32 bytes is the length of a SHA-256 result.
            QCOMPARE(q.value(0).toByteArray().size(), 32);
            QCOMPARE(q.value(1).toByteArray().size(), 16);
            QVERIFY(!q.value(0).toByteArray().contains(password.toUtf8()));
            QCOMPARE(q.value(2).toInt(), 1000); // the fixture's test setting; the default is 100000

            QSqlQuery sessions(db);
            // Takes in the rows that earlier tests left as well; it is this account's token that
            // must not turn up in them.
            QVERIFY(sessions.exec(QStringLiteral("SELECT token_hash, token_lookup FROM sessions")));
            while (sessions.next()) {
                QVERIFY(!sessions.value(0).toByteArray().contains(account.token.toLatin1()));
                // The lookup value must not be the beginning of the token either, as that would
                // give part of it away to whoever reads the table.
                QVERIFY(!account.token.startsWith(sessions.value(1).toString()));
            }
            // A stored SMS code is keyed with the data folder's secret: its plain hash finds nothing.
            q.finish(); // an open read would keep seeing the database as it was
            sessions.finish();
            const QString number = freshNumber();
            QCOMPARE(status(sms(number)), 0);
            const QString code = service->smsCode(number);
            QSqlQuery codes(db);
            QVERIFY(codes.prepare(QStringLiteral("SELECT code_hash FROM sms_codes WHERE username = ?")));
            codes.addBindValue(number);
            QVERIFY(codes.exec() && codes.next());
            QCOMPARE(codes.value(0).toByteArray().size(), 32);
            // A six-digit code has just a million values. If the column held the plain hash of
            // "number:code", trying them all would reveal the code in moments.
            QVERIFY(codes.value(0).toByteArray()
                != QCryptographicHash::hash((number + QLatin1Char(':') + code).toUtf8(), QCryptographicHash::Sha256));
            // The mask keeps just the read bits of group and others; what is left must equal the
            // empty set.
            QCOMPARE(QFile::permissions(service->dataDir() + QStringLiteral("/sms-secret"))
                    & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                QFileDevice::Permissions());

            QSqlQuery version(db);
            QVERIFY(version.exec(QStringLiteral("SELECT MAX(version) FROM schema_version")) && version.next());
            QVERIFY(version.value(0).toInt() >= 1);
        }
        db.close();
        // The variable still refers to the connection after close(). Assigning an empty handle
        // lets go of it, so that removeDatabase finds it unused.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    }

    void keepsDataAcrossRestarts()
    {
        const QString number = freshNumber();
        // The first one's store (data folder or database) outlives its process.
        ZVServiceFixture first;
        QVERIFY(first.isRunning());
        QVERIFY(first.registerUser(number, QStringLiteral("persist1")).isValid());
        // Ends the first process before the second one opens the same store.
        QVERIFY(first.stop());
        // Built from the first fixture to take over its store. The first must stay in scope until
        // then, and as locals go in reverse order it is also destroyed last.
        ZVServiceFixture second(first, {});
        QVERIFY(second.isRunning());
        QVERIFY(second.login(number, QStringLiteral("persist1")).isValid());
    }
};

QTEST_MAIN(tst_ServiceAccounts)
#include "tst_ServiceAccounts.moc"
