#pragma once

#include <QWidget>

namespace Platform {

// The phone-shaped window: a 20-point status bar strip over a 320 x 548 content area,
// scaled up as a whole for the screen. Screens are laid out in points inside it.
class WindowShell : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 568;
    static constexpr int kStatusBarHeight = 20;

    explicit WindowShell(QWidget *parent = nullptr);

    // The root area screens fill (the whole 320 x 568; the status bar is drawn over its top 20).
    QWidget *rootView() const { return m_root; }
    void setLightStatusBar(bool light);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_root;
    QWidget *m_statusBar;
    bool m_light = true;
};

} // namespace Platform
