/*
 * Checks which arguments count as links, and how several starts of the client settle over a local
 * socket who runs and who only passes links on. Routers in one test stand for separate processes:
 * the first to claim a name becomes Primary, and a later one gets HandedOver. The name and any
 * handlers are set before the claim, and links arrive through the event loop, so the tests wait
 * for them. Raw POSIX calls build folders, stale sockets and foreign peers.
 */
#include "TestEnvironment.h"
#include "UrlSchemeRouter.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QtTest>

#include <cstring>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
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
    // QtTest runs init() before every data row too, so each gets a fresh socket path. serial is
    // also raised for folder names, so the numbers in the paths may skip.
    void init() { name = ZVTest::scratchDir() + QStringLiteral("/router-%1.sock").arg(++serial); }

    void urlsAreTakenFromTheArguments()
    {
        const QStringList args { "zelvo", "--position", "31.2,121.4", "zelvoapp://open?x=1", "notaurl",
            "--api-base=http://x/", "WX123://oauth", "file:///etc/passwd" };
        QCOMPARE(UrlSchemeRouter::urlsFromArguments(args),
            (QList<QUrl> { QUrl("zelvoapp://open?x=1"), QUrl("WX123://oauth"), QUrl("file:///etc/passwd") }));
    }

    void socketOnlyInAPrivateRuntimeFolder_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("usable");
        QTest::newRow("private") << "0700" << true;
        QTest::newRow("unset") << "unset" << false;
        QTest::newRow("missing") << "missing" << false;
        QTest::newRow("group can enter") << "0750" << false;
        QTest::newRow("anyone can enter") << "0711" << false;
        QTest::newRow("sticky and open") << "1777" << false;
        QTest::newRow("a link to a private folder") << "link" << false;
        QTest::newRow("another user's") << "other" << false;
    }
    void socketOnlyInAPrivateRuntimeFolder()
    {
        QFETCH(QString, setup);
        QFETCH(bool, usable);
        const QString dir = ZVTest::scratchDir() + QStringLiteral("/run-%1").arg(++serial);
        const QByteArray path = QFile::encodeName(dir);
        const QByteArray before = qgetenv("XDG_RUNTIME_DIR");
        // Runs also when a failed QVERIFY or a QSKIP leaves the function early, so later rows do
        // not inherit the changed variable.
        auto restore = qScopeGuard([&] { qputenv("XDG_RUNTIME_DIR", before); });
        qputenv("XDG_RUNTIME_DIR", path);
        if (setup == "unset") {
            qunsetenv("XDG_RUNTIME_DIR");
        } else if (setup == "link") {
            QVERIFY(::mkdir((path + "-real").constData(), 0700) == 0);
            QVERIFY(::symlink((path + "-real").constData(), path.constData()) == 0);
        } else if (setup == "other") {
            if (getuid() != 0)
                QSKIP("needs root to make a folder for another user");
            QVERIFY(::mkdir(path.constData(), 0700) == 0);
            QVERIFY(::chown(path.constData(), 65534, 65534) == 0);
        } else if (setup != "missing") {
            // mkdir() masks its mode with the umask, so chmod() sets the exact bits, with the text
            // read as octal: "1777" becomes 01777, sticky bit included. For "missing" no branch
            // runs and the folder stays absent.
            QVERIFY(::mkdir(path.constData(), 0700) == 0);
            QVERIFY(::chmod(path.constData(), mode_t(setup.toUInt(nullptr, 8))) == 0);
        }

        const QString server = UrlSchemeRouter::defaultServerName();
        QCOMPARE(server.isEmpty(), !usable);
        if (usable)
            QCOMPARE(server, dir + QStringLiteral("/zelvo.sock"));

        // Named there anyway, the router starts without the hand-over and leaves no socket.
        UrlSchemeRouter router;
        router.setServerName(dir + QStringLiteral("/zelvo.sock"));
        // The role is Primary in every row, so a bad folder does not stop the client from
        // starting; isPrimary() is what tells whether the router really holds the socket.
        QCOMPARE(router.claimOrHandOver({}), UrlSchemeRouter::Role::Primary);
        QCOMPARE(router.isPrimary(), usable);
        if (!usable)
            QVERIFY(!QFileInfo::exists(dir + QStringLiteral("/zelvo.sock")));
    }

    void urlsGoOnlyToAListenerOfThisUser()
    {
        if (getuid() != 0)
            QSKIP("needs root to listen as another user");
        // Another user's process listens on the name and reports the bytes each connection sent.
        int report[2];
        QCOMPARE(::pipe(report), 0);
        const QByteArray path = QFile::encodeName(name);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(report[0]);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            // The copy below adds no terminator; the zero fill provides it, which needs a path
            // shorter than sun_path.
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
            // The order matters. Binding comes first, while root may still write to the folder;
            // the group goes before the user, since setgid() needs the rights that setuid() gives
            // up. listen() comes last because Linux records the listener's credentials at that
            // call, so a connecting peer sees user 65534 and not root.
            if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 || ::setgid(65534) != 0
                || ::setuid(65534) != 0 || ::listen(fd, 4) != 0)
                ::_exit(1);
            if (::write(report[1], "L", 1) != 1)
                ::_exit(1);
            for (;;) {
                const int c = ::accept(fd, nullptr, nullptr);
                if (c < 0)
                    ::_exit(1);
                char buf[256];
                char total = 0;
                ssize_t n;
                // Reads until the peer closes. The link sent below has 28 characters, so a leaked
                // one would give a total other than 0.
                while ((n = ::read(c, buf, sizeof(buf))) > 0)
                    total = char(total + n);
                ::close(c);
                if (::write(report[1], &total, 1) != 1)
                    ::_exit(1);
            }
        }
        ::close(report[1]);
        auto reap = qScopeGuard([&] {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            ::close(report[0]);
        });
        char ready = 0;
        // Waits for the listener, or the claim could run before it is there. Should the child exit
        // early, its end of the pipe closes and read() returns 0, so this fails instead of
        // hanging.
        QCOMPARE(::read(report[0], &ready, 1), ssize_t(1));
        QCOMPARE(ready, 'L');

        UrlSchemeRouter router;
        router.setServerName(name);
        QCOMPARE(router.claimOrHandOver({ QUrl("zelvoapp://weibo?code=secret") }), UrlSchemeRouter::Role::Primary);
        QVERIFY(router.isPrimary());
        // Whatever connections the foreign listener saw, none carried a byte.
        pollfd p { report[0], POLLIN, 0 };
        // Stops after 300 ms without a report. A run with no report passes as well, since not
        // connecting leaks nothing either.
        while (::poll(&p, 1, 300) > 0) {
            char sent = 0;
            if (::read(report[0], &sent, 1) != 1)
                break;
            QCOMPARE(int(sent), 0);
        }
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
        // One activation stands for the whole connection, however many links it brought; once it
        // is counted both links must be in, in the order sent.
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
        // close() leaves the file of a bound Unix socket behind, and a new bind() on that path
        // would fail while it exists.
        QVERIFY(QFile::exists(name));

        UrlSchemeRouter router;
        router.setServerName(name);
        QCOMPARE(router.claimOrHandOver({ QUrl("zelvoapp://x") }), UrlSchemeRouter::Role::Primary);
        QVERIFY(router.isPrimary());
        UrlSchemeRouter next;
        next.setServerName(name);
        // Only a live listener can take a hand-over, so this shows the router really replaced the
        // dead file.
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
        // Only urls was cleared, so the count runs on: 1 from the first connection plus 1 more,
        // although three connections followed it.
        QCOMPARE(heard.activations, 2);
    }

private:
    QString name;
    int serial = 0;
};

QTEST_MAIN(tst_UrlSchemeRouter)
#include "tst_UrlSchemeRouter.moc"
