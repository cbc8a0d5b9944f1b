/*
 * Shows one user's profile with a strip of photos that scrolls sideways. Each appearance redraws
 * the photos already held and asks for the user again; only a reply that names the user leads on
 * to the photo request. The photo list is the source for the strip: a redraw drops the old views,
 * lays out new ones and queues their pictures, which are fetched as they come near the visible
 * part. Buttons refer back to the list by index, so list and strip must change together.
 */
#include "ZVMyProfileViewController.h"

#include "ImageLoader.h"
#include "ImageView.h"
#include "NavigationController.h"
#include "ScrollView.h"
#include "ZVDisplayHelper.h"
#include "ZVEditMyInfoViewController.h"
#include "ZVEditMyProfileViewController.h"
#include "ZVMineApi.h"
#include "ZVMineSupport.h"
#include "ZVNavigator.h"
#include "ZVOriginalPicViewerViewController.h"
#include "ZVPhotoApi.h"
#include "ZVScrollContent.h"
#include "ZVSettings.h"
#include "ZVText.h"

#include <QJsonArray>
#include <QPushButton>
#include <QTimeZone>

namespace {
QString orNone(const QString &text, const QString &fallback)
{
    return text.isEmpty() ? fallback : text;
}
} // namespace

ZVMyProfileViewController::ZVMyProfileViewController(const ZVPerson &person, QObject *parent)
    : ZVScreen(parent)
    , m_person(person)
{
}

ZVMyProfileViewController *ZVMyProfileViewController::initFromUserInfoWithPerson(const ZVPerson &person)
{
    auto *screen = new ZVMyProfileViewController(person);
    screen->m_isFromUserInfo = true;
    return screen;
}

void ZVMyProfileViewController::viewDidLoad()
{
    ZVBaseViewController::viewDidLoad();
    ZVScrollContent::adopt(ui.mainScrollView);
    for (QLabel *label : { ui.titleLabel, ui.userNicknameLabel, ui.userCityLabel, ui.userSignLabel, ui.userJobLabel,
             ui.userHobbyLabel, ui.userDescLabel })
        label->setTextFormat(Qt::PlainText);
    ui.userNicknameLabel->clear();
    ui.userAgeLabel->clear();
    // The check for an empty id keeps a person without one from passing as the signed-in user when
    // the stored uid is empty too.
    const bool own = !m_person.personId.isEmpty() && m_person.personId == ZVSettings::uid();
    ui.editButton->setVisible(own);
    ui.editLineImageView->setVisible(own);
    // Scrolling is reported to scrollViewDidScroll, which keeps the arrows right and fetches
    // further pictures.
    ui.photoListScrollView->setDelegate(this);
    ui.photoListScrollView->setShowsVerticalScrollIndicator(false);
}

void ZVMyProfileViewController::viewWillAppear(bool animated)
{
    ZVBaseViewController::viewWillAppear(animated);
    loadData();
    // Redraws the photos held from the last visit without waiting for the replies; on the first
    // visit there are none, so the empty line shows.
    reloadPhotoList();
}

void ZVMyProfileViewController::loadData()
{
    send(ZVMineApi::userInfo(m_person.personId), [this](const ZVMineApi::UserPage &user) {
        if (!showUser(user))
            return;
        ZVSendOptions options;
        // The kind is the name under which photoListRequest() finds this request again.
        options.kind = kPhotoKind;
        // No photos is no failure worth a message: the strip shows its empty line.
        options.onFailure = [this](const ZVReply &) {
            showPhotos({});
            return true;
        };
        send(
            ZVPhotoApi::photoLoad(m_person.personId, kPhotoLimit),
            [this](const ZVReply &photos) { showPhotos(ZVPhotoApi::photosFromReply(photos)); }, std::move(options));
    });
}

bool ZVMyProfileViewController::showUser(const ZVMineApi::UserPage &user)
{
    if (!user.found)
        return false;
    const ZVPerson &p = user.person;
    ui.titleLabel->setText(p.nickname);
    ui.userNicknameLabel->setText(p.nickname);
    ZVMineSupport::showAvatar(ui.userIconImageView, p.image);
    const bool male = ZVText::intValue(p.sex) != 0;
    ui.userMaleImageView->setVisible(male);
    ui.userFemaleImageView->setVisible(!male);
    ui.userAgeLabel->setText(QStringLiteral("%1岁").arg(ZVText::intValue(p.age)));
    ui.userCityLabel->setText(p.city);
    ui.userSignLabel->setText(orNone(p.signature, QStringLiteral("未设置签名")));
    ui.userHeightLabel->setText(QStringLiteral("%1cm").arg(ZVText::intValue(p.height)));
    ui.userWeightLabel->setText(QStringLiteral("%1kg").arg(ZVText::intValue(p.weight)));
    ui.userJobLabel->setText(orNone(p.vocation, QStringLiteral("暂无")));
    ui.userHobbyLabel->setText(orNone(p.like, QStringLiteral("暂无")));
    ui.userDescLabel->setText(orNone(p.mask_code, QStringLiteral("暂无")));
    ui.userRegistTimeLabel->setText(
        ZVDisplayHelper::relativeTimeText(QDateTime::fromSecsSinceEpoch(user.registered, QTimeZone::utc())));
    return true;
}

void ZVMyProfileViewController::showPhotos(const QJsonArray &photos)
{
    m_photoListItems.clear();
    // Entries that are not objects are dropped before the buttons get their tags, so a tag counts
    // positions in this filtered list and not in the reply.
    for (const QJsonValue &photo : photos)
        if (photo.isObject())
            m_photoListItems.append(photo.toObject());
    reloadPhotoList();
}

