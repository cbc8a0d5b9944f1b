#include "ServiceMain.h"

#include "AccountApi.h"
#include "Authorizer.h"
#include "DemoWorld.h"
#include "DevApi.h"
#include "ImageStore.h"
#include "LoginThrottle.h"
#include "MessageApi.h"
#include "MineApi.h"
#include "NoticeQueue.h"
#include "PasswordHasher.h"
#include "PeopleApi.h"
#include "PhotoApi.h"
#include "PushChannel.h"
#include "ServiceClock.h"
#include "ServiceContext.h"
#include "ServiceDatabase.h"
#include "ServiceRouter.h"
#include "ServiceServer.h"
#include "SessionStore.h"
#include "SmsCodes.h"
#include "UserStore.h"
#include "WebPages.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QHostAddress>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = { -1, -1 };

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

bool parseListen(const QString &text, QString *host, quint16 *port)
{
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    QString h = text.left(colon);
    if (h.startsWith(QLatin1Char('[')) && h.endsWith(QLatin1Char(']')))
        h = h.mid(1, h.size() - 2);
    bool ok = false;
    const uint p = text.mid(colon + 1).toUInt(&ok);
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
    bool okLat = false, okLng = false;
    *lat = parts[0].trimmed().toDouble(&okLat);
    *lng = parts[1].trimmed().toDouble(&okLng);
    return okLat && okLng && std::isfinite(*lat) && std::isfinite(*lng) && std::abs(*lat) <= 85
        && std::abs(*lng) <= 180;
}

int fail(const QString &message)
{
    std::fprintf(stderr, "zelvo-service: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int ServiceMain::run(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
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
    const QCommandLineOption demoOption(QStringLiteral("demo"),
        QStringLiteral("Seed a demo world of people around this position (once per data folder)."),
        QStringLiteral("LAT,LNG"));
    const QCommandLineOption walletOption(QStringLiteral("wallet-entry"),
        QStringLiteral("Answer of Api/get_chongzhi_type: 1 shows the wallet entry, 2 hides it."), QStringLiteral("1|2"),
        QStringLiteral("1"));
    parser.addOptions({ listenOption, dataOption, devOption, demoOption, walletOption });
    parser.process(app);

    QString host;
    quint16 port = 0;
    if (!parseListen(parser.value(listenOption), &host, &port))
        return fail(QStringLiteral("--listen wants HOST:PORT"));
    QHostAddress address;
    if (host == QLatin1String("localhost"))
        address = QHostAddress(QHostAddress::LocalHost);
    else if (!address.setAddress(host))
        return fail(QStringLiteral("cannot listen on %1: not an IP address").arg(host));

    QString dataDir = parser.value(dataOption);
    if (dataDir.isEmpty()) {
        dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (dataDir.isEmpty())
            dataDir = QDir::homePath() + QStringLiteral("/.local/share/zelvo-service");
    }
    if (!QDir().mkpath(dataDir))
        return fail(QStringLiteral("cannot create data folder %1").arg(dataDir));
    dataDir = QDir(dataDir).absolutePath();

    const bool dev = parser.isSet(devOption);
    double demoLat = 0, demoLng = 0;
    const bool demo = parser.isSet(demoOption);
    if (demo && !parsePosition(parser.value(demoOption), &demoLat, &demoLng))
        return fail(QStringLiteral("--demo wants LAT,LNG in degrees"));
    const QString walletEntry = parser.value(walletOption);
    if (walletEntry != QLatin1String("1") && walletEntry != QLatin1String("2"))
        return fail(QStringLiteral("--wallet-entry wants 1 or 2"));
    const int iterations = PasswordHasher::configuredIterations();
    if (iterations < PasswordHasher::DefaultIterations)
        std::fprintf(stderr, "zelvo-service: password hashing lowered to %d rounds (test setting)\n", iterations);

    QString error;
    ServiceDatabase db;
    if (!db.open(dataDir + QStringLiteral("/zelvo.sqlite"), &error))
        return fail(QStringLiteral("cannot open database: %1").arg(error));

    ServiceClock clock;
    PasswordHasher hasher(iterations);
    SessionStore sessions(db, clock);
    Authorizer auth(sessions);
    SmsCodes sms(db, clock);
    sms.setRememberPlainCodes(dev);
    LoginThrottle throttle(db, clock);
    UserStore users(db, clock);
    ImageStore images(db, clock, dataDir + QStringLiteral("/images"));
    if (!images.prepare(&error))
        return fail(error);
    PushChannel push(db, clock);
    NoticeQueue notices(db, clock, users, push);
    ServiceContext ctx { db, clock, hasher, sessions, auth, sms, throttle, users, images, push, notices, dev, demo,
        demoLat, demoLng };
    if (demo) {
        DemoWorld world(db, users, images, clock);
        if (!world.seedOnce(demoLat, demoLng, &error))
            return fail(error);
    }

    ServiceRouter router;
    AccountApi account(ctx);
    PhotoApi photos(ctx);
    MessageApi messages(ctx);
    WebPages web(images);
    DevApi devApi(ctx);
    PeopleApi people(ctx);
    MineApi mine(ctx, walletEntry.toInt());
    account.registerRoutes(router);
    people.registerRoutes(router);
    mine.registerRoutes(router);
    photos.registerRoutes(router);
    messages.registerRoutes(router);
    web.registerRoutes(router);
    if (dev)
        devApi.registerRoutes(router);

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return fail(QStringLiteral("cannot set up signal handling"));
    QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [&] {
        char byte = 0;
        [[maybe_unused]] const auto got = ::read(signalPipe[0], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    int exitCode = 0;
    {
        ServiceServer server(router, clock);
        push.attach(&server);
        const quint16 bound = server.listen(address, port);
        if (bound == 0)
            return fail(QStringLiteral("cannot listen on %1:%2").arg(host).arg(port));
        const QString hostText
            = address.protocol() == QAbstractSocket::IPv6Protocol ? QStringLiteral("[%1]").arg(host) : host;
        const QString authority = QStringLiteral("%1:%2").arg(hostText).arg(bound);
        server.setAuthority(authority);
        std::fprintf(stdout, "zelvo-service listening on http://%s/\n", qPrintable(authority));
        std::fflush(stdout);
        exitCode = app.exec();
    }
    db.close();
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    return exitCode;
}
