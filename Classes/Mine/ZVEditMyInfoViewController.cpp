/*
 * Moves the dating preferences between the service and the form. loadData() fetches a page and
 * showPreferences() spreads it over the widgets, which then hold the edits themselves; the switch
 * is the exception, kept in m_showUserInfo. Picker choices come back through one delegate method
 * that tells them apart by tag, and doSaveMyInfo() reads the widgets again, so the label texts
 * double as the stored values. The two item lists vary in height, and layoutSections() restacks
 * the sections when either reports a change.
 */
#include "ZVEditMyInfoViewController.h"

#include "ScrollView.h"
#include "ZVCharmStarsView.h"
#include "ZVCityPickerView.h"
#include "ZVMineApi.h"
#include "ZVScrollContent.h"
#include "ZVText.h"

#include <QJsonArray>

namespace {
QString orDefault(const QString &text, const QString &fallback)
{
    return text.isEmpty() ? fallback : text;
}
} // namespace

ZVEditMyInfoViewController::ZVEditMyInfoViewController(const ZVPerson &person, QObject *parent)
    : ZVScreen(parent)
    , m_person(person)
{
}

ZVEditMyInfoViewController *ZVEditMyInfoViewController::initFromUserInfoWithPerson(const ZVPerson &person)
{
    return new ZVEditMyInfoViewController(person);
}

QList<QLabel *> ZVEditMyInfoViewController::starImageViews() const
{
    return { ui.userStar1ImageView, ui.userStar2ImageView, ui.userStar3ImageView, ui.userStar4ImageView,
        ui.userStar5ImageView };
}

QStringList ZVEditMyInfoViewController::timeOptions()
{
    // Gives 48 entries. The hour is not padded, so a pick reads "9:30:00" while the default shown
    // for a missing time is "00:00:00".
    QStringList times;
    for (int hour = 0; hour < 24; ++hour)
        for (const char *minutes : { "00", "30" })
            times.append(QStringLiteral("%1:%2:00").arg(hour).arg(QLatin1StringView(minutes)));
    return times;
}

QString ZVEditMyInfoViewController::normalisedPrice(const QString &text)
{
    // Reads the leading whole number in 64 bits and prints it back, which drops blanks, leading
    // zeros and any tail: " 007" gives "7", "12.5" gives "12", "abc" gives "0". A number too large
    // for int keeps its digits, because intValue() stops at the type's limit instead of wrapping
    // round to 0.
    const QString digits = QString::number(ZVText::integerValue(text));
    return ZVText::intValue(digits) == 0 ? QStringLiteral("0") : digits;
}

void ZVEditMyInfoViewController::viewDidLoad()
{
    ZVBaseViewController::viewDidLoad();
    ZVScrollContent::adopt(ui.mainScrollView);
    // The city comes from the service; plain text keeps QLabel from rendering markup in it.
    ui.userCityLabel->setTextFormat(Qt::PlainText);
    // Connected before loadData(), so the lists' first filling already moves the sections below
    // them.
    connect(ui.itemsEditItemView, &ZVEditItemsView::heightChanged, this, [this] { layoutSections(); });
    connect(ui.placesEditItemView, &ZVEditItemsView::heightChanged, this, [this] { layoutSections(); });
    setShowUserInfo(true);
    ZVCharmStarsView::showCredit(starImageViews(), QString());
    loadData();
}

void ZVEditMyInfoViewController::loadData()
{
    send(ZVMineApi::eventInfo(), [this](const ZVMineApi::DatingPage &page) { showPreferences(page); });
}

void ZVEditMyInfoViewController::showPreferences(const ZVMineApi::DatingPage &page)
{
    const ZVMineApi::DatingPreferences &p = page.preferences;
    ui.userCityLabel->setText(orDefault(p.city_option, ZVCityPickerView::kAnyCityName));
    ui.userSexLabel->setText(ZVText::boolValue(p.sex_option) ? QStringLiteral("男") : QStringLiteral("女"));
    // Skipping empty parts makes an empty string an empty list instead of one nameless choice;
    // "a,,b" gives a and b.
    const auto chosen = [](const QString &names) { return names.split(QLatin1Char(','), Qt::SkipEmptyParts); };
    ui.itemsEditItemView->setItems(page.items, chosen(p.item_option));
    ui.placesEditItemView->setItems(page.placeItems, chosen(p.place_option));
    ui.userBeginTimeLabel->setText(orDefault(p.start_time, QStringLiteral("00:00:00")));
    ui.userEndTimeLabel->setText(orDefault(p.end_time, QStringLiteral("00:00:00")));
    ui.userPriceTextField->setText(QString::number(ZVText::intValue(p.price_option)));
    ZVCharmStarsView::showCredit(starImageViews(), page.credit);
    ui.descTextField->setText(p.comment);
    // Hidden unless the service says otherwise: a missing flag keeps the profile out of sight.
    const QString &hide = p.hide_profile;
    setShowUserInfo(
        hide.isEmpty() || hide.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || hide == QLatin1String("1"));
    layoutSections();
}

