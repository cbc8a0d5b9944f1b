/*
 * Edits the profile along two separate paths. Texts stay in their fields and age, height and
 * weight in m_bodyFacts until doSave() gathers them into one update. Pictures run from an action
 * sheet to the image picker and then straight to an upload, with m_loadPhotoNotForUserIcon
 * deciding between avatar and album. An uploaded avatar's address waits in m_photoInfo for the
 * save, while album additions and deletions are requests of their own and change the photo list
 * when their replies arrive.
 */
#include "ZVEditMyProfileViewController.h"

#include "NavigationController.h"
#include "ScrollView.h"
#include "ZVActionSheet.h"
#include "ZVBodyFacts.h"
#include "ZVCityPickerView.h"
#include "ZVMineApi.h"
#include "ZVMineSupport.h"
#include "ZVOriginalPicViewerViewController.h"
#include "ZVPhotoApi.h"
#include "ZVScrollContent.h"
#include "ZVSettings.h"
#include "ZVText.h"

ZVEditMyProfileViewController::ZVEditMyProfileViewController(QObject *parent)
    : ZVScreen(parent)
{
}

ZVEditMyProfileViewController::~ZVEditMyProfileViewController() = default;

void ZVEditMyProfileViewController::viewDidLoad()
{
    ZVBaseViewController::viewDidLoad();
    ZVScrollContent::adopt(ui.mainScrollView, kScrollHeight);
    for (QLabel *label : { ui.userAgeLabel, ui.userHeightLabel, ui.userWeightLabel, ui.userCityLabel })
        label->setTextFormat(Qt::PlainText);
    ZVMineSupport::showAvatar(ui.userIconImageView, QString());
    // Set before the album is loaded, so that taps on its cells and its add button have a
    // receiver. The album and the user's fields are fetched independently of each other.
    ui.editPhotoListView->setDelegate(this);
    loadData();
    ui.editPhotoListView->loadPhotoListData();
}

void ZVEditMyProfileViewController::loadData()
{
    send(ZVMineApi::userInfo(ZVSettings::uid()), [this](const ZVMineApi::UserPage &user) { showUser(user); });
}

bool ZVEditMyProfileViewController::showUser(const ZVMineApi::UserPage &user)
{
    if (!user.found)
        return false;
    const ZVPerson &p = user.person;
    ui.userNicknameTextField->setText(p.nickname);
    // A missing or unreadable number reads as 0, so once a user has loaded, all three body facts
    // hold a value; they are unset only before that.
    showBodyFact(AgePicker, ZVText::intValue(p.age));
    ui.userCityLabel->setText(p.city.isEmpty() ? ZVCityPickerView::kAnyCityName : p.city);
    ui.userSignTextField->setText(p.signature);
    showBodyFact(HeightPicker, ZVText::intValue(p.height));
    showBodyFact(WeightPicker, ZVText::intValue(p.weight));
    ui.userJobTextField->setText(p.vocation);
    ui.userHobbyTextField->setText(p.like);
    ui.userDescTextField->setText(p.mask_code);
    // Shows the stored picture but leaves m_photoInfo alone, so a save without a new avatar names
    // no image.
    ZVMineSupport::showAvatar(ui.userIconImageView, p.image);
    return true;
}

// Keeps the number in m_bodyFacts and shows it with its unit, so the save never has to parse a
// label. Passing no value clears both.
void ZVEditMyProfileViewController::showBodyFact(PickerTag fact, std::optional<int> value)
{
    QLabel *const labels[] = { ui.userAgeLabel, ui.userHeightLabel, ui.userWeightLabel };
    static const QString units[] = { QStringLiteral("岁"), QStringLiteral("cm"), QStringLiteral("kg") };
    // The tags are consecutive and start at AgePicker, so the difference indexes the labels, the
    // units and m_bodyFacts alike: HeightPicker is 302 - 301 = 1, hence "cm". CityPicker gives 3
    // and is turned away. Reordering the enum means reordering all three arrays.
    const int i = fact - AgePicker;
    if (i < 0 || i >= kBodyFacts)
        return;
    m_bodyFacts[i] = value;
    labels[i]->setText(value ? QString::number(*value) + units[i] : QString());
}

std::optional<int> ZVEditMyProfileViewController::bodyFact(PickerTag fact) const
{
    // The same index as in showBodyFact(); a tag that is no body fact gives no value instead of
    // reading past the array.
    const int i = fact - AgePicker;
    return i >= 0 && i < kBodyFacts ? m_bodyFacts[i] : std::nullopt;
}

void ZVEditMyProfileViewController::doCloseKeyboard()
{
    for (QLineEdit *field : { ui.userNicknameTextField, ui.userSignTextField, ui.userJobTextField,
             ui.userHobbyTextField, ui.userDescTextField })
        field->clearFocus();
}

