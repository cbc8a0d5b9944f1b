/*
 * Renders a window into a numbered PNG in the folder named by the environment, numbering the shots
 * of one journey in the order they are taken.
 */
#include "ZVSnapshotter.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace ZVTest {

ZVSnapshotter::ZVSnapshotter(const QString &journey)
    : m_journey(journey)
{
}

QString ZVSnapshotter::directory()
{
    return qEnvironmentVariable("ZELVO_SNAPSHOT_DIR");
}

bool ZVSnapshotter::isEnabled()
{
    return !directory().isEmpty();
}

QString ZVSnapshotter::shoot(QWidget *window, const QString &name)
{
    if (!isEnabled() || !window)
        return QString();
    QDir dir(directory());
    if (!dir.mkpath(QStringLiteral(".")))
        return QString();
    // Counted before saving, so a failed write leaves a gap in the numbers.
    ++m_count;
    // A 400x800 window gives 800x1600 pixels; the ratio of 2 makes render() fill them.
    QPixmap pixmap(window->size() * 2);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::white);
    window->render(&pixmap);
    const QString file
        = dir.filePath(QStringLiteral("%1-%2-%3.png").arg(m_journey).arg(m_count, 2, 10, QLatin1Char('0')).arg(name));
    return pixmap.save(file, "PNG") ? file : QString();
}

} // namespace ZVTest