// Stacks the items, places and bottom sections, each as tall as its content needs. With the items
// section at 100 and its list at y 30 and 120 high, the section is 150 high and places starts at
// 100 + 150 + 9 = 259; if places is 90 high, the bottom section starts at 259 + 90 + 9 = 358. The
// top section's position is read and written back unchanged, so the pass can be repeated without
// drift.
void ZVEditMyInfoViewController::layoutSections()
{
    Platform::ScrollView *scroll = ui.mainScrollView;
    const auto place = [scroll](QWidget *section, int y, int height) {
        const QRectF frame(section->x(), y, section->width(), height);
        scroll->setSubviewFrame(section, frame);
        // Resized at once as well, since the steps below read the section's height() to place the
        // next one.
        section->resize(int(frame.width()), height);
    };
    const int itemsHeight = ui.itemsEditItemView->y() + ui.itemsEditItemView->height();
    const int itemsTop = int(scroll->subviewFrame(ui.itemsView).y());
    place(ui.itemsView, itemsTop, itemsHeight);
    const int placesTop = itemsTop + itemsHeight + kSectionGap;
    place(ui.placesView, placesTop, ui.placesEditItemView->y() + ui.placesEditItemView->height());
    const int bottomTop = placesTop + ui.placesView->height() + kSectionGap;
    place(ui.bottomView, bottomTop, ui.bottomView->height());
    // The bottom section's left margin is reused as the blank space beneath it.
    const double bottomInset = scroll->subviewFrame(ui.bottomView).x();
    scroll->setContentSize(QSizeF(scroll->width(), bottomTop + ui.bottomView->height() + bottomInset));
}

// Sets the flag and the switch picture together so they can't disagree. Here true means hidden:
// showPreferences() passes in the hide flag, and the save sends true as hide_profile "1".
void ZVEditMyInfoViewController::setShowUserInfo(bool show)
{
    m_showUserInfo = show;
    ui.isHideUserInfoImageView->setPixmap(
        QPixmap(show ? QStringLiteral(":/images/switch_on.png") : QStringLiteral(":/images/switch_off.png")));
}

void ZVEditMyInfoViewController::doEndEditing()
{
    ui.userPriceTextField->clearFocus();
    ui.descTextField->clearFocus();
}

void ZVEditMyInfoViewController::showPicker(int tag, const QStringList &items)
{
    doEndEditing();
    ZVPickerView *picker = ZVPickerView::pickerViewWithDelegate(this, items, 0);
    // The tag is what pickerViewDidSelectedString() uses to find the label, so it must be set
    // before the picker can answer.
    picker->setTag(tag);
    picker->showInView(view());
}

void ZVEditMyInfoViewController::doChooseCity()
{
    doEndEditing();
    ZVCityPickerView *picker = ZVCityPickerView::cityPickerViewWithDelegate(this);
    picker->setTag(CityPicker);
    picker->showInView(view());
}

void ZVEditMyInfoViewController::doChooseSex()
{
    showPicker(SexPicker, { QStringLiteral("女"), QStringLiteral("男") });
}

void ZVEditMyInfoViewController::doChooseBeginTime()
{
    showPicker(BeginTimePicker, timeOptions());
}

void ZVEditMyInfoViewController::doChooseEndTime()
{
    showPicker(EndTimePicker, timeOptions());
}

// Changes a label and sends nothing; the choice reaches the service with the next save. City picks
// arrive here too, under their own tag.
void ZVEditMyInfoViewController::pickerViewDidSelectedString(ZVPickerView *pickerView, const QString &string)
{
    if (!pickerView)
        return;
    switch (pickerView->tag()) {
    case CityPicker:
        ui.userCityLabel->setText(string);
        break;
    case SexPicker:
        ui.userSexLabel->setText(string);
        break;
    case BeginTimePicker:
        ui.userBeginTimeLabel->setText(string);
        break;
    case EndTimePicker:
        ui.userEndTimeLabel->setText(string);
        break;
    default:
        break;
    }
}

void ZVEditMyInfoViewController::doSwitchShowUserInfo()
{
    doEndEditing();
    setShowUserInfo(!m_showUserInfo);
}

void ZVEditMyInfoViewController::doSaveMyInfo()
{
    doEndEditing();
    const QString items = ui.itemsEditItemView->selectedItems();
    const QString places = ui.placesEditItemView->selectedItems();
    // Items are checked before places, so a user who chose neither sees the items tip first.
    // Nothing is sent until both have a choice.
    if (items.isEmpty()) {
        showTip(QStringLiteral("请至少选择一项约会项目"));
        return;
    }
    if (places.isEmpty()) {
        showTip(QStringLiteral("请至少选择一处约会地点"));
        return;
    }
    const QString price = normalisedPrice(ui.userPriceTextField->text());
    // Written back so that the field shows the very number being sent.
    ui.userPriceTextField->setText(price);

    ZVMineApi::DatingPreferences prefs;
    prefs.city_option = ui.userCityLabel->text();
    // The reverse of showPreferences(): the label is compared with the picker's own text, and
    // anything other than that one word is sent as "1".
    prefs.sex_option = ui.userSexLabel->text() == QStringLiteral("女") ? QStringLiteral("0") : QStringLiteral("1");
    prefs.item_option = items;
    prefs.place_option = places;
    prefs.start_time = orDefault(ui.userBeginTimeLabel->text(), QStringLiteral("00:00"));
    prefs.end_time = orDefault(ui.userEndTimeLabel->text(), QStringLiteral("00:00"));
    prefs.price_option = price;
    prefs.hide_profile = m_showUserInfo ? QStringLiteral("1") : QStringLiteral("0");
    prefs.comment = ui.descTextField->text();
    ZVSendOptions options;
    options.kind = kSaveKind;
    options.loadingText = QStringLiteral("正在保存");
    send(
        ZVMineApi::updateProfile(prefs),
        [this](const ZVReply &) {
            // The screen closes from the message's button, not when the reply arrives, so the user
            // gets to see the confirmation.
            showWarning(ZVWarningView::Tip, QStringLiteral("保存成功!"), { QStringLiteral("好的") },
                [this](unsigned) { doBack(); });
        },
        std::move(options));
}
