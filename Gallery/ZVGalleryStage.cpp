/*
 * Runs a screen in a window shell on a virtual clock, so a picture depends on the seconds advanced
 * and not on the machine's speed. The key window, root controller and clock are reached through
 * shared objects, so use one stage at a time.
 */
#include "ZVGalleryStage.h"

#include "Application.h"
#include "Clock.h"
#include "ViewController.h"
#include "WindowShell.h"

#include <QApplication>
#include <QPainter>

#include <cmath>

ZVGalleryStage::ZVGalleryStage()
    : m_shell(new Platform::WindowShell)
{
    Platform::Application::shared()->setKeyWindow(m_shell);
    m_shell->show();
}

ZVGalleryStage::~ZVGalleryStage()
{
    // The root goes first, while its window still exists, and two virtual seconds let closing
    // animations end before the shell is deleted.
    Platform::Application::shared()->setRootViewController(nullptr);
    advance(2.0);
    Platform::Application::shared()->setKeyWindow(nullptr);
    delete m_shell;
    // Deletes what deleteLater() has queued, so it doesn't linger into the next page.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QWidget *ZVGalleryStage::rootView() const
{
    return m_shell->rootView();
}

void ZVGalleryStage::setRootViewController(Platform::ViewController *vc)
{
    Platform::Application::shared()->setRootViewController(vc);
    QCoreApplication::processEvents();
}

void ZVGalleryStage::advance(double seconds)
{
    auto &clock = Platform::Clock::instance();
    const double step = 1.0 / 60.0;
    double left = seconds;
    // 0.1 seconds runs as six frames; the tolerance keeps a rounding residue from adding a
    // seventh.
    while (left > 1e-9) {
        const double d = std::min(step, left);
        clock.advance(d);
        left -= d;
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
}

QImage ZVGalleryStage::snap()
{
    QCoreApplication::processEvents();
    return render(m_shell);
}

QImage ZVGalleryStage::render(QWidget *widget)
{
    QImage image(int(std::ceil(widget->width() * kScale)), int(std::ceil(widget->height() * kScale)),
        QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(kScale);
    image.fill(Qt::white);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return image;
}
