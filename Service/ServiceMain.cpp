/*
 * Checks the command line, opens the data folder and database, builds the service's objects as
 * locals of one function, registers their routes on one router and runs the event loop until a
 * signal ends it. Later objects are handed earlier ones, so the order of declaration is the order
 * of dependency, and destruction runs backwards through it. Requests reach the handlers through
 * the server and the router, while a timer on the main thread does the periodic work. A refused
 * option or failed step before the loop starts ends the run through one error path with exit code
 * 1.
 */
#include "ServiceMain.h"

#include "AccountApi.h"
#include "AppointmentApi.h"
#include "AppointmentBook.h"
#include "Authorizer.h"
#include "DemoPeople.h"
#include "DemoWorld.h"
#include "DevApi.h"
#include "ExchangePage.h"
#include "ImageStore.h"
#include "InstanceBus.h"
#include "Ledger.h"
#include "LoginThrottle.h"
#include "MessageApi.h"
#include "MineApi.h"
#include "MoreApi.h"
#include "NoticeQueue.h"
#include "PasswordHasher.h"
#include "PeopleApi.h"
#include "PhotoApi.h"
#include "PushChannel.h"
#include "ServiceAdmin.h"
#include "ServiceClock.h"
#include "ServiceContext.h"
#include "ServiceDatabase.h"
#include "ServiceRequest.h"
#include "ServiceRouter.h"
#include "ServiceServer.h"
#include "SessionStore.h"
#include "SmsCodes.h"
#include "SocialApi.h"
#include "StoreApi.h"
#include "StoreNotifications.h"
#include "UserStore.h"
#include "WalletApi.h"
#include "WebPages.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVersionNumber>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Index 0 is read by the event loop, index 1 is written by the signal handler. It sits at file
// scope because a signal handler is given no context pointer; both ends stay -1 until run()
// creates the pair.
int signalPipe[2] = { -1, -1 };

// A signal handler may call only async-signal-safe functions. write() is one and
// QCoreApplication::quit() is not, so this sends a byte and the notifier in run() quits from the
// event loop.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// Splits at the last colon, so "[::1]:8480" gives host "::1" and port 8480. The outputs are
// written only on success. Port 0 is accepted and leaves the choice of port to the system.
bool parseListen(const QString &text, QString *host, quint16 *port)
{
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    // Refuses text without a colon (index -1) and text with nothing before it, such as ":8480"
    // (index 0).
    if (colon <= 0)
        return false;
    QString h = text.left(colon);
    if (h.startsWith(QLatin1Char('[')) && h.endsWith(QLatin1Char(']')))
        h = h.mid(1, h.size() - 2);
    bool ok = false;
    const uint p = text.mid(colon + 1).toUInt(&ok);
    // An empty port fails in toUInt; the test for an empty host catches "[]:80", which is empty
    // only once its brackets are gone.
    if (!ok || p > 65535 || h.isEmpty())
        return false;
    *host = h;
    *port = static_cast<quint16>(p);
    return true;
}

// "LAT,LNG" in degrees.
bool parsePosition(const QString &text, double *lat, double *lng)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2)
        return false;
    // The outputs are written before the range check, so they may hold refused or zero values when
    // the result is false; use them only after true.
    bool okLat = false, okLng = false;
    *lat = parts[0].trimmed().toDouble(&okLat);
    *lng = parts[1].trimmed().toDouble(&okLng);
    return okLat && okLng && std::isfinite(*lat) && std::isfinite(*lng) && std::abs(*lat) <= 85
        && std::abs(*lng) <= 180;
}

