// The payment page (Api/pay: show an order, confirm it) and the exchange page as the service
// answers them, over its own stores in a scratch folder. The input is
// "<METHOD> <target>\n<Content-Type>\n<body>"; "@UID@", "@TOKEN@" and "@ORDER@" stand for a
// registered account, its session and the order the last page showed, so the fuzzer reaches
// the paths behind a valid login and order.
#include "Authorizer.h"
#include "ExchangePage.h"
#include "ImageStore.h"
#include "Ledger.h"
#include "LoginThrottle.h"
#include "NoticeQueue.h"
#include "PasswordHasher.h"
#include "PushChannel.h"
#include "ServiceClock.h"
#include "ServiceContext.h"
#include "ServiceDatabase.h"
#include "ServiceRequest.h"
#include "ServiceRouter.h"
#include "SessionStore.h"
#include "SmsCodes.h"
#include "UserStore.h"
#include "WalletApi.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct Service {
    QTemporaryDir dir;
    ServiceDatabase db;
    ServiceClock clock;
    PasswordHasher hasher { 1 };
    SessionStore sessions { db, clock };
    Authorizer auth { sessions };
    SmsCodes sms { db, clock };
    LoginThrottle throttle { db, clock };
    UserStore users { db, clock };
    ImageStore images { db, clock, dir.path() + QStringLiteral("/images") };
    PushChannel push { db, clock };
    NoticeQueue notices { db, clock, push };
    ServiceContext ctx { db, clock, hasher, sessions, auth, sms, throttle, users, images, push, notices };
    Ledger ledger { db, clock };
    WalletApi wallet { ctx, ledger };
    ExchangePage exchange { ctx };
    ServiceRouter router;
    QByteArray uid, token, order;
    qint64 userId = 0;

    Service()
    {
        QString error;
        if (!dir.isValid() || !db.open(dir.path() + QStringLiteral("/zelvo.sqlite"), &error))
            std::abort();
        const auto id = users.create(QStringLiteral("13800000000"), QStringLiteral("1"),
            hasher.hash(QStringLiteral("secret")), QStringLiteral("127.0.0.1"));
        if (!id)
            std::abort();
        userId = *id;
        uid = QByteArray::number(userId);
        token = sessions.create(userId).toLatin1();
        wallet.registerRoutes(router);
        exchange.registerRoutes(router);
    }

    QByteArray fill(QByteArray text) const
    {
        return text.replace("@UID@", uid).replace("@TOKEN@", token).replace("@ORDER@", order);
    }
    qint64 count(const QString &sql) { return db.scalar(sql, { userId }).toLongLong(); }
};

Service &service()
{
    static int argc = 1;
    static char name[] = "fuzz_pay_pages";
    static char *argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
    static Service s;
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Service &s = service();
    const QByteArray input = s.fill(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    const qsizetype first = input.indexOf('\n');
    const qsizetype second = first < 0 ? -1 : input.indexOf('\n', first + 1);
    const QByteArray line = first < 0 ? input : input.left(first);
    const qsizetype space = line.indexOf(' ');

    ServiceRequest::Http http;
    http.method = space < 0 ? QByteArray("GET") : line.left(space);
    http.target = space < 0 ? line : line.mid(space + 1);
    if (!http.target.startsWith('/'))
        http.target.prepend('/');
    http.host = "127.0.0.1:8480";
    http.contentType = first < 0 ? QByteArray() : input.mid(first + 1, second < 0 ? -1 : second - first - 1);
    http.body = second < 0 ? QByteArray() : input.mid(second + 1);
    http.remoteAddress = QStringLiteral("127.0.0.1");
    const ServiceRequest request = ServiceRequest::fromHttp(http, QStringLiteral("127.0.0.1:8480"));
    const ServiceReply reply = s.router.dispatch(request);

    // Pages are whole answers, never slow work; whatever was sent comes back escaped.
    if (reply.offThread || reply.parked || reply.httpStatus < 200 || reply.httpStatus > 599)
        std::abort();
    if (request.path().startsWith(QLatin1String("Api/pay")) || request.path().startsWith(QLatin1String("web/"))) {
        if (reply.body.isEmpty() || reply.body.contains("<zv"))
            std::abort();
    }
    static const QRegularExpression orderField(QStringLiteral("name=\"order\" value=\"([0-9a-f]{32})\""));
    const auto shown = orderField.match(QString::fromUtf8(reply.body));
    if (shown.hasMatch())
        s.order = shown.captured(1).toLatin1();

    // Every credit is one paid order, and a flood of pages keeps the open orders bounded.
    if (s.ledger.userBalance(s.userId)
        != s.count(QStringLiteral("SELECT COALESCE(SUM(coins), 0) FROM pay_orders WHERE uid = ? AND paid_time IS NOT "
                                  "NULL")))
        std::abort();
    if (s.count(QStringLiteral("SELECT COUNT(*) FROM pay_orders WHERE uid = ? AND paid_time IS NULL"))
        > WalletApi::MaxOpenOrders)
        std::abort();
    return 0;
}
