#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;

namespace Platform {

// One row of a table. Cells are made by the table's data source, handed out again by their
// reuse identifier once their row scrolls away, and owned by the table.
class TableViewCell : public QWidget {
    Q_OBJECT
public:
    enum class Style { Default, Value1, Value2, Subtitle };
    enum class SelectionStyle { None, Blue, Gray, Default };

    explicit TableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent = nullptr);
    explicit TableViewCell(const QString &reuseIdentifier = QString(), QWidget *parent = nullptr)
        : TableViewCell(Style::Default, reuseIdentifier, parent)
    {
    }

    QString reuseIdentifier() const { return m_reuseIdentifier; }
    Style style() const { return m_style; }

    // The area the cell's own views go in; it fills the cell.
    QWidget *contentView() const { return m_contentView; }
    // A plain text line, made on first use.
    QLabel *textLabel();

    // Called before the table hands the cell out again for another row.
    virtual void prepareForReuse();

    // Highlighted while a touch rests on the row; selected after a tap, until deselected.
    virtual void setHighlighted(bool highlighted, bool animated = false);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isSelected() const { return m_selected; }
    SelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(SelectionStyle style);

    // White by default; a transparent colour lets the table show through.
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color);

    // The thin line under the row; the table switches it with its separator style.
    void setSeparatorVisible(bool visible);
    bool isSeparatorVisible() const { return m_separatorVisible; }

    // A sideways swipe across the row (dx < 0: to the left). Cells with swipe actions override.
    virtual void didSwipe(double dx) { (void)dx; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateSeparator();

    QString m_reuseIdentifier;
    Style m_style;
    QWidget *m_contentView;
    QLabel *m_textLabel = nullptr;
    QWidget *m_separator = nullptr;
    bool m_highlighted = false;
    bool m_selected = false;
    bool m_separatorVisible = false;
    SelectionStyle m_selectionStyle = SelectionStyle::Default;
    QColor m_backgroundColor = Qt::white;
};

} // namespace Platform
