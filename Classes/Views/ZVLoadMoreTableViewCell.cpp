/*
 * Puts a spinner into the place the layout reserves and lets the table start and stop it.
 */
#include "ZVLoadMoreTableViewCell.h"

ZVLoadMoreTableViewCell::ZVLoadMoreTableViewCell(const QString &reuseIdentifier, QWidget *parent)
    : ZVBaseTableViewCell(reuseIdentifier, parent)
{
    // Must come first, since the spinner's parent and size are taken from the layout's widgets.
    loadCellView();
    // The spinner sits where the layout keeps its place.
    QWidget *place = ui.activityIndicatorPlace;
    m_activityIndicatorView = new Platform::ActivityIndicatorView(Platform::ActivityIndicatorView::Style::Gray, place);
    m_activityIndicatorView->setGeometry(place->rect());
}

void ZVLoadMoreTableViewCell::setRowItem(const ZVTableRow &rowItem)
{
    // Just keeps the item; the spinner is started and stopped separately.
    m_item = rowItem.itemAs<ZVLoadMoreRowItem>();
}

void ZVLoadMoreTableViewCell::startActivityIndicator()
{
    m_activityIndicatorView->startAnimating();
}

void ZVLoadMoreTableViewCell::stopActivityIndicator()
{
    m_activityIndicatorView->stopAnimating();
}
