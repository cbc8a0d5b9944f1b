// zelvo-gallery DIR [NAME...]: renders every gallery page (or those whose names start with one of
// the NAMEs) offscreen, one PNG per page into DIR, at twice the point size.

#include "Application.h"
#include "Clock.h"
#include "SettingsStore.h"
#include "Snapshot.h"
#include "ZVAppNavigator.h"
#include "ZVGallery.h"
#include "ZVGalleryStage.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {
// Layout faults that only log (an action naming no slot) fail the run, page by page.
int g_layoutWarnings = 0;
QtMessageHandler g_previousHandler = nullptr;

void countLayoutWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.contains(QLatin1String(": no slot ")))
        ++g_layoutWarnings;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Pages open the screens of other subsystems as the launched client does.
    ZVAppNavigator::install();
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.first() == QLatin1String("--help")) {
        err << "usage: zelvo-gallery DIR [NAME...]\n";
        return args.isEmpty() ? 2 : 0;
    }
    const QString dir = args.first();
    if (!QDir().mkpath(dir)) {
        err << "cannot create " << dir << "\n";
        return 1;
    }
    const QStringList only = args.mid(1);

    // Pictures are stills: time stands still unless a page moves it; settings stay private.
    Platform::Clock::useVirtualTime();
    QTemporaryDir scratch;
    Platform::SettingsStore::setFilePath(scratch.path() + QStringLiteral("/settings.ini"));
    Platform::Application::installAppLooks();
    Platform::Snapshot::setScale(ZVGalleryStage::kScale);

    g_previousHandler = qInstallMessageHandler(countLayoutWarnings);
    int written = 0;
    int failed = 0;
    for (const ZVGallery::Page &page : ZVGallery::pages()) {
        if (!only.isEmpty()
            && std::none_of(only.begin(), only.end(), [&](const QString &p) { return page.name.startsWith(p); }))
            continue;
        const int warningsBefore = g_layoutWarnings;
        const QImage image = page.render ? page.render() : QImage();
        const QString file = QDir(dir).filePath(page.name + QStringLiteral(".png"));
        if (image.isNull() || !image.save(file) || g_layoutWarnings != warningsBefore) {
            err << "failed: " << page.name << "\n";
            ++failed;
            continue;
        }
        out << file << "\n";
        ++written;
    }
    out << written << " pages written" << (failed ? QStringLiteral(", %1 failed").arg(failed) : QString()) << "\n";
    return failed ? 1 : 0;
}
