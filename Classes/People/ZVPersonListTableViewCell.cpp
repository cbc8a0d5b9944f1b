/*
 * Draws one nearby person into a reusable table cell. setRowItem keeps the item and refills the
 * views from it, so a reused cell shows nothing of its former person. The age, height, weight and
 * price texts come from static helpers that need no cell.
 */
#include "ZVPersonListTableViewCell.h"

#include "ImageLoader.h"
#include "ImageView.h"
#include "ZVCharmStarsView.h"
#include "ZVText.h"

#include <cmath>

ZVPersonListTableViewCell::ZVPersonListTableViewCell(const QString &reuseIdentifier, QWidget *parent)
    : ZVBaseTableViewCell(reuseIdentifier, parent)
{
    // Must come first: the lines below work on the views of the loaded layout.
    loadCellView();
    ui.userIconImageView->setContentMode(Platform::ImageView::ContentMode::ScaleAspectFill);
    // Names and offers come from the service. With QLabel's default format a nickname such as
    // "<b>Li</b>" would be rendered as markup.
    for (QLabel *label : { ui.userNameLabel, ui.infoLabel, ui.profileLabel, ui.priceLabel })
        label->setTextFormat(Qt::PlainText);
}

QString ZVPersonListTableViewCell::infoText(const ZVPerson &person)
{
    return QStringLiteral("%1岁    %2cm    %3kg")
        .arg(ZVText::intValue(person.age))
        .arg(ZVText::intValue(person.height))
        .arg(ZVText::intValue(person.weight));
}

QString ZVPersonListTableViewCell::priceText(const ZVProfile &profile)
{
    // "%.0f" of a single-precision value: rounded half to even like printf.
    const float price = ZVText::floatValue(profile.price_option);
    // 2.5 is shown as 2 and 3.5 as 4.
    return QString::asprintf("%.0f", double(price)) + QStringLiteral("Zelvo币");
}

void ZVPersonListTableViewCell::setRowItem(const ZVTableRow &rowItem)
{
    m_item = rowItem.itemAs<ZVPersonListRowItem>();
    if (!m_item)
        return;
    const ZVPerson &p = m_item->person;
    Platform::ImageLoader::setImageWithURL(ui.userIconImageView, p.image);

    // The name takes what it needs up to the price; the sex mark follows it.
    ui.userNameLabel->ensurePolished();
    // Measured only after polishing, since a style sheet can still change the font until then.
    QFontMetrics metrics(ui.userNameLabel->font());
    // Keeps room for the sex mark before the price. With the name at x 100 and the price at x 260,
    // maxName is 136; a text 90 wide gives a label of 92 and puts the mark at 196.
    const int maxName = ui.priceLabel->x() - ui.userNameLabel->x() - 24;
    ui.userNameLabel->setText(metrics.elidedText(p.nickname, Qt::ElideRight, maxName));
    const int nameWidth = std::min(maxName, metrics.horizontalAdvance(ui.userNameLabel->text()) + 2);
    ui.userNameLabel->resize(nameWidth, ui.userNameLabel->height());
    const bool male = p.isMale();
    for (QLabel *mark : { ui.sexMaleIconImageView, ui.sexFemaleIconImageView })
        mark->move(ui.userNameLabel->x() + nameWidth + 4, mark->y());
    ui.sexMaleIconImageView->setVisible(male);
    ui.sexFemaleIconImageView->setVisible(!male);

    ui.infoLabel->setText(infoText(p));
    ui.profileLabel->setText(QStringLiteral("约会内容:") + p.profile.item_option);
    ZVCharmStarsView::showCredit(
        { ui.star1ImageView, ui.star2ImageView, ui.star3ImageView, ui.star4ImageView, ui.star5ImageView }, p.credit);
    ui.priceLabel->setText(priceText(p.profile));
}
