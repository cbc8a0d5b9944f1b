#include "ServiceFixture.h"
#include "TestEnvironment.h"

#include <QtTest>

// Accounts over real HTTP: sign-up with SMS codes, login, password reset, and the rules
// that keep them safe.
class tst_ServiceAccounts : public QObject
{
    Q_OBJECT
private:
    ZVServiceFixture *service = nullptr;

    static int status(const QJsonObject &reply) { return reply.value(QStringLiteral("status")).toInt(-1); }
    static QString info(const QJsonObject &reply) { return reply.value(QStringLiteral("info")).toString(); }
    static QJsonObject data(const QJsonObject &reply) { return reply.value(QStringLiteral("data")).toObject(); }

    QJsonObject userNew(const QString &number, const QString &code, const QString &password = QStringLiteral("secret123"))
    {
        return service->post(QStringLiteral("Api/user_new"), {{QStringLiteral("username"), number},
                                                               {QStringLiteral("sex"), QStringLiteral("0")},
                                                               {QStringLiteral("password"), password},
                                                               {QStringLiteral("sms_code"), code},
                                                               {QStringLiteral("token"), QString()}});
    }
    QJsonObject sms(const QString &number)
    {
        return service->post(QStringLiteral("Api/user_sms"), {{QStringLiteral("username"), number}});
    }

private Q_SLOTS:
    void initTestCase()
    {
        service = new ZVServiceFixture;
        QVERIFY(service->isRunning());
    }
    void cleanupTestCase() { delete service; }

    void registersAndLogsIn()
    {
        const QString number = QStringLiteral("13800000001");
        QCOMPARE(status(service->post(QStringLiteral("Api/user_check"), {{QStringLiteral("username"), number}})), 0);
        QCOMPARE(status(sms(number)), 0);
        const QString code = service->smsCode(number);
        QCOMPARE(code.size(), 6);
        QVERIFY(service->errorOutput().contains(QStringLiteral("sms code for %1: %2").arg(number, code).toUtf8()));

        const QJsonObject created = userNew(number, code);
        QCOMPARE(status(created), 0);
        const QJsonObject user = data(created);
        QVERIFY(!user.value(QStringLiteral("uid")).toString().isEmpty());
        QCOMPARE(user.value(QStringLiteral("usertoken")).toString().size(), 64);
        QCOMPARE(user.value(QStringLiteral("username")).toString(), number);
        QCOMPARE(user.value(QStringLiteral("sex")).toString(), QStringLiteral("0"));

        QCOMPARE(status(service->post(QStringLiteral("Api/user_check"), {{QStringLiteral("username"), number}})), 1);
        const auto again = service->login(number);
        QVERIFY(again.isValid());
        QCOMPARE(again.uid, user.value(QStringLiteral("uid")).toString());
        QVERIFY(again.token != user.value(QStringLiteral("usertoken")).toString());
    }
};

QTEST_MAIN(tst_ServiceAccounts)
#include "tst_ServiceAccounts.moc"
