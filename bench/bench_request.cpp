// One ZVHTTPRequest round trip beside a bare QNetworkAccessManager exchange of the same bytes
// with the same loopback server (a ScriptedPeer on its own thread), in one run; prints the
// ratio of their real times at the end.
#include "CredentialStore.h"
#include "DeviceInfo.h"
#include "HttpTransfer.h"
#include "ScriptedPeer.h"
#include "SettingsStore.h"
#include "ZVConfig.h"
#include "ZVHTTPRequest.h"
#include "ZVSettings.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// All three benchmarks compare the received size with this text's size to tell success from
// failure.
const QByteArray kReplyBody
    = R"({"status":0,"info":"","data":{"list":[)"
      R"({"uid":"10001","nickname":"小雨","age":"24","sex":"2","credit":"8","distance":"1.2"},)"
      R"({"uid":"10002","nickname":"阿杰","age":"27","sex":"1","credit":"6","distance":"2.9"},)"
      R"({"uid":"10003","nickname":"Lily","age":"22","sex":"2","credit":"10","distance":"4.0"}]}})";

// Runs the peer on its own thread, so serving a reply does not compete for the event loop that the
// client side is waiting in. All access to the peer goes through `context`, which lives on that
// thread.
struct Server {
    QThread thread;
    QObject context;
    ZVTest::ScriptedPeer *peer = nullptr;
    QString baseUrl;

