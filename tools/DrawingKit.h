// What the picture-drawing tools share: the 2x canvas, the painter set-up, the interface font, the common
// colours and writing the pictures into the output folder.
#pragma once

#include <QColor>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cstdio>
#include <span>
#include <utility>

namespace DrawingKit {

inline const QColor kTheme(32, 188, 181);
inline constexpr int kScale = 2;

// A canvas of the given size in points, transparent, or white and without alpha when opaque.
inline QImage canvas(int wPoints, int hPoints, bool opaque = false)
{
    QImage image(
        wPoints * kScale, hPoints * kScale, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    image.fill(opaque ? Qt::white : Qt::transparent);
    return image;
}

// Smooth drawing, in points.
inline void prepare(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.scale(kScale, kScale);
}

// The interface font at a size in points, for drawing without the painter's scale.
inline QFont uiFont(double points, bool bold = false)
{
    QFont f(QStringLiteral("WenQuanYi Micro Hei"));
    f.setPixelSize(qRound(points * kScale));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// The output folder named by the only argument, created if missing. Returns 0, or the code to exit with.
inline int outputFolder(int argc, char **argv, const char *toolName, QDir &out)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", toolName);
        return 2;
    }
    out.setPath(QString::fromLocal8Bit(argv[1]));
    return out.mkpath(QStringLiteral(".")) ? 0 : 1;
}

using NamedImage = std::pair<const char *, QImage>;

// Writes each picture under its name: ".jpg" names as JPEG (they decode several times faster at start-up, which
// suits the full-screen pages), the others as PNG. Returns the number that could not be written.
inline int saveAll(const QDir &out, std::span<const NamedImage> images)
{
    int failures = 0;
    for (const auto &[name, image] : images) {
        const QString path = out.filePath(QString::fromUtf8(name));
        const bool jpeg = path.endsWith(QLatin1String(".jpg"));
        if (!image.save(path, jpeg ? "JPEG" : "PNG", jpeg ? 92 : -1)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            ++failures;
        }
    }
    return failures;
}

} // namespace DrawingKit
