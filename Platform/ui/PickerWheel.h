#pragma once

#include "WeakRef.h"

#include <QList>
#include <QString>
#include <QWidget>

namespace Platform {

class PickerWheel;

// Where a wheel gets its rows and tells which row the user stopped on.
class PickerWheelDelegate {
public:
    virtual ~PickerWheelDelegate() = default;
    virtual int numberOfComponentsInPickerView(PickerWheel *) { return 1; }
    virtual int numberOfRowsInComponent(PickerWheel *, int /*component*/) { return 0; }
    virtual QString titleForRow(PickerWheel *, int /*row*/, int /*component*/) { return {}; }
    // The user brought a row to rest under the selection bar (not sent for selectRow()).
    virtual void didSelectRow(PickerWheel *, int /*row*/, int /*component*/) { }
};

// A phone-style spinning wheel of texts with one or more columns, drawn on a drum with a
// selection bar. The user drags a column (or uses the mouse wheel, a click on a row, or the
// arrow keys); when it settles on a row the delegate hears didSelectRow.
class PickerWheel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultWidth = 320;
    static constexpr int kDefaultHeight = 216;
    static constexpr int kRowHeight = 36;
    // How long a column takes to settle on its row once let go.
    static constexpr double kSettleDuration = 0.25;

    explicit PickerWheel(QWidget *parent = nullptr);

    void setDelegate(PickerWheelDelegate *delegate) { m_delegate.reset(delegate); }
    PickerWheelDelegate *delegate() const { return m_delegate.get(); }

    void setShowsSelectionIndicator(bool shows);
    bool showsSelectionIndicator() const { return m_showsSelectionIndicator; }

    // Asks the delegate again. A column keeps its selected row, moved into range.
    void reloadAllComponents();
    void reloadComponent(int component);

    int numberOfComponents() const { return int(m_columns.size()); }
    int numberOfRowsInComponent(int component) const;
    QString titleForRow(int row, int component) const;

    // Moves a column to a row without telling the delegate; -1 when the column is empty.
    void selectRow(int row, int component, bool animated = false);
    int selectedRowInComponent(int component) const;

    // Does what a user's turn of the wheel does: brings the row under the bar and, once it is at
    // rest (after kSettleDuration when animated), tells the delegate.
    void userSelectRow(int row, int component, bool animated = true);
    // Whether a column is still moving.
    bool isSpinning(int component) const;

    QSize sizeHint() const override { return QSize(kDefaultWidth, kDefaultHeight); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Column {
        QStringList titles;
        double offset = 0; // in rows; the row under the bar is round(offset)
        int selected = -1;
        bool spinning = false;
    };

    QRect columnRect(int component) const;
    int componentAt(const QPoint &pos) const;
    void loadColumn(int component);
    void settle(int component, int row, bool animated, bool notify);
    void drawColumn(QPainter &p, int component) const;

    WeakRef<PickerWheelDelegate> m_delegate;
    QList<Column> m_columns;
    bool m_showsSelectionIndicator = true;

    // Dragging.
    int m_dragComponent = -1;
    double m_dragStartY = 0;
    double m_dragStartOffset = 0;
    double m_lastMoveY = 0;
    double m_lastMoveTime = 0;
    double m_velocity = 0; // rows per second
    bool m_dragged = false;
};

} // namespace Platform
