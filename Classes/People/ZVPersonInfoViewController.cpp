/*
 * Shows one person's record at once and fills in the follow state when the service answers.
 * viewDidLoad sizes the scroll content, then loadUserInfo fills the labels and ends in loadData,
 * which asks for the follow state. That answer and the successful follow and unfollow replies meet
 * in setFocusButtonStatus, and the flag it keeps decides what the next tap on the button sends.
 * Reporting runs apart from this and leaves the flag alone.
 */
#include "ZVPersonInfoViewController.h"

#include "ImageLoader.h"
#include "ImageView.h"
#include "NavigationController.h"
#include "ScrollView.h"
#include "ZVCharmStarsView.h"
#include "ZVNavigator.h"
#include "ZVPeopleApi.h"
#include "ZVPersonListTableViewCell.h"
#include "ZVText.h"

#include <QRegion>
#include <QStyle>

// The screen keeps its own copy of the record, so later changes to the caller's one do not show
// here.
ZVPersonInfoViewController::ZVPersonInfoViewController(const ZVPerson &person, QObject *parent)
    : ZVScreen(parent)
    , m_person(person)
{
}

// A start of "09:00" and an end of "18:00" read "09:00 - 18:00".
QString ZVPersonInfoViewController::timeText(const ZVProfile &profile)
{
    return QStringLiteral("%1 - %2").arg(profile.start_time, profile.end_time);
}

QString ZVPersonInfoViewController::descText(const ZVProfile &profile)
{
    return profile.comment.isEmpty() ? QStringLiteral("暂无") : profile.comment;
}

void ZVPersonInfoViewController::viewDidLoad()
{
    ZVBaseViewController::viewDidLoad();
    // The space under the last button equals the side margin.
    QWidget *content = ui.scrollContentView;
    const QRect button = ui.makeAppointmentsButton->geometry();
    const int width = ui.mainScrollView->width();
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. A button at y 500 with
    // height 40 has bottom 539, so the content ends at 540 plus the side margin, taken from the
    // focus button's x; with a margin of 15 that is 555.
    const double height = button.bottom() + 1 + ui.focusButton->x();
    content->resize(width, int(height));
    ui.mainScrollView->addSubview(content, QRectF(0, 0, width, height));
    ui.mainScrollView->setContentSize(QSizeF(width, height));
    ui.mainScrollView->setAlwaysBounceVertical(true);

    // The mask is cut from the size the view has now, so a later resize needs a new one. It gives
    // a circle as long as the view is square.
    for (QWidget *round : { static_cast<QWidget *>(ui.userIconView), static_cast<QWidget *>(ui.userIconImageView) })
        round->setMask(QRegion(round->rect(), QRegion::Ellipse));
    ui.userIconImageView->setContentMode(Platform::ImageView::ContentMode::ScaleAspectFill);

    ui.titleLabel->setText(QStringLiteral("可约会信息"));
    loadUserInfo();
}

// Ends by asking for the follow state, so calling this again to refresh the labels also sends a
// request.
void ZVPersonInfoViewController::loadUserInfo()
{
    const ZVPerson &p = m_person;
    const ZVProfile &profile = p.profile;
    Platform::ImageLoader::setImageWithURL(ui.userIconImageView, p.image);
    ui.userNameLabel->setText(p.nickname);
    ui.userAgeLabel->setText(QStringLiteral("%1岁").arg(ZVText::intValue(p.age)));
    // One flag drives both marks, so exactly one of them is visible.
    const bool male = p.isMale();
    ui.userSexMaleImageView->setVisible(male);
    ui.userSexFemaleImageView->setVisible(!male);
    ui.userHeightLabel->setText(QStringLiteral("%1cm").arg(ZVText::intValue(p.height)));
    ui.userWeightLabel->setText(QStringLiteral("%1kg").arg(ZVText::intValue(p.weight)));
    ZVCharmStarsView::showCredit({ ui.userStar1ImageView, ui.userStar2ImageView, ui.userStar3ImageView,
                                     ui.userStar4ImageView, ui.userStar5ImageView },
        p.credit);
    ui.userCityLabel->setText(p.city);
    ui.userItemsLabel->setText(profile.item_option);
    ui.userPlaceLabel->setText(profile.place_option);
    ui.userSpaceTimeLabel->setText(timeText(profile));
    ui.userBusyTimeLabel->setText(timeText(profile));
    ui.userPriceLabel->setText(ZVPersonListTableViewCell::priceText(profile));
    ui.userDescLabel->setText(descText(profile));
    loadData();
}

