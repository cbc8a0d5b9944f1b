/*
 * Fills a reusable row from the shared appointment record and the other party's details. The name,
 * state and sex icon share one line: the name is measured, cut where the state label begins, and
 * the icon is then placed behind it. This is worked out anew for each row, since a reused cell
 * still has the previous name's width.
 */
#include "ZVMyAppointmentsListTableViewCell.h"

#include "ImageLoader.h"
#include "Images.h"

ZVMyAppointmentsListTableViewCell::ZVMyAppointmentsListTableViewCell(const QString &reuseIdentifier, QWidget *parent)
    : ZVBaseTableViewCell(reuseIdentifier, parent)
{
    loadCellView();
    for (QLabel *label : { ui.userNameLabel, ui.stateLabel, ui.itemsLabel, ui.timeLabel, ui.placeLabel })
        label->setTextFormat(Qt::PlainText);
}

void ZVMyAppointmentsListTableViewCell::setRowItem(const ZVTableRow &rowItem)
{
    // A row of another type stores null here, and the cell keeps the contents it had.
    m_rowItem = rowItem.itemAs<ZVMyAppointmentsListRowItem>();
    if (!m_rowItem || !m_rowItem->appointments)
        return;
    const ZVAppointments &a = *m_rowItem->appointments;
    const ZVPerson &p = a.person;
    Platform::ImageLoader::setImageWithURL(
        ui.userIconImageView, p.image, Platform::Images::named(QStringLiteral("avatar_placeholder.png")).toImage());

    // The name grows with its text up to the state label.
    QLabel *name = ui.userNameLabel;
    name->setText(p.nickname);
    // Measured in the font the style sheet gives it.
    name->ensurePolished();
    name->setGeometry(name->x(), name->y(), 20, name->height());
    const int fitted = name->fontMetrics().horizontalAdvance(p.nickname);
    int width = std::max(20, fitted);
    // With the name at x 70, a text 150 wide and the state label at 200, the overlap is 20 and the
    // width becomes 130. A name starting beyond the state label would give a negative width, hence
    // the floor of 0 below.
    const int overlap = name->x() + width - ui.stateLabel->x();
    if (overlap > 0)
        width -= overlap;
    name->setGeometry(name->x(), name->y(), std::max(0, width), name->height());
    ui.sexView->move(name->x() + name->width() + 5, ui.sexView->y());
    const bool male = p.isMale();
    ui.userSexMaleImageView->setVisible(male);
    ui.userSexFemaleImageView->setVisible(!male);

    ui.stateLabel->setText(a.stateMsg());
    ui.itemsLabel->setText(QStringLiteral("约会内容   %1").arg(a.item));
    ui.timeLabel->setText(QStringLiteral("%1 %2-%3").arg(a.begindate, a.begintime, a.endtime));
    ui.placeLabel->setText(a.place);
}
