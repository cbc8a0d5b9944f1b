#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QLabel;
class ZVEditItemsCellView;

// A list of texts with check boxes, any number ticked; selectedItems() joins the ticked ones
// with ",". It sets its own height from its rows (at least 44).
class ZVEditItemsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinimumHeight = 44;
    static inline const QString kNoOptionsText = QStringLiteral("无可用选项");

    explicit ZVEditItemsView(QWidget *parent = nullptr);

    void setItems(const QStringList &items, const QStringList &selectedItems);
    QString selectedItems() const;
    const QList<ZVEditItemsCellView *> &editItemsCellViews() const { return m_editItemsCellViews; }
    // The "无可用选项" label shown when there are no rows.
    QLabel *emptyLabel() const { return m_emptyLabel; }

Q_SIGNALS:
    // The height changed with the rows; the screen lays out what follows.
    void heightChanged(int height);

private:
    QList<ZVEditItemsCellView *> m_editItemsCellViews;
    QPointer<QLabel> m_emptyLabel;
};