void ZVPersonInfoViewController::loadData()
{
    // Until the answer arrives m_focusSelected keeps its last value, which is false on a new
    // screen.
    send(ZVPeopleApi::isFriend(m_person.personId), [this](bool followed) { setFocusButtonStatus(followed); });
}

// The failure handler is common to follow, unfollow and report; the loading text is what differs,
// and callers may adjust the returned options further, as doReportUser does.
ZVSendOptions ZVPersonInfoViewController::actionOptions(const QString &loadingText)
{
    ZVSendOptions options;
    options.loadingText = loadingText;
    options.onFailure = failureWithoutRetry(QStringLiteral("网络请求失败"));
    return options;
}

// The button changes in the success handler, not on the tap, so a refused request leaves the shown
// state as it was. loadDataDelFocus works the same way.
void ZVPersonInfoViewController::loadDataAddFocus()
{
    send(
        ZVPeopleApi::friendNew(m_person.personId), [this](const ZVReply &) { setFocusButtonStatus(true); },
        actionOptions(QStringLiteral("正在添加关注")));
}

void ZVPersonInfoViewController::loadDataDelFocus()
{
    send(
        ZVPeopleApi::friendDel(m_person.personId), [this](const ZVReply &) { setFocusButtonStatus(false); },
        actionOptions(QStringLiteral("正在取消关注")));
}

// The flag, the style property and the button text change together here; setting one of them
// elsewhere would let the button and the next request disagree.
void ZVPersonInfoViewController::setFocusButtonStatus(bool followed)
{
    m_focusSelected = followed;
    QPushButton *button = ui.focusButton;
    button->setProperty("selected", followed);
    button->setText(followed ? QStringLiteral("已关注") : QStringLiteral("添加关注"));
    // Qt does not re-evaluate style sheet rules on a widget when a dynamic property changes.
    // Without unpolish and polish, a rule that depends on "selected" would keep its old look.
    button->style()->unpolish(button);
    button->style()->polish(button);
}

void ZVPersonInfoViewController::doSwitchFocus()
{
    if (m_focusSelected)
        loadDataDelFocus();
    else
        loadDataAddFocus();
}

void ZVPersonInfoViewController::doReportUser()
{
    showWarning(ZVWarningView::Tip, QStringLiteral("是否举报该用户？"),
        { QStringLiteral("取消"), QStringLiteral("确认") }, [this](unsigned index) {
            // The index follows the order of the button texts: 0 is cancel, 1 is confirm.
            // Reordering the texts means changing this test too.
            if (index != 1)
                return;
            ZVSendOptions options = actionOptions(QString());
            options.panels = false;
            send(
                ZVPeopleApi::reportNew(m_person.personId),
                [this](const ZVReply &) {
                    showWarning(ZVWarningView::Tip, QStringLiteral("成功举报该用户"), { QStringLiteral("知道了") });
                },
                std::move(options));
        });
}

Platform::ViewController *ZVPersonInfoViewController::makeAppointmentsViewController()
{
    return ZVNavigator::shared().makeAppointmentScreen(m_person);
}

Platform::ViewController *ZVPersonInfoViewController::userProfileViewController()
{
    // Opened from here, the profile page's info entry only comes back.
    return ZVNavigator::shared().profileScreen(m_person, true);
}

// The target comes from a virtual method, so a subclass can replace the screen without touching
// this slot; doUserProfile does the same.
void ZVPersonInfoViewController::doMakeAppointments()
{
    pushScreen(makeAppointmentsViewController());
}

void ZVPersonInfoViewController::doUserProfile()
{
    pushScreen(userProfileViewController());
}
