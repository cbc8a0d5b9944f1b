// Building the nearby list's records from one parsed reply of 1,000 people, beside parsing the
// same bytes. The records should cost no more than the parse they come from.
#include "ZVDictionary.h"
#include "ZVPerson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// BM_BuildPersons also checks the parsed array against this count. The usernames in makeReply pad
// i to four digits, so they keep one length up to 10,000 people.
constexpr int personCount = 1000;

// A reply as the service sends it: some numbers as numbers, some as texts, Chinese texts,
// millisecond times beyond 2^32, and the dating terms nested in each person.
QByteArray makeReply()
{
    static const char *const nicknames[] = { "小雨", "阿杰", "晴天", "Lily", "木子", "一只猫" };
    static const char *const cities[] = { "上海", "北京", "杭州", "广州", "成都" };
    QJsonArray people;
    for (int i = 0; i < personCount; ++i) {
        const QString uid = QString::number(100000 + i);
        // The id is a number while the uid is text, so one record needs both conversions. The
        // price cycles with i: 299 gives "399.00" and 300 starts again at "100.00". Every third
        // comment is an empty string.
        QJsonObject profile {
            { QStringLiteral("id"), 5000 + i },
            { QStringLiteral("uid"), uid },
            { QStringLiteral("city_option"), QString::fromUtf8(cities[i % 5]) },
            { QStringLiteral("sex_option"), i % 2 ? QStringLiteral("1") : QStringLiteral("0") },
            { QStringLiteral("item_option"), QStringLiteral("吃饭,看电影,唱歌") },
            { QStringLiteral("place_option"), QStringLiteral("咖啡厅,餐厅") },
            { QStringLiteral("start_time"), QStringLiteral("18:00:00") },
            { QStringLiteral("end_time"), QStringLiteral("22:30:00") },
            { QStringLiteral("price_option"), QString::number(100 + i % 300) + QStringLiteral(".00") },
            { QStringLiteral("comment"), i % 3 ? QStringLiteral("周末有空，欢迎约我") : QString() },
        };
        // The padded index completes an 11-digit username: i = 42 gives "13800130042". The
        // create_time goes out as a JSON number and lastlogin_time as text, both in milliseconds,
        // so neither fits 32 bits. For three people in four mask_code is the four-letter text
        // "null", not a JSON null.
        QJsonObject person {
            { QStringLiteral("id"), uid },
            { QStringLiteral("uid"), uid },
            { QStringLiteral("username"), QStringLiteral("1380013%1").arg(i, 4, 10, QLatin1Char('0')) },
            { QStringLiteral("create_time"), qint64(1766044800123LL) + i * 1000LL },
            { QStringLiteral("lastlogin_time"), QString::number(qint64(1766131200456LL) + i) },
            { QStringLiteral("status"), 1 },
            { QStringLiteral("age"), 20 + i % 20 },
            { QStringLiteral("height"), QString::number(155 + i % 35) },
            { QStringLiteral("weight"), 45 + i % 40 },
            { QStringLiteral("vocation"), QStringLiteral("设计师") },
            { QStringLiteral("nickname"), QString::fromUtf8(nicknames[i % 6]) },
            { QStringLiteral("reg_ip"), QStringLiteral("127.0.0.1") },
            { QStringLiteral("signature"), QStringLiteral("生活不止眼前的苟且，还有诗和远方") },
            { QStringLiteral("like"), QStringLiteral("旅行,电影,美食") },
            { QStringLiteral("mask_code"), i % 4 ? QStringLiteral("null") : QStringLiteral("爱笑") },
            { QStringLiteral("image"), QStringLiteral("http://127.0.0.1:8080/uploads/%1.jpg").arg(uid) },
            { QStringLiteral("sex"), i % 2 },
            { QStringLiteral("city"), QString::fromUtf8(cities[i % 5]) },
            { QStringLiteral("lng"), QStringLiteral("121.4737") },
            { QStringLiteral("lat"), 31.2304 + i * 1e-4 },
            { QStringLiteral("credit"), QString::number(i % 11) },
            { QStringLiteral("profile"), profile },
        };
        // One person in ten carries an explicit null distance; the other 900 have no such key, so
        // the records meet both cases.
        if (i % 10 == 0)
            person.insert(QStringLiteral("distance"), QJsonValue::Null);
        people.append(person);
    }
    const QJsonObject reply { { QStringLiteral("status"), 0 }, { QStringLiteral("info"), QString() },
        { QStringLiteral("data"), people } };
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

const QByteArray &replyBytes()
{
    // Built once, on the first call, and shared by both benchmarks, so they work on identical
    // bytes. main asks for the size before the benchmarks run, which keeps the building out of the
    // timings.
    static const QByteArray bytes = makeReply();
    return bytes;
}

void BM_ParseReply(benchmark::State &state)
{
    const QByteArray &bytes = replyBytes();
    for (auto _ : state) {
        // The document lives inside the loop, so the time covers freeing the parsed tree as well
        // as making it.
        QJsonDocument doc = QJsonDocument::fromJson(bytes);
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_BuildPersons(benchmark::State &state)
{
    // Parsed once, ahead of the timed loop, so that only the making of records is measured.
    const QJsonDocument doc = QJsonDocument::fromJson(replyBytes());
    const QJsonArray data = ZVDictionary(doc.object()).getValidArrayValueFromDic("data");
    for (auto _ : state) {
        // A new vector each time: the time includes destroying the 1,000 records. Reserving first
        // avoids regrowth, which would add moves or copies of records to the figure.
        std::vector<ZVPerson> people;
        people.reserve(data.size());
        for (const QJsonValue &value : data)
            people.push_back(ZVPerson::modelWithDictionary(value));
        benchmark::DoNotOptimize(people.data());
        benchmark::ClobberMemory();
    }
    // With an empty or short array the loop would still run and look very fast; the error marks
    // such a result as invalid.
    if (data.size() != personCount)
        state.SkipWithError("fixture did not parse");
    state.SetItemsProcessed(state.iterations() * data.size());
}

// Both benchmarks need the same unit, because RatioReporter stores times already scaled to each
// run's unit and main divides them directly.
BENCHMARK(BM_ParseReply)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildPersons)->Unit(benchmark::kMicrosecond);

// Prints the build/parse ratio after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            // With repetitions the mean is reported after the single runs and overwrites them
            // under the same function name. Other aggregates, such as the median and deviation,
            // are passed over.
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "mean")
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::fprintf(stdout, "reply: %d people, %lld bytes\n", personCount, static_cast<long long>(replyBytes().size()));
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // A filter on the command line can leave either benchmark out; the ratio is then not printed.
    // Parsing in 2,000 µs and building in 1,500 µs would print 0.750, and anything above 1 means
    // the records cost more than the parse.
    const auto parse = reporter.times.find("BM_ParseReply");
    const auto build = reporter.times.find("BM_BuildPersons");
    if (parse != reporter.times.end() && build != reporter.times.end() && parse->second > 0)
        std::fprintf(stdout, "build / parse = %.3f\n", build->second / parse->second);
    return 0;
}