    Server()
    {
        thread.start();
        context.moveToThread(&thread);
        // Blocks until the server thread has run the lambda, so `baseUrl` is filled when the
        // constructor returns. The same call made from the server thread itself would deadlock.
        QMetaObject::invokeMethod(
            &context,
            [this] {
                peer = new ZVTest::ScriptedPeer;
                peer->setDefaultReply(ZVTest::ScriptedReply::json(kReplyBody));
                baseUrl = peer->baseUrl();
            },
            Qt::BlockingQueuedConnection);
    }
    ~Server()
    {
        // The peer is deleted on the thread that made it, which needs that thread's event loop
        // still running; hence before quit(). The wait() afterwards matters because a QThread must
        // not be destroyed while it runs.
        QMetaObject::invokeMethod(
            &context, [this] { delete peer; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
    // Good for one use: it copies the last request, empties the record and switches recording off.
    // The copy is made on the server thread, so it cannot race with a request being served.
    ZVTest::RecordedRequest takeLast()
    {
        ZVTest::RecordedRequest r;
        QMetaObject::invokeMethod(
            &context,
            [&] {
                r = peer->lastRequest();
                peer->clear();
                peer->setRecording(false);
            },
            Qt::BlockingQueuedConnection);
        return r;
    }
};

// Points at main's local Server; sample() and sampleUrl() need it set.
Server *server = nullptr;

// Ends the event loop when the request ends, noting whether the whole reply came.
struct Quitter {
    QEventLoop *loop = nullptr;
    bool ok = false;
    void listenTo(ZVHTTPRequest *r)
    {
        r->setHandler(nullptr, [this](ZVHTTPRequest *req, ZVHTTPRequest::Event event) {
            if (event == ZVHTTPRequest::Event::Finished)
                ok = req->request()->responseData().size() == kReplyBody.size();
            if (event == ZVHTTPRequest::Event::Finished || event == ZVHTTPRequest::Event::Failed)
                loop->quit();
        });
    }
};

ZVHTTPRequest *makeRequest()
{
    // The value comes first and the parameter's name second. The caller deletes the returned
    // request.
    ZVHTTPRequest *r = ZVHTTPRequest::requestWithURL(ZVConfig::apiUrl(QStringLiteral("Api/user_near")));
    r->addRequestParam(QStringLiteral("10001"), QStringLiteral("uid"));
    r->addRequestParam(1, QStringLiteral("page"));
    r->addRequestParam(20, QStringLiteral("limit"));
    return r;
}

void BM_ZVHTTPRequest(benchmark::State &state)
{
    Quitter quitter;
    for (auto _ : state) {
        QEventLoop loop;
        quitter.loop = &loop;
        quitter.ok = false;
        ZVHTTPRequest *r = makeRequest();
        quitter.listenTo(r);
        r->startAsynchronous();
        loop.exec();
        delete r;
        if (!quitter.ok) {
            state.SkipWithError("request failed");
            break;
        }
    }
}

// What one ZVHTTPRequest put on the wire, recorded once by the server.
const ZVTest::RecordedRequest &sample()
{
    static const ZVTest::RecordedRequest recorded = [] {
        QEventLoop loop;
        Quitter quitter;
        quitter.loop = &loop;
        ZVHTTPRequest *r = makeRequest();
        quitter.listenTo(r);
        r->startAsynchronous();
        loop.exec();
        delete r;
        return server->takeLast();
    }();
    return recorded;
}

QUrl sampleUrl()
{
    // Drops the base URL's last character so that a base ending in "/" and a target such as
    // "/Api/user_near" join with a single slash. The target is already percent-encoded as it was
    // sent, so it is parsed as encoded and not escaped again.
    return QUrl::fromEncoded(server->baseUrl.toUtf8().chopped(1) + sample().target);
}

// The same URL, headers and body as the request sends, through a QNetworkAccessManager of
// its own with nothing on top.
void BM_BareQNetworkAccessManager(benchmark::State &state)
{
    const QUrl url = sampleUrl();
    QNetworkAccessManager manager;
    for (auto _ : state) {
        QNetworkRequest request(url);
        // Without this the manager would keep the connection open and reuse it, and later
        // iterations would skip the cost of connecting.
        request.setRawHeader("Connection", "close");
        request.setRawHeader("Content-Type", sample().header("Content-Type"));
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        QNetworkReply *reply = manager.post(request, sample().body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const bool ok = reply->error() == QNetworkReply::NoError && reply->readAll().size() == kReplyBody.size();
        reply->deleteLater();
        if (!ok) {
            state.SkipWithError("request failed");
            break;
        }
    }
}

// The platform layer alone, for telling where any difference comes from.
void BM_HttpTransfer(benchmark::State &state)
{
    const QUrl url = sampleUrl();
    // Split into names and values once, outside the timed loop.
    const auto form = sample().formItems();
    for (auto _ : state) {
        QEventLoop loop;
        auto *t = new Platform::HttpTransfer(url);
        for (const auto &[name, value] : form)
            t->addPostValue(name, value);
        // Either signal ends the wait; the size check below then tells the outcomes apart.
        QObject::connect(t, &Platform::HttpTransfer::finished, &loop, &QEventLoop::quit);
        QObject::connect(t, &Platform::HttpTransfer::failed, &loop, &QEventLoop::quit);
        t->start();
        loop.exec();
        const bool ok = t->responseData().size() == kReplyBody.size();
        t->deleteLater();
        if (!ok) {
            state.SkipWithError("request failed");
            break;
        }
    }
}

// Real time, since most of an exchange is waiting that CPU time would not show. All three use the
// same settings and time unit, so their times can be divided directly.
BENCHMARK(BM_BareQNetworkAccessManager)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_HttpTransfer)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_ZVHTTPRequest)->UseRealTime()->MinTime(0.5);

// Keeps each benchmark's median real time per iteration (or its single run's), for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Filled only when the library reports aggregates, that is with repetitions; otherwise time()
    // falls back to `single`.
    std::map<std::string, double> median;
    std::map<std::string, double> single;
    // The fastest repetition: what the exchange costs with the least of the machine's noise
    // on top, which only ever adds.
    std::map<std::string, double> fastest;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            // The bare function name, without suffixes such as "/real_time" that the full run name
            // carries, so main can look results up by function.
            const std::string name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                median[name] = run.GetAdjustedRealTime();
            } else if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                // Each repetition overwrites the one before, whereas `fastest` keeps the minimum:
                // runs of 120, 100 and 110 leave 110 here and 100 there.
                single[name] = run.GetAdjustedRealTime();
                auto [it, added] = fastest.emplace(name, run.GetAdjustedRealTime());
                if (!added)
                    it->second = std::min(it->second, run.GetAdjustedRealTime());
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double fastestTime(const std::string &name) const
    {
        // Answers 0 for a benchmark that did not run, for instance one filtered out on the command
        // line; main tests for that before dividing.
        auto it = fastest.find(name);
        return it == fastest.end() ? 0 : it->second;
    }
    double time(const std::string &name) const
    {
        if (auto it = median.find(name); it != median.end())
            return it->second;
        auto it = single.find(name);
        return it == single.end() ? 0 : it->second;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir scratch;
    Platform::SettingsStore::setFilePath(scratch.path() + QStringLiteral("/settings.ini"));
    Platform::CredentialStore::setStandardServiceName(QStringLiteral("zelvo-bench-request"));
    Server loopback;
    server = &loopback;
    ZVConfig::setApiBaseUrl(loopback.baseUrl);
    ZVSettings::setValue(ZVSettings::ZVTOKEN, QStringLiteral("bench-token-0123456789abcdef"));
    // The result is dropped: asking once here keeps whatever the first call costs out of the
    // timings.
    Platform::DeviceInfo::current().advertisingIdentifier();
    // Recorded once up front, so the server records nothing while any benchmark runs.
    sample();

    // Loopback timings swing with the machine's load: by default repeat, interleaved, and
    // compare medians.
    std::vector<char *> args(argv, argv + argc);
    // The argument list holds pointers into these two strings, so they have to stay alive and
    // unchanged while it is in use.
    std::string repetitions = "--benchmark_repetitions=15";
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    bool given = false;
    // rfind with position 0 matches only at the start, so this is a prefix test. Passing
    // "--benchmark_repetitions=3" leaves out both defaults, the interleaving too.
    for (char *a : args)
        given = given || std::string(a).rfind("--benchmark_repetitions", 0) == 0;
    if (!given) {
        args.push_back(repetitions.data());
        args.push_back(interleave.data());
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.time("BM_ZVHTTPRequest");
    const double transfer = reporter.time("BM_HttpTransfer");
    const double bare = reporter.time("BM_BareQNetworkAccessManager");
    if (bare > 0) {
        // With medians of 300 and 200 this prints 1.500: the full request takes half as long again
        // as the bare exchange.
        if (ours > 0)
            std::printf("ratio ZVHTTPRequest / bare QNetworkAccessManager: %.3f\n", ours / bare);
        if (transfer > 0)
            std::printf("ratio HttpTransfer / bare QNetworkAccessManager: %.3f\n", transfer / bare);
    }
    // Only the divisor is checked here; a benchmark that did not run shows as 0.000.
    if (const double fastestBare = reporter.fastestTime("BM_BareQNetworkAccessManager"); fastestBare > 0) {
        std::printf("fastest repetitions: ZVHTTPRequest / bare %.3f, HttpTransfer / bare %.3f\n",
            reporter.fastestTime("BM_ZVHTTPRequest") / fastestBare,
            reporter.fastestTime("BM_HttpTransfer") / fastestBare);
    }
    benchmark::Shutdown();
    server = nullptr;
    return 0;
}
