// From bob's chat message returning (the service's reply to his Api/chat read off his kept-alive
// connection) to alice's open chat showing it in a painted row: alice's client in this process,
// logged in through its login screen so its push channel is bound, the service on loopback.
// 200 messages one after another; reports p50, p99 and the slowest.
#include "ServiceFixture.h"
#include "TableView.h"
#include "TestEnvironment.h"
#include "ZVAppDriver.h"
#include "ZVHomeViewController.h"
#include "ZVLiveEvents.h"
#include "ZVSettings.h"
#include "ZVTalkFromListTableViewCell.h"
#include "ZVTalkViewController.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTcpSocket>
#include <QTimeZone>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int Messages = 200;

ZVServiceFixture *service = nullptr;
ZVServiceFixture::Account alice;
ZVServiceFixture::Account bob;
QString eid;

// Bob's side: one kept-alive connection, spoken to directly.
class Sender {
public:
    explicit Sender(const QUrl &base)
    {
        m_socket.connectToHost(base.host(), quint16(base.port()));
        m_socket.waitForConnected(5000);
        QObject::connect(&m_socket, &QTcpSocket::readyRead, &m_socket, [this] { read(); });
    }

    // Sends; `replied` holds the time the whole reply was read, once it was.
    void send(const QString &text)
    {
        const ZVServiceFixture::Params params { { QStringLiteral("eid"), eid }, { QStringLiteral("uid_to"), bob.uid },
            { QStringLiteral("uid_from"), alice.uid }, { QStringLiteral("message"), text } };
        QByteArray body;
        for (const auto &[name, value] : params)
            body += (body.isEmpty() ? "" : "&") + QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
        const QByteArray target = ("/Api/chat?" + ZVServiceFixture::commonQuery(bob.token)).toUtf8();
        replied.reset();
        ok = false;
        m_socket.write("POST " + target
            + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }

    std::optional<qint64> replied; // ns on the shared timer
    bool ok = false;
    QElapsedTimer *clock = nullptr;

private:
    void read()
    {
        m_buffer += m_socket.readAll();
        const qsizetype headerEnd = m_buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QByteArray head = m_buffer.left(headerEnd).toLower();
        const qsizetype at = head.indexOf("content-length:");
        const qsizetype eol = head.indexOf("\r\n", at);
        const qsizetype length = at < 0 ? 0 : head.mid(at + 15, eol < 0 ? -1 : eol - at - 15).trimmed().toLongLong();
        if (m_buffer.size() < headerEnd + 4 + length)
            return;
        const QByteArray reply = m_buffer.mid(headerEnd + 4, length);
        m_buffer.remove(0, headerEnd + 4 + length);
        replied = clock->nsecsElapsed();
        ok = QJsonDocument::fromJson(reply).object().value(QStringLiteral("status")).toInt(-1) == 0;
    }

    QTcpSocket m_socket;
    QByteArray m_buffer;
};

// The row of `text` is among the cells in sight.
bool rowShown(ZVTalkViewController *talk, const QString &text)
{
    for (Platform::TableViewCell *c : talk->tableView()->visibleCells()) {
        auto *cell = qobject_cast<ZVTalkFromListTableViewCell *>(c);
        if (cell && cell->ui.contentLabel->text() == text)
            return true;
    }
    return false;
}

void BM_LiveChatMessage(benchmark::State &state)
{
    ZVTest::ZVAppDriver app(service->apiBase(), service->webBase(), QString());
    app.launch();
    app.settle(1.0);
    if (!app.waitForPushChannel() || !app.logIn(alice.username, QStringLiteral("secret123"))
        || !ZVLiveEvents::shared()->isLive()) {
        state.SkipWithError("alice's client did not get a live channel");
        return;
    }
    while (app.dismissAlert())
        app.settle(0.3);
    auto record = std::make_shared<ZVAppointments>();
    record->appointmentsId = eid;
    record->uid_ask = alice.uid;
    record->uid_recv = bob.uid;
    record->setState(QStringLiteral("1"));
    record->person.personId = bob.uid;
    record->person.nickname = QStringLiteral("bob");
    app.find<ZVHomeViewController>()->pushViewController(new ZVTalkViewController(record), false);
    app.settle(0.5);
    app.waitForIdle();
    ZVTalkViewController *talk = app.screen<ZVTalkViewController>();
    if (!talk) {
        state.SkipWithError("no chat screen");
        return;
    }

    QElapsedTimer clock;
    clock.start();
    Sender bobsPhone(QUrl(service->apiBase()));
    bobsPhone.clock = &clock;
    std::vector<double> ms;
    int n = 0;
    for (auto _ : state) {
        for (n = 0; n < Messages; ++n) {
            const QString text = QStringLiteral("消息 %1").arg(n);
            bobsPhone.send(text);
            std::optional<qint64> painted;
            QElapsedTimer bound;
            bound.start();
            while ((!painted || !bobsPhone.replied) && bound.elapsed() < 5000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
                if (!painted && rowShown(talk, text)) {
                    app.window()->grab(); // the frame itself
                    painted = clock.nsecsElapsed();
                }
            }
            if (!painted || !bobsPhone.replied || !bobsPhone.ok) {
                state.SkipWithError("a message did not show");
                return;
            }
            ms.push_back(double(*painted - *bobsPhone.replied) / 1e6);
        }
        double total = 0;
        for (double v : ms)
            total += v;
        state.SetIterationTime(total / 1000);
    }
    std::sort(ms.begin(), ms.end());
    state.counters["messages"] = double(ms.size());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["max_ms"] = ms.back();
}

BENCHMARK(BM_LiveChatMessage)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Offscreen unless told otherwise: the client's window is only painted into memory.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qtApp(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ZVTest::useFreshEnvironment();
    ZVServiceFixture fixture;
    if (!fixture.isRunning())
        return 1;
    service = &fixture;
    alice = fixture.registerUser(QStringLiteral("13800003331"), QStringLiteral("secret123"), QStringLiteral("0"));
    bob = fixture.registerUser(QStringLiteral("13800003332"));
    if (!alice.isValid() || !bob.isValid() || !fixture.setPrice(bob.uid, QStringLiteral("10"))
        || !fixture.creditCoins(alice.uid, 100))
        return 1;
    // Alice asks bob for tomorrow (in Shanghai) and bob accepts: they can chat.
    const QString day = QDateTime::currentDateTimeUtc()
                            .toTimeZone(QTimeZone(QByteArrayLiteral("Asia/Shanghai")))
                            .date()
                            .addDays(1)
                            .toString(QStringLiteral("yyyy-MM-dd"));
    const QJsonObject asked = fixture.post(QStringLiteral("Api/dating_event_ask"),
        { { QStringLiteral("uid_ask"), alice.uid }, { QStringLiteral("uid_recv"), bob.uid },
            { QStringLiteral("begindate"), day }, { QStringLiteral("enddate"), day },
            { QStringLiteral("coins"), QStringLiteral("10") },
            { QStringLiteral("address"), QStringLiteral("人民广场") } },
        alice.token);
    eid = asked.value(QStringLiteral("data")).toObject().value(QStringLiteral("id")).toString();
    const QJsonObject agreed = fixture.post(QStringLiteral("api/dating_agree"),
        { { QStringLiteral("eid"), eid }, { QStringLiteral("uid"), bob.uid },
            { QStringLiteral("uid_recv"), alice.uid } },
        bob.token);
    if (eid.isEmpty() || agreed.value(QStringLiteral("status")).toInt(-1) != 0)
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
