#include "WindowShell.h"

#include "Clock.h"
#include "StyleSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>

namespace Platform {

namespace {
class StatusBar : public QWidget {
public:
    explicit StatusBar(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    bool light = true;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink = light ? Qt::white : Qt::black;
        p.setPen(ink);
        QFont f = font();
        f.setPixelSize(12);
        f.setBold(true);
        p.setFont(f);
        const QDateTime now = Clock::instance().now().toTimeZone(Clock::instance().timeZone());
        p.drawText(rect(), Qt::AlignCenter, now.toString(QStringLiteral("HH:mm")));
        f.setBold(false);
        p.setFont(f);
        p.drawText(rect().adjusted(6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Zelvo"));
        // Battery.
        const QRectF battery(width() - 30, 6, 22, 9);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(battery, 2, 2);
        p.fillRect(battery.adjusted(2, 2, -6, -2), ink);
        p.fillRect(QRectF(battery.right() + 1, 9, 1.5, 3), ink);
    }
};
} // namespace

WindowShell::WindowShell(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Zelvo"));
    setFixedSize(kWidth, kHeight);
    m_root = new QWidget(this);
    m_root->setGeometry(0, 0, kWidth, kHeight);
    m_root->setObjectName(QStringLiteral("rootView"));
    m_root->setAutoFillBackground(true);
    QPalette pal = m_root->palette();
    pal.setColor(QPalette::Window, StyleSheet::app().color(QStringLiteral("canvas")));
    m_root->setPalette(pal);
    auto *bar = new StatusBar(this);
    bar->setGeometry(0, 0, kWidth, kStatusBarHeight);
    m_statusBar = bar;
    m_statusBar->raise();
}

void WindowShell::setLightStatusBar(bool light)
{
    m_light = light;
    static_cast<StatusBar *>(m_statusBar)->light = light;
    m_statusBar->update();
}

void WindowShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_root->setGeometry(0, 0, width(), height());
    m_statusBar->setGeometry(0, 0, width(), kStatusBarHeight);
    m_statusBar->raise();
}

} // namespace Platform
