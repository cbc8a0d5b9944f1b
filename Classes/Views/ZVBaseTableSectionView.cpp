/*
 * Builds a section header or footer once from its subclass's layout and takes over that layout's
 * size.
 */
#include "ZVBaseTableSectionView.h"

ZVBaseTableSectionView::ZVBaseTableSectionView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    // Without a layout the view keeps this zero size.
    resize(0, 0);
}

void ZVBaseTableSectionView::loadSectionView()
{
    if (m_sectionView)
        return;
    auto *root = new QWidget(this);
    if (!setupViewUi(root)) {
        delete root;
        return;
    }
    m_sectionView = root;
    root->move(0, 0);
    resize(root->size());
}