void ZVEditMyProfileViewController::showPicker(int tag, const QStringList &items, quint32 selectedIndex)
{
    doCloseKeyboard();
    ZVPickerView *picker = ZVPickerView::pickerViewWithDelegate(this, items, selectedIndex);
    picker->setTag(tag);
    picker->showInView(view());
}

void ZVEditMyProfileViewController::doChooseAge()
{
    showPicker(AgePicker, ZVBodyFacts::ageChoices(), ZVBodyFacts::kAgeChoiceShown);
}

void ZVEditMyProfileViewController::doChooseHeight()
{
    showPicker(HeightPicker, ZVBodyFacts::heightChoices(), ZVBodyFacts::kHeightChoiceShown);
}

void ZVEditMyProfileViewController::doChooseWeight()
{
    showPicker(WeightPicker, ZVBodyFacts::weightChoices(), ZVBodyFacts::kWeightChoiceShown);
}

void ZVEditMyProfileViewController::doChooseCity()
{
    doCloseKeyboard();
    ZVCityPickerView *picker = ZVCityPickerView::cityPickerViewWithDelegate(this);
    picker->setTag(CityPicker);
    picker->showInView(view());
}

void ZVEditMyProfileViewController::pickerViewDidSelectedString(ZVPickerView *pickerView, const QString &string)
{
    if (!pickerView)
        return;
    switch (pickerView->tag()) {
    case AgePicker:
    case HeightPicker:
    case WeightPicker:
        // The choices are the numbers with their units ("20岁"): the number is the value.
        showBodyFact(PickerTag(pickerView->tag()), ZVText::intValue(string));
        break;
    case CityPicker:
        // "Any city" is no city of the user's: the label empties and the save sends none.
        ui.userCityLabel->setText(string == ZVCityPickerView::kAnyCityName ? QString() : string);
        break;
    default:
        break;
    }
}

void ZVEditMyProfileViewController::doChangeIcon()
{
    doCloseKeyboard();
    choosePicture(false);
}

void ZVEditMyProfileViewController::editPhotoListViewDidSelectedAdd(ZVEditPhotoListView *)
{
    doCloseKeyboard();
    choosePicture(true);
}

void ZVEditMyProfileViewController::choosePicture(bool forAlbum)
{
    auto *sheet = new ZVActionSheet(QStringLiteral("请选择"), nullptr, QStringLiteral("取消"), QString(),
        { QStringLiteral("拍照上传"), QStringLiteral("相册上传") });
    sheet->setHandler([this, forAlbum](int buttonIndex) {
        // Set before pickFrom(), which reads it to allow or forbid editing. It then keeps its
        // value while the picker is open, because imagePickerDidFinishPicking() reads it again to
        // choose the upload.
        m_loadPhotoNotForUserIcon = forAlbum;
        pickFrom(buttonIndex);
    });
    sheet->showInViewController(this);
}

void ZVEditMyProfileViewController::pickFrom(int buttonIndex)
{
    // The index follows the order of the sheet's two choices, 0 for the camera and 1 for the
    // album; any other answer opens nothing.
    if (buttonIndex < 0 || buttonIndex > 1)
        return;
    const auto source = buttonIndex == 0 ? Platform::ImagePicker::SourceType::Camera
                                         : Platform::ImagePicker::SourceType::PhotoLibrary;
    // A source the device lacks (the desktop has no camera) opens nothing.
    if (!Platform::ImagePicker::isSourceTypeAvailable(source))
        return;
    // Held in a member because the picker reports back through the delegate and must outlive this
    // method. A new pick destroys the previous picker.
    m_imagePicker = std::make_unique<Platform::ImagePicker>();
    m_imagePicker->setDelegate(this);
    m_imagePicker->setSourceType(source);
    // Cropping is offered for the avatar, not for album photos.
    m_imagePicker->setAllowsEditing(!m_loadPhotoNotForUserIcon);
    m_imagePicker->present(view());
}

void ZVEditMyProfileViewController::imagePickerDidFinishPicking(
    Platform::ImagePicker *, const QImage &original, const QImage &edited)
{
    // The picture as picked goes up, 640 points wide; the square crop is only the picker's preview.
    const QByteArray jpeg = ZVMineSupport::uploadJpeg(original.isNull() ? edited : original);
    // No JPEG came out of the picture, so there is nothing to upload and the screen stays as it
    // is.
    if (jpeg.isEmpty())
        return;
    if (m_loadPhotoNotForUserIcon)
        uploadAlbumPhoto(jpeg);
    else
        uploadAvatar(jpeg);
}

