#pragma once

#include <QString>

class QWidget;

namespace ZVTest {

// Writes one PNG per screen a journey passes when ZELVO_SNAPSHOT_DIR is set (otherwise does
// nothing): <dir>/<journey>-<NN>-<name>.png, rendered at twice the point size.
class ZVSnapshotter {
public:
    explicit ZVSnapshotter(const QString &journey);

    static bool isEnabled();
    static QString directory();

    // Returns the file written, empty when snapshots are off or writing failed.
    QString shoot(QWidget *window, const QString &name);

private:
    QString m_journey;
    int m_count = 0;
};

} // namespace ZVTest