void ZVMyProfileViewController::reloadPhotoList()
{
    Platform::ScrollView *strip = ui.photoListScrollView;
    ui.photoListNoDataLabel->setVisible(false);
    // The strip has views of its own, so only those recorded here are removed. Deletion is left to
    // the event loop, so that a button is not destroyed in the middle of its own click; hiding it
    // takes it off the screen until then.
    for (const QPointer<QWidget> &view : std::as_const(m_photoViews)) {
        if (!view)
            continue;
        strip->removeSubview(view);
        view->hide();
        view->deleteLater();
    }
    m_photoViews.clear();
    m_photoButtons.clear();
    m_pendingPictures.clear();
    // Starting at -5 and adding 10 before each picture gives a margin of 5 and gaps of 10:
    // pictures 60 wide start at 5, 75 and 145, and three of them end at 205. With no pictures x
    // stays -5, which is why the content width is held at 0 or more.
    double x = -5;
    int shown = 0;
    for (qsizetype i = 0; i < m_photoListItems.size(); ++i) {
        const QString smallUrl = ZVPhotoApi::smallUrlOf(m_photoListItems[i]);
        if (smallUrl.isEmpty())
            continue;
        x += 10;
        const QRectF frame(x, 5, kPhotoWidth, kPhotoHeight);
        auto *picture = new Platform::ImageView;
        picture->setContentMode(Platform::ImageView::ContentMode::ScaleAspectFill);
        picture->setProperty("url", smallUrl);
        strip->addSubview(picture, frame);
        m_pendingPictures << picture;
        // The button has the same frame as the picture and takes the tap for it.
        auto *target = new QPushButton;
        target->setFlat(true);
        target->setProperty("styleClass", QStringLiteral("plain"));
        // The tag is the item's place in the list: items without a small picture still count.
        target->setProperty("tag", int(i));
        connect(target, &QPushButton::clicked, this, [this, target] { doShowBigPic(target); });
        strip->addSubview(target, frame);
        m_photoViews << picture << target;
        m_photoButtons << target;
        picture->show();
        target->show();
        x += kPhotoWidth;
        ++shown;
    }
    strip->setContentSize(QSizeF(std::max(0.0, x), strip->height()));
    strip->setContentOffset(QPointF(0, 0));
    ui.photoListLeftIcon->setVisible(false);
    ui.photoListRightIcon->setVisible(strip->width() < strip->contentSize().width());
    // Must follow the layout and the reset offset, since the choice of pictures depends on their
    // frames and the visible part.
    loadVisiblePictures();
    if (shown == 0)
        ui.photoListNoDataLabel->setVisible(true);
}

QList<QAbstractButton *> ZVMyProfileViewController::photoButtons() const
{
    QList<QAbstractButton *> buttons;
    for (const QPointer<QAbstractButton> &button : m_photoButtons)
        if (button)
            buttons.append(button);
    return buttons;
}

void ZVMyProfileViewController::scrollViewDidScroll(Platform::ScrollView *scrollView)
{
    if (scrollView == ui.photoListScrollView) {
        updateArrows();
        loadVisiblePictures();
    }
}

void ZVMyProfileViewController::loadVisiblePictures()
{
    // Up to 80 pictures: the ones in sight (and the next strip's width) are fetched first, the
    // rest as the strip scrolls to them, so the first ones do not queue behind all the others.
    const Platform::ScrollView *strip = ui.photoListScrollView;
    // With a strip 300 wide at offset 0 this reaches to x = 600, so the nine pictures starting at
    // 5 to 565 are fetched and the one at 635 waits.
    const QRectF wanted = strip->visibleContentRect().adjusted(0, 0, strip->width(), 0);
    // The iterator steps on only past pictures that stay queued; erase already returns the next
    // one. Taking a picture out when its load starts keeps later scrolling from asking for it
    // again.
    for (auto it = m_pendingPictures.begin(); it != m_pendingPictures.end();) {
        Platform::ImageView *picture = *it;
        if (!picture) {
            it = m_pendingPictures.erase(it);
            continue;
        }
        if (!strip->subviewFrame(picture).intersects(wanted)) {
            ++it;
            continue;
        }
        Platform::ImageLoader::setImageWithURL(picture, picture->property("url").toString());
        it = m_pendingPictures.erase(it);
    }
}

void ZVMyProfileViewController::updateArrows()
{
    const Platform::ScrollView *strip = ui.photoListScrollView;
    const double offset = strip->contentOffset().x();
    ui.photoListLeftIcon->setVisible(offset > 0);
    // Ten photos are 695 wide; in a strip of 300 the right arrow goes out once the offset reaches
    // 395.
    ui.photoListRightIcon->setVisible(offset + strip->width() < strip->contentSize().width());
}

void ZVMyProfileViewController::doEditProfile()
{
    pushScreen(new ZVEditMyProfileViewController);
}

void ZVMyProfileViewController::doGoMyInfo()
{
    // The details screen is already below this one, so going back reaches it without stacking a
    // second copy.
    if (m_isFromUserInfo) {
        doBack();
        return;
    }
    if (m_person.personId == ZVSettings::uid()) {
        pushScreen(new ZVEditMyInfoViewController(m_person));
        return;
    }
    pushScreen(ZVNavigator::shared().personInfoScreen(m_person));
}

void ZVMyProfileViewController::doShowUserIcon()
{
    pushScreen(new ZVOriginalPicViewerViewController(m_person.image));
}

void ZVMyProfileViewController::doShowBigPic(QObject *sender)
{
    // A missing sender gives -1, which the range check turns away along with any index beyond the
    // list.
    const int index = sender ? sender->property("tag").toInt() : -1;
    if (index < 0 || index >= m_photoListItems.size())
        return;
    pushScreen(new ZVOriginalPicViewerViewController(ZVPhotoApi::bigUrlOf(m_photoListItems[index])));
}
