// Cold start of the client to its first painted frame (the welcome pages), beside two Qt
// windows started the same way: a bare one that draws nothing, and a plain one that shows what
// the first welcome page shows at least (one JPEG and one line of text in the app's font), the
// fair comparison. Each run launches a fresh process, offscreen, with fresh settings, and times
// it until the process reports its first paint.
//
//   bench_coldstart                  the three benchmarks and both ratios
//   bench_coldstart --bare-window    (internal) the bare window itself
//   bench_coldstart --plain-window   (internal) the window with a picture and a line of text
#include "Application.h"
#include "ApplicationMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPixmap>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

QString selfPath;
std::vector<double> zelvoTimes;
std::vector<double> bareTimes;
std::vector<double> plainTimes;

// Milliseconds from starting the process to its "first-paint" line; negative on failure.
double launchOnce(const QString &program, const QStringList &arguments)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ZELVO_FIRST_PAINT_EXIT"), QStringLiteral("1"));
    // Fresh settings (so the welcome pages show) and a runtime folder of its own (so a client
    // the user has open does not take the start over).
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForStarted(5000))
        return -1;
    QByteArray out;
    while (!out.contains("first-paint")) {
        if (!process.waitForReadyRead(10000))
            break;
        out += process.readAllStandardOutput();
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    if (!process.waitForFinished(5000))
        process.kill();
    return out.contains("first-paint") ? ms : -1;
}

void run(benchmark::State &state, const QString &program, const QStringList &arguments, std::vector<double> &times)
{
    for (auto _ : state) {
        const double ms = launchOnce(program, arguments);
        if (ms < 0) {
            state.SkipWithError("the program did not report its first paint");
            return;
        }
        times.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
}

void BM_ColdStartZelvo(benchmark::State &state)
{
    run(state, QStringLiteral(ZV_BINARY_DIR "/App/zelvo"),
        { QStringLiteral("--api-base"), QStringLiteral("http://127.0.0.1:9/") }, zelvoTimes);
}

void BM_ColdStartBareWindow(benchmark::State &state)
{
    run(state, selfPath, { QStringLiteral("--bare-window") }, bareTimes);
}

void BM_ColdStartPlainWindow(benchmark::State &state)
{
    run(state, selfPath, { QStringLiteral("--plain-window") }, plainTimes);
}

BENCHMARK(BM_ColdStartBareWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ColdStartPlainWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ColdStartZelvo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The comparison: a plain phone-sized window with the same application set-up.
int bareWindow(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(320, 568);
    Platform::exitAfterFirstPaintIfAsked(&window);
    window.show();
    return QApplication::exec();
}

// The fair comparison: a plain Qt window as a first welcome page needs it at least, the page's
// JPEG decoded and one line of text in the app's font, nothing done ahead or on the side.
int plainWindow(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(320, 568);
    auto *picture = new QLabel(&window);
    picture->setGeometry(0, 0, 320, 568);
    picture->setScaledContents(true);
    picture->setPixmap(QPixmap(QStringLiteral(ZV_SOURCE_DIR "/Resources/images/welcome_page1.jpg")));
    auto *text = new QLabel(QStringLiteral("一次邀请，一场约会"), &window);
    text->setFont(Platform::Application::appFont(24));
    text->setAlignment(Qt::AlignCenter);
    text->setGeometry(0, 320, 320, 40);
    Platform::exitAfterFirstPaintIfAsked(&window);
    window.show();
    return QApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--bare-window") == 0)
            return bareWindow(argc, argv);
        if (std::strcmp(argv[i], "--plain-window") == 0)
            return plainWindow(argc, argv);
    }
    QCoreApplication app(argc, argv);
    selfPath = QCoreApplication::applicationFilePath();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double zelvo = median(zelvoTimes);
    const double bare = median(bareTimes);
    const double plain = median(plainTimes);
    if (zelvo > 0 && bare > 0 && plain > 0)
        std::printf("median cold start to first paint: zelvo %.1f ms, bare window %.1f ms (ratio %.2f), "
                    "window with a picture and text %.1f ms (ratio %.2f)\n",
            zelvo, bare, zelvo / bare, plain, zelvo / plain);
    return 0;
}