void ZVEditMyProfileViewController::uploadAvatar(const QByteArray &jpeg)
{
    send(
        ZVMineApi::uploadImage(jpeg),
        [this](const QString &image) {
            // A reply without an address leaves the avatar as it was.
            if (image.isEmpty()) {
                dataLoadDidFailed(QStringLiteral("上传失败"), false);
                return;
            }
            // Remembered for doSave(), which sends the address with the rest of the profile.
            m_photoInfo = image;
            ZVMineSupport::showAvatar(ui.userIconImageView, m_photoInfo);
        },
        uploadOptions(kAvatarKind));
}

void ZVEditMyProfileViewController::uploadAlbumPhoto(const QByteArray &jpeg)
{
    send(
        ZVPhotoApi::photoUpload(jpeg),
        [this](const ZVPhotoApi::Uploaded &photo) {
            ui.editPhotoListView->addNewImageUrl(photo.bigUrl, photo.smallUrl, photo.photoId);
        },
        uploadOptions(kAlbumKind));
}

void ZVEditMyProfileViewController::editPhotoListViewDidSelectedPhoto(ZVEditPhotoListView *, ZVEditPhotoCellView *cell)
{
    doCloseKeyboard();
    if (!cell || !cell->photoDic())
        return;
    // The handler takes its own copy of the photo handle, since the sheet answers later and the
    // cell may be gone or reused by then.
    const ZVPhotoDic photo = cell->photoDic();
    auto *sheet = new ZVActionSheet(QStringLiteral("请选择"), nullptr, QStringLiteral("取消"), QString(),
        { QStringLiteral("查看大图"), QStringLiteral("删除照片") });
    sheet->setHandler([this, photo](int buttonIndex) {
        if (buttonIndex == 0) {
            const QString big = ZVPhotoApi::bigUrlOf(*photo);
            pushScreen<ZVOriginalPicViewerViewController>(big);
        } else if (buttonIndex == 1) {
            deletePhoto(photo);
        }
    });
    sheet->showInViewController(this);
}

void ZVEditMyProfileViewController::deletePhoto(const ZVPhotoDic &photo)
{
    // Marks the photo as being deleted while the request runs. Success and failure both clear the
    // mark, but the photo leaves the list on success alone, so a failed request keeps it on
    // screen.
    m_deletingPhotoDic = photo;
    ZVSendOptions options;
    options.kind = kDeleteKind;
    options.loadingText = QStringLiteral("正在删除");
    options.onFailure = failureWithoutRetry(QStringLiteral("网络错误"), [this] { m_deletingPhotoDic.reset(); });
    send(
        ZVPhotoApi::photoDelete(ZVPhotoApi::idOf(*photo)),
        [this](const ZVReply &) {
            if (m_deletingPhotoDic)
                ui.editPhotoListView->delImageDic(m_deletingPhotoDic);
            m_deletingPhotoDic.reset();
        },
        std::move(options));
}

// Checks nickname, age, height and weight in that order and stops at the first one missing, so the
// user sees one tip at a time.
void ZVEditMyProfileViewController::doSave()
{
    doCloseKeyboard();
    const QString nickname = ui.userNicknameTextField->text();
    if (nickname.isEmpty()) {
        showTip(QStringLiteral("请输入昵称"));
        return;
    }
    // Bound by position: the names must keep the order of the PickerTag values that showBodyFact()
    // stores by.
    const auto &[age, height, weight] = m_bodyFacts;
    for (const auto &[fact, tip] : { std::pair(age, QStringLiteral("请选择年龄")),
             std::pair(height, QStringLiteral("请选择身高")), std::pair(weight, QStringLiteral("请选择体重")) }) {
        if (!fact) {
            showTip(tip);
            return;
        }
    }
    ZVMineApi::ProfileUpdate update;
    update.nickname = nickname;
    // The loop above returned if any fact was unset, so the three can be dereferenced here. Bare
    // numbers go up, "20" where the label says "20岁".
    update.age = QString::number(*age);
    update.height = QString::number(*height);
    update.weight = QString::number(*weight);
    update.signature = ui.userSignTextField->text();
    update.vocation = ui.userJobTextField->text();
    update.like = ui.userHobbyTextField->text();
    update.mask_code = ui.userDescTextField->text();
    // City and image may be empty here; ZVMineApi::userUpdate() then leaves them out of the
    // request.
    update.city = ui.userCityLabel->text();
    update.image = m_photoInfo;
    ZVSendOptions options;
    options.kind = kSaveKind;
    send(
        ZVMineApi::userUpdate(update),
        [this](const ZVReply &) {
            showWarning(ZVWarningView::Tip, QStringLiteral("资料保存成功!"), { QStringLiteral("好的") },
                [this](unsigned) { doBack(); });
        },
        std::move(options));
}
