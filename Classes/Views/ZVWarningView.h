#pragma once

#include "WeakRef.h"
#include "ZVWarningViewDelegate.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QGraphicsOpacityEffect;
class QLabel;
class QPushButton;

// The client's modal panel for progress, messages and confirmations: it dims the view it is
// shown in, slides (or, while loading, fades) a dark panel into the middle, and tells its
// delegate which button closed it once it has gone.
//
//     auto *panel = ZVWarningView::warningViewWithDelegate(this, 3, QStringLiteral("确定接受约会？"),
//                                                          {QStringLiteral("取消"), QStringLiteral("确定")});
//     panel->setTag(101);
//     panel->showInView(view());
//
// or, without a delegate, with a handler for the button that closed it:
//
//     ZVWarningView::showInView(view(), ZVWarningView::Plain, QStringLiteral("确定接受约会？"),
//         {QStringLiteral("取消"), QStringLiteral("确定")}, [this](unsigned index) { ... });
//
// The view it is shown in owns it until it has been removed and its delegate told; then it
// deletes itself. Keep a QPointer to close it from code with dismiss().
class ZVWarningView : public QWidget {
    Q_OBJECT
public:
    enum Type { Plain = 0, Loading = 1, Tip = 2, Error = 3 };

    static constexpr int kPanelWidth = 250;
    static constexpr int kPanelHeight = 167;
    static constexpr int kPlainPanelHeight = 150;
    static constexpr int kButtonHeight = 39;
    static constexpr double kAnimationDuration = 0.3;

    // Hears the index of the button that closed the panel, after the delegate, once it has gone.
    using Handler = std::function<void(unsigned index)>;

    static ZVWarningView *warningViewWithDelegate(
        ZVWarningViewDelegate *delegate, int type, const QString &msg, const QStringList &buttons = {});
    // Makes a panel with a handler and shows it over `view`.
    static ZVWarningView *showInView(
        QWidget *view, int type, const QString &msg, const QStringList &buttons, Handler handler = {});
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    ZVWarningViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(ZVWarningViewDelegate *delegate) { m_delegate.reset(delegate); }
    int type() const { return m_type; }
    QString msg() const { return m_msg; }
    QStringList buttons() const { return m_buttons; }
    unsigned selectedIndex() const { return m_selectedIndex; }
    QWidget *mainView() const { return m_mainView; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    void showInView(QWidget *parent);
    void dismiss();

    // How opaque the whole panel is (0 to 1); the show and hide animations move it.
    double alpha() const { return m_alpha; }
    void setAlpha(double alpha);

    // The text as it fits a label of that size and font: whole, or cut with "…".
    static QString fittedText(const QString &text, const QFont &font, const QSize &size);

public Q_SLOTS:
    void buttonSelected(QObject *button);

protected:
    void setup(QWidget *parent);
    void dismissDidFinished();

    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // The backdrop takes every touch so nothing under it can be used.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    ZVWarningView(ZVWarningViewDelegate *delegate, int type, const QString &msg, const QStringList &buttons);
    int panelHeight() const;
    QPushButton *makeButton(const QString &title, int index, int x, int width, int top);

    Platform::WeakRef<ZVWarningViewDelegate> m_delegate;
    Handler m_handler;
    int m_type = 0;
    QString m_msg;
    QStringList m_buttons;
    unsigned m_selectedIndex = 0;
    int m_tag = 0;
    double m_alpha = 1.0;
    QWidget *m_mainView = nullptr;
    QPointer<QWidget> m_host;
    QSize m_hostSize;
    QGraphicsOpacityEffect *m_opacity = nullptr;
};