// Returns the exit code, so a caller can report and leave in one statement.
int fail(const QString &message)
{
    std::fprintf(stderr, "zelvo-service: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int ServiceMain::run(int argc, char **argv)
{
    // Everything the service writes (database, journal, pictures, secrets) is the owner's alone.
    ::umask(0077);
    // Checked before the application object and the option parser exist, so the admin command gets
    // its arguments untouched by both. It has to be the first argument; the umask above covers it
    // too.
    if (argc > 1 && qstrcmp(argv[1], "admin") == 0)
        return ServiceAdmin::run(argc, argv);

    QCoreApplication app(argc, argv);
    // Qt builds the default data folder from this name, so it must be set before
    // writableLocation() is asked, and changing it would move that folder.
    QCoreApplication::setApplicationName(QStringLiteral("zelvo-service"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in back end of the Zelvo client."));
    parser.addHelpOption();
    const QCommandLineOption listenOption(QStringLiteral("listen"), QStringLiteral("Address to listen on."),
        QStringLiteral("HOST:PORT"), QStringLiteral("127.0.0.1:8480"));
    const QCommandLineOption dataOption(
        QStringLiteral("data-dir"), QStringLiteral("Folder for the database and uploads."), QStringLiteral("DIR"));
    const QCommandLineOption devOption(
        QStringLiteral("dev"), QStringLiteral("Development mode: SMS codes in the log and the /dev endpoints."));
    const QCommandLineOption latestOption(QStringLiteral("latest-version"),
        QStringLiteral("Newest client version; older clients are offered --update-url."), QStringLiteral("VERSION"));
    const QCommandLineOption updateOption(QStringLiteral("update-url"),
        QStringLiteral("Where older clients get the newest version."), QStringLiteral("URL"));
    const QCommandLineOption demoOption(QStringLiteral("demo"),
        QStringLiteral("A demo world around this position: people seeded once per data folder, who answer; new "
                       "accounts get coins."),
        QStringLiteral("LAT,LNG"));
    const QCommandLineOption walletOption(QStringLiteral("wallet-entry"),
        QStringLiteral("Answer of Api/get_chongzhi_type: 1 shows the wallet entry, 2 hides it."), QStringLiteral("1|2"),
        QStringLiteral("1"));
    const QCommandLineOption idleOption(QStringLiteral("idle-timeout"),
        QStringLiteral("Seconds a connection may wait for (the rest of) a request."), QStringLiteral("SECONDS"),
        QStringLiteral("30"));
    const QCommandLineOption databaseOption(QStringLiteral("database"),
        QStringLiteral("The store: postgresql://USER@HOST:PORT/DB; without it a SQLite file in the data folder."),
        QStringLiteral("URL"));
    const QCommandLineOption connectionsOption(QStringLiteral("max-connections"),
        QStringLiteral("Open connections at most; more are answered 503 and closed."), QStringLiteral("N"),
        QStringLiteral("512"));
    const QCommandLineOption publicOption(QStringLiteral("public-base"),
        QStringLiteral("The address clients reach the service at, behind a proxy (https://HOST/): the base of every "
                       "address in the replies and where social sign-ins may land (default: the listening address)."),
        QStringLiteral("URL"));
    const QCommandLineOption perAddressOption(QStringLiteral("max-connections-per-address"),
        QStringLiteral("Open HTTP connections, and push channels apart, from one peer address at most; more are "
                       "answered 503."),
        QStringLiteral("N"), QStringLiteral("64"));
    const QCommandLineOption handlerThreadsOption(QStringLiteral("handler-threads"),
        QStringLiteral("Threads that run the handlers, each with its own store connection (default: the cores)."),
        QStringLiteral("N"), QString::number(std::max(QThread::idealThreadCount(), 1)));
    parser.addOptions({ listenOption, dataOption, devOption, latestOption, updateOption, demoOption, walletOption,
        idleOption, connectionsOption, perAddressOption, databaseOption, publicOption, handlerThreadsOption });
    // Ends the process by itself on --help, an unknown option or a missing value. What comes back
    // is still plain text, checked piece by piece below.
    parser.process(app);

    const QString latestVersion = parser.value(latestOption).trimmed();
    const QString updateUrl = parser.value(updateOption).trimmed();
    // fromString gives a null version when the text does not begin with a number, so "1.2.0"
    // passes and "latest" is refused.
    if (!latestVersion.isEmpty() && QVersionNumber::fromString(latestVersion).isNull())
        return fail(QStringLiteral("--latest-version wants a version such as 1.2.0"));
    // Either option alone is refused: a version without a URL fails as an invalid empty URL, a URL
    // without a version fails the first test. With neither given, both strings stay empty.
    if (!latestVersion.isEmpty() || !updateUrl.isEmpty()) {
        const QUrl url(updateUrl, QUrl::StrictMode);
        if (latestVersion.isEmpty() || !url.isValid() || url.host().isEmpty()
            || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
            return fail(QStringLiteral("--latest-version and --update-url (an http or https URL) go together"));
    }

    QString publicBase = parser.value(publicOption).trimmed();
    if (!publicBase.isEmpty()) {
        const QUrl url(publicBase, QUrl::StrictMode);
        // A path is allowed, but a query or fragment is not, since whatever is appended to the
        // base would land inside it.
        if (!url.isValid() || url.host().isEmpty() || url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty()
            || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
            return fail(QStringLiteral("--public-base wants an http or https URL such as https://zelvo.example/"));
        if (!publicBase.endsWith(QLatin1Char('/')))
            publicBase += QLatin1Char('/');
    }

    QString host;
    quint16 port = 0;
    if (!parseListen(parser.value(listenOption), &host, &port))
        return fail(QStringLiteral("--listen wants HOST:PORT"));
    QHostAddress address;
    // This is the one name accepted, and it means the IPv4 loopback; other names are not resolved.
    // The variable host keeps the word "localhost", which then appears in the announced address.
    if (host == QLatin1String("localhost"))
        address = QHostAddress(QHostAddress::LocalHost);
    else if (!address.setAddress(host))
        return fail(QStringLiteral("cannot listen on %1: not an IP address").arg(host));

    // An empty --data-dir counts as not given. The home folder path is used only when Qt reports
    // no location.
    QString dataDir = parser.value(dataOption);
    if (dataDir.isEmpty()) {
        dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (dataDir.isEmpty())
            dataDir = QDir::homePath() + QStringLiteral("/.local/share/zelvo-service");
    }
    if (!QDir().mkpath(dataDir))
        return fail(QStringLiteral("cannot create data folder %1").arg(dataDir));
    // Made absolute so that the paths built from it below do not depend on the working directory.
    dataDir = QDir(dataDir).absolutePath();
    // The umask shapes only newly created entries, and mkpath leaves an existing folder's mode
    // alone, so the mode is set here for both cases.
    if (!QFile::setPermissions(dataDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return fail(QStringLiteral("cannot make data folder %1 owner-only").arg(dataDir));

    const bool dev = parser.isSet(devOption);
    double demoLat = 0, demoLng = 0;
    const bool demo = parser.isSet(demoOption);
    // Without --demo both coordinates stay 0, which is also a valid position, so the demo flag
    // tells whether they mean anything.
    if (demo && !parsePosition(parser.value(demoOption), &demoLat, &demoLng))
        return fail(QStringLiteral("--demo wants LAT,LNG in degrees"));
    const QString walletEntry = parser.value(walletOption);
    if (walletEntry != QLatin1String("1") && walletEntry != QLatin1String("2"))
        return fail(QStringLiteral("--wallet-entry wants 1 or 2"));
    ServiceServer::Limits limits;
    bool okIdle = false, okConnections = false, okPerAddress = false, okHandlers = false;
    const int handlerThreads = parser.value(handlerThreadsOption).toInt(&okHandlers);
    // Each handler thread has its own store connection, so this range bounds those connections as
    // well.
    if (!okHandlers || handlerThreads < 1 || handlerThreads > 256)
        return fail(QStringLiteral("--handler-threads wants a whole number from 1 to 256"));
    limits.idleSeconds = parser.value(idleOption).toInt(&okIdle);
    limits.maxConnections = parser.value(connectionsOption).toInt(&okConnections);
    limits.maxPerAddress = parser.value(perAddressOption).toInt(&okPerAddress);
    // Zero and negative numbers are refused too, so a limit cannot be switched off by passing 0.
    if (!okIdle || limits.idleSeconds < 1 || !okConnections || limits.maxConnections < 1 || !okPerAddress
        || limits.maxPerAddress < 1)
        return fail(QStringLiteral(
            "--idle-timeout, --max-connections and --max-connections-per-address want positive whole numbers"));
    const int iterations = PasswordHasher::configuredIterations();
    // A lowered count is only reported; the start goes on with it.
    if (iterations < PasswordHasher::DefaultIterations)
        std::fprintf(stderr, "zelvo-service: password hashing lowered to %d rounds (test setting)\n", iterations);

    // Behind a proxy the Host header cannot tell the scheme: the given address is the base of
    // the addresses in replies too.
    if (!publicBase.isEmpty())
        ServiceRequest::setPublicBase(publicBase);
    const QString databaseUrl = parser.value(databaseOption).trimmed();
    // Without this check a mistyped URL would be passed to open() in the place of the SQLite path.
    if (!databaseUrl.isEmpty() && !ServiceDatabase::isPostgresUrl(databaseUrl))
        return fail(QStringLiteral("--database wants postgresql://USER@HOST:PORT/DB"));

    // Shared by the start-up steps below: each fills it when it fails, and the text goes out
    // through fail().
    QString error;
    ServiceDatabase db;
    if (!db.open(databaseUrl.isEmpty() ? dataDir + QStringLiteral("/zelvo.sqlite") : databaseUrl, &error))
        return fail(QStringLiteral("cannot open database: %1").arg(error));
    InstanceBus bus(db);
    if (!bus.start(&error))
        return fail(error);

    // The same clock object is handed to the stores, the book and the server.
    ServiceClock clock;
    PasswordHasher hasher(iterations);
    SessionStore sessions(db, clock);
    Authorizer auth(sessions);
    SmsCodes sms(db, clock);
    const QByteArray smsSecret = SmsCodes::loadSecret(dataDir + QStringLiteral("/sms-secret"), &error);
    // An empty secret is the sign of failure, so the service does not start without one.
    if (smsSecret.isEmpty())
        return fail(error);
    sms.setSecret(smsSecret);
    sms.setRememberPlainCodes(dev);
    LoginThrottle throttle(db, clock);
    UserStore users(db, clock);
    ImageStore images(db, clock, dataDir + QStringLiteral("/images"));
    if (!images.prepare(&error))
        return fail(error);
    PushChannel push(db, clock);
    push.setBus(&bus);
    // The lookup captures sessions by reference, which holds because sessions is declared before
    // push and so is destroyed after it.
    push.setSessionLookup([&sessions](const QString &usertoken) { return sessions.userForToken(usertoken); });
    NoticeQueue notices(db, clock, push);
    // Values are matched by position. The neighbouring flags dev and demo, or the two coordinates,
    // would swap without a compile error, so keep this list in step with ServiceContext.
    ServiceContext ctx { db, clock, hasher, sessions, auth, sms, throttle, users, images, push, notices, dev, demo,
        demoLat, demoLng };
    if (demo) {
        // Instances starting together on one database seed it once.
        db.lock(DemoPeople::SeedLockKey);
        DemoWorld world(db, users, images, clock);
        // The result is kept until the lock is released, so a failed seeding does not return with
        // the lock still held.
        const bool seeded = world.seedOnce(demoLat, demoLng, &error);
        db.unlock(DemoPeople::SeedLockKey);
        if (!seeded)
            return fail(error);
    }
    Ledger ledger(db, clock);
    AppointmentBook book(db, clock, ledger, users, notices);
    DemoPeople demoPeople(db, clock, book);

    ServiceRouter router;
    AccountApi account(ctx);
    PhotoApi photos(ctx);
    MessageApi messages(ctx);
    WebPages web(images);
    MoreApi more(ctx, latestVersion, updateUrl);
    ExchangePage exchange(ctx);
    SocialApi social(db, clock);
    DevApi devApi(ctx);
    AppointmentApi appointments(ctx, book);
    WalletApi wallet(ctx, ledger);
    StoreNotifications storeNotifications(ctx, ledger);
    StoreApi appStore(ctx, storeNotifications);
    // Once per second of service clock is soon enough; a clock moved by /dev/clock sweeps at once.
    // Of requests on several handler threads, the one that moves the mark sweeps.
    std::atomic<qint64> lastSweepMs = 0;
    // With the mark at 5000, a call at 5400 returns at once and one at 6000 sweeps. A call at
    // 3000, after the clock went back, sweeps as well. If two threads both read 5000 at 6100, the
    // exchange succeeds for one and the other returns without waiting for the sweep.
    appointments.setBeforeEach([&] {
        const qint64 now = clock.nowMs();
        qint64 last = lastSweepMs.load();
        if ((now >= last && now - last < 1000) || !lastSweepMs.compare_exchange_strong(last, now))
            return;
        book.lapseDue();
        if (demo)
            demoPeople.tick();
    });
    if (demo)
        appointments.setAfterChat(
            [&](qint64 eid, qint64 sender, qint64 recipient) { demoPeople.answerChat(eid, sender, recipient); });
    PeopleApi people(ctx);
    // The text was checked above to be "1" or "2", so toInt cannot fail here.
    MineApi mine(ctx, walletEntry.toInt());
    // Registration order counts: a later exact path replaces an equal earlier one, and prefixes
    // are tried in the order they were added.
    account.registerRoutes(router);
    people.registerRoutes(router);
    mine.registerRoutes(router);
    photos.registerRoutes(router);
    messages.registerRoutes(router);
    web.registerRoutes(router);
    more.registerRoutes(router);
    exchange.registerRoutes(router);
    social.registerRoutes(router);
    appointments.registerRoutes(router);
    wallet.registerRoutes(router);
    storeNotifications.registerRoutes(router);
    appStore.registerRoutes(router);
    // Without --dev these routes are not registered, so no handler has to check the flag itself.
    if (dev) {
        devApi.registerRoutes(router);
        wallet.registerDevRoutes(router);
    }

    // Lapses (and the demo people's answers) also happen with nobody asking.
    QTimer sweepTimer;
    // Runs on the main thread and neither reads nor moves lastSweepMs, so a request may sweep
    // again right after it. lapseDue() and tick() are thus called from here as well as from the
    // hook above.
    QObject::connect(&sweepTimer, &QTimer::timeout, &app, [&] {
        book.lapseDue();
        if (demo)
            demoPeople.tick();
        push.forgetEndedInstances();
        bus.keepListening();
    });
    // Milliseconds. The demo people need a tick each second; otherwise, with no requests coming
    // in, a lapse may be up to about 30 seconds late.
    sweepTimer.start(demo ? 1000 : 30000);

    // Created before the handlers are installed, because onSignal writes to it.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return fail(QStringLiteral("cannot set up signal handling"));
    QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [&] {
        char byte = 0;
        // Takes the byte out of the socket; left there, it would keep the notifier firing.
        [[maybe_unused]] const auto got = ::read(signalPipe[0], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // System calls interrupted by the signal resume where possible instead of failing with EINTR.
    // A signal that arrives before exec() is not lost: its byte waits in the socket until the loop
    // runs.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    // Declared outside the block so that the server is destroyed at the block's end while the
    // result survives.
    int exitCode = 0;
    {
        ServiceServer server(router, clock);
        server.setLimits(limits);
        server.setCallerCheck(
            [&sessions](const QString &usertoken) { return sessions.userForToken(usertoken).has_value(); });
        push.attach(&server);
        const quint16 bound = server.listen(address, port);
        if (bound == 0)
            return fail(QStringLiteral("cannot listen on %1:%2").arg(host).arg(port));
        // parseListen removed the brackets, and an IPv6 address needs them back before a port:
        // "::1" and 8480 become "[::1]:8480".
        const QString hostText
            = address.protocol() == QAbstractSocket::IPv6Protocol ? QStringLiteral("[%1]").arg(host) : host;
        const QString authority = QStringLiteral("%1:%2").arg(hostText).arg(bound);
        server.setAuthority(authority);
        // Has to follow listen(), since the default base contains the bound port.
        social.setPublicBase(publicBase.isEmpty() ? QStringLiteral("http://%1/").arg(authority) : publicBase);
        // Only now, with every address known, do requests reach a handler.
        server.startHandlers(handlerThreads, [&db] { db.closeThreadConnection(); });
        std::fprintf(stdout, "zelvo-service listening on http://%s/\n", qPrintable(authority));
        // Output to a pipe or file is buffered, so without the flush a program waiting for this
        // line might not see it while the service runs.
        std::fflush(stdout);
        exitCode = app.exec();
        server.stop();
        // Waiting logins hold connections, which must not outlive the front.
        account.dropWaitingLogins();
    }
    // Closed only after the server's block has ended, because the handlers work on this database.
    db.close();
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    return exitCode;
}
