#pragma once

#include "ui_ZVEditItemsCellView.h"

#include <QWidget>

// One row of ZVEditItemsView: a check box and a text; a tap anywhere on the row flips the tick.
class ZVEditItemsCellView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 33;

    explicit ZVEditItemsCellView(QWidget *parent = nullptr);

    QLabel *selectedImageView() const { return ui.selectedImageView; }
    QLabel *itemLabel() const { return ui.itemLabel; }
    QPushButton *selectButton() const { return ui.selectButton; }

    void setItem(const QString &item);
    QString itemName() const { return ui.itemLabel->text(); }
    bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected);

public Q_SLOTS:
    void doSelected();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Ui::ZVEditItemsCellView ui;
    bool m_isSelected = false;
};
