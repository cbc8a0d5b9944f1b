#pragma once

#include <QImage>

class QWidget;

namespace Platform {
class ViewController;
class WindowShell;
} // namespace Platform

// One page's phone: a fresh window shell as the key window. Put a screen at its root, advance
// the virtual clock to the moment to show, and take the picture at twice the point size.
class ZVGalleryStage {
public:
    static constexpr double kScale = 2.0;

    ZVGalleryStage();
    ~ZVGalleryStage();
    ZVGalleryStage(const ZVGalleryStage &) = delete;
    ZVGalleryStage &operator=(const ZVGalleryStage &) = delete;

    Platform::WindowShell *shell() const { return m_shell; }
    // The area screens fill (below and under the status bar).
    QWidget *rootView() const;
    // Hosts `vc` as the root screen (the stage's application owns it).
    void setRootViewController(Platform::ViewController *vc);
    // Moves the virtual clock on, letting events run between frames.
    void advance(double seconds);
    // The whole phone window as it looks now.
    QImage snap();
    // Any widget as it looks now, at the gallery's scale.
    static QImage render(QWidget *widget);

private:
    Platform::WindowShell *m_shell;
};
