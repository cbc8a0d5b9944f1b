#pragma once

#include "Clock.h"

#include <QColor>
#include <QWidget>

namespace Platform {

// The spinning activity indicator: twelve spokes, one turn a second, on the shared clock.
// White (20 x 20), large white (37 x 37) or grey (20 x 20). Hidden while stopped unless told
// otherwise.
class ActivityIndicatorView : public QWidget {
    Q_OBJECT
public:
    enum class Style { White, WhiteLarge, Gray };
    static constexpr int kSpokes = 12;

    explicit ActivityIndicatorView(Style style = Style::White, QWidget *parent = nullptr);

    Style style() const { return m_style; }
    void setStyle(Style style);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool hides);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_timer.isActive(); }
    // The spoke drawn brightest, 0 to 11 (moves on while animating).
    int phase() const { return m_phase; }

    QSize sizeHint() const override;
    static int sideForStyle(Style style) { return style == Style::WhiteLarge ? 37 : 20; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Style m_style;
    QColor m_color;
    bool m_hidesWhenStopped = true;
    int m_phase = 0;
    Timer m_timer;
};

} // namespace Platform
