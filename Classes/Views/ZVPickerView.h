#pragma once

#include "PickerWheel.h"
#include "WeakRef.h"

#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

class ZVPickerView;

class ZVPickerViewDelegate {
public:
    virtual ~ZVPickerViewDelegate() = default;
    // The user confirmed; the picker has already slid out and left its parent view.
    virtual void pickerViewDidSelectedString(ZVPickerView *pickerView, const QString &string)
    {
        (void)pickerView;
        (void)string;
    }
};

// A modal panel over a view: a lightly dimmed backdrop and, sliding up from the bottom, a wheel
// of texts with cancel and confirm buttons. Confirm hands the chosen text to the delegate after
// the panel has slid out; cancel tells nothing. Once it has reported (or been cancelled) it
// leaves its parent and is deleted later, so callers keep at most a QPointer to it.
class ZVPickerView : public QWidget, protected Platform::PickerWheelDelegate {
    Q_OBJECT
public:
    static constexpr double kAnimationDuration = 0.3;
    static constexpr int kButtonAreaHeight = 59;

    static ZVPickerView *pickerViewWithDelegate(
        ZVPickerViewDelegate *delegate, const QStringList &items, quint32 selectedIndex);

    ZVPickerViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(ZVPickerViewDelegate *delegate) { m_delegate.reset(delegate); }
    QStringList items() const { return m_items; }
    quint32 selectedIndex() const { return m_selectedIndex; }
    QString selectedString() const { return m_selectedString; }
    Platform::PickerWheel *picker() const { return m_picker; }
    QWidget *mainView() const { return m_mainView; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QPushButton *confirmButton() const { return m_confirmButton; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    double alpha() const { return m_alpha; }

    void showInView(QWidget *view);
    void dismiss();
    bool isShown() const { return m_shown; }

public Q_SLOTS:
    void cancel();
    void confirm();

protected:
    explicit ZVPickerView(QWidget *parent = nullptr);

    void setup(QWidget *parent);
    void dismissDidFinished();
    // Puts the wheel on its first selection when the panel is built.
    virtual void selectInitialRows();
    void setSelectedString(const QString &string) { m_selectedString = string; }
    void setItems(const QStringList &items) { m_items = items; }
    void setSelectedIndex(quint32 index) { m_selectedIndex = index; }
    void setAlpha(double alpha);

    int numberOfComponentsInPickerView(Platform::PickerWheel *) override { return 1; }
    int numberOfRowsInComponent(Platform::PickerWheel *, int component) override;
    QString titleForRow(Platform::PickerWheel *, int row, int component) override;
    void didSelectRow(Platform::PickerWheel *, int row, int component) override;

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Platform::WeakRef<ZVPickerViewDelegate> m_delegate;
    QStringList m_items;
    quint32 m_selectedIndex = 0;
    QString m_selectedString;
    QPointer<Platform::PickerWheel> m_picker;
    QPointer<QWidget> m_mainView;
    QPointer<QPushButton> m_cancelButton;
    QPointer<QPushButton> m_confirmButton;
    double m_alpha = 0;
    int m_tag = 0;
    bool m_shown = false;
};
