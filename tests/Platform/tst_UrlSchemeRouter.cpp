#include "TestEnvironment.h"
#include "UrlSchemeRouter.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QtTest>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using Platform::UrlSchemeRouter;

namespace {
struct Listener {
    QList<QUrl> urls;
    int activations = 0;
    void attach(UrlSchemeRouter &router)
    {
        router.setUrlHandler([this](const QUrl &u) { urls << u; });
        router.setActivationHandler([this] { ++activations; });
    }
};
} // namespace

class tst_UrlSchemeRouter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ZVTest::useFreshEnvironment(); }
    void init() { name = ZVTest::scratchDir() + QStringLiteral("/router-%1.sock").arg(++serial); }

    void urlsAreTakenFromTheArguments()
    {
        const QStringList args { "zelvo", "--position", "31.2,121.4", "zelvoapp://open?x=1", "notaurl",
            "--api-base=http://x/", "WX123://oauth", "file:///etc/passwd" };
        QCOMPARE(UrlSchemeRouter::urlsFromArguments(args),
            (QList<QUrl> { QUrl("zelvoapp://open?x=1"), QUrl("WX123://oauth"), QUrl("file:///etc/passwd") }));
        QVERIFY(UrlSchemeRouter::defaultServerName().endsWith(QStringLiteral("/zelvo.sock")));
    }

    void secondStartHandsItsUrlsToTheFirst()
    {
        UrlSchemeRouter first;
        first.setServerName(name);
        Listener heard;
        heard.attach(first);
        QCOMPARE(first.claimOrHandOver({}), UrlSchemeRouter::Role::Primary);
        QVERIFY(first.isPrimary());

        UrlSchemeRouter second;
        second.setServerName(name);
        const QUrl url(QStringLiteral("zelvoapp://weibo?code=%E4%B8%AD&state=1"));
        QCOMPARE(second.claimOrHandOver({ url, QUrl("ZELVOAPP://second") }), UrlSchemeRouter::Role::HandedOver);
        QVERIFY(!second.isPrimary());
        QVERIFY(ZVTest::waitFor([&] { return heard.activations == 1; }));
        QCOMPARE(heard.urls, (QList<QUrl> { url, QUrl("ZELVOAPP://second") }));

        // A plain second start only brings the running client forward.
        UrlSchemeRouter third;
        third.setServerName(name);
        QCOMPARE(third.claimOrHandOver({}), UrlSchemeRouter::Role::HandedOver);
        QVERIFY(ZVTest::waitFor([&] { return heard.activations == 2; }));
        QCOMPARE(heard.urls.size(), 2);
    }

    void staleSocketLeftByACrashIsCleared()
    {
        // A socket file nobody listens on any more, as a crashed client leaves it.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(name);
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
        ::close(fd);
        QVERIFY(QFile::exists(name));

        UrlSchemeRouter router;
        router.setServerName(name);
        QCOMPARE(router.claimOrHandOver({ QUrl("zelvoapp://x") }), UrlSchemeRouter::Role::Primary);
        QVERIFY(router.isPrimary());
        UrlSchemeRouter next;
        next.setServerName(name);
        QCOMPARE(next.claimOrHandOver({}), UrlSchemeRouter::Role::HandedOver);
    }

    void malformedOrFloodingPeersAreDropped()
    {
        UrlSchemeRouter router;
        router.setServerName(name);
        Listener heard;
        heard.attach(router);
        QCOMPARE(router.claimOrHandOver({}), UrlSchemeRouter::Role::Primary);

        auto sendRaw = [&](const QByteArray &bytes) {
            QLocalSocket s;
            s.connectToServer(name);
            QVERIFY(s.waitForConnected(1000));
            s.write(bytes);
            s.waitForBytesWritten(1000);
            s.disconnectFromServer();
        };
        // Lines that are not URLs are skipped; a last line without a newline still counts.
        sendRaw("not a url\n\n  \nzelvoapp://ok\nzelvoapp://last");
        QVERIFY(ZVTest::waitFor([&] { return heard.activations == 1; }));
        QCOMPARE(heard.urls, (QList<QUrl> { QUrl("zelvoapp://ok"), QUrl("zelvoapp://last") }));

        // An endless line, or more URLs than any start would pass, ends the connection.
        heard.urls.clear();
        sendRaw(QByteArray(UrlSchemeRouter::kMaxLineLength + 10, 'a'));
        QByteArray many;
        for (int i = 0; i < 40; ++i)
            many += "zelvoapp://n" + QByteArray::number(i) + "\n";
        sendRaw(many);
        sendRaw("zelvoapp://after\n");
        QVERIFY(ZVTest::waitFor([&] { return heard.urls.contains(QUrl("zelvoapp://after")); }));
        QCOMPARE(heard.urls.size(), UrlSchemeRouter::kMaxUrlsPerConnection + 1);
        QCOMPARE(heard.activations, 2);
    }

private:
    QString name;
    int serial = 0;
};

QTEST_MAIN(tst_UrlSchemeRouter)
#include "tst_UrlSchemeRouter.moc"
