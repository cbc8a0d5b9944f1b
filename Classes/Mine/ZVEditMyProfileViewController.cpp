#include "ZVEditMyProfileViewController.h"

#include "NavigationController.h"
#include "ScrollView.h"
#include "ZVAccountSupport.h"
#include "ZVActionSheet.h"
#include "ZVCityPickerView.h"
#include "ZVMineApi.h"
#include "ZVMineSupport.h"
#include "ZVOriginalPicViewerViewController.h"
#include "ZVPhotoApi.h"
#include "ZVSettings.h"

namespace {
// A choice label's value without its unit ("20岁" gives "20").
QString withoutUnit(const QString &text, int unitLength)
{
    return text.left(std::max<qsizetype>(0, text.size() - unitLength));
}
} // namespace

ZVEditMyProfileViewController::ZVEditMyProfileViewController(QObject *parent)
    : ZVScreen(parent)
{
}

ZVEditMyProfileViewController::~ZVEditMyProfileViewController() = default;

void ZVEditMyProfileViewController::viewDidLoad()
{
    ZVBaseViewController::viewDidLoad();
    ZVAccountSupport::adoptContent(ui.mainScrollView, kScrollHeight);
    for (QLabel *label : { ui.userAgeLabel, ui.userHeightLabel, ui.userWeightLabel, ui.userCityLabel })
        label->setTextFormat(Qt::PlainText);
    ZVMineSupport::showAvatar(ui.userIconImageView, QString());
    ui.editPhotoListView->setDelegate(this);
    loadData();
    ui.editPhotoListView->loadPhotoListData();
}

void ZVEditMyProfileViewController::loadData()
{
    send(ZVMineApi::userInfo(ZVSettings::uid()), [this](const ZVReply &reply) { showUser(reply.dataDic()); });
}

bool ZVEditMyProfileViewController::showUser(const ZVDictionary &user)
{
    if (user.getValidStringValueFromDic("uid").isEmpty())
        return false;
    ui.userNicknameTextField->setText(user.getValidStringValueFromDic("nickname"));
    ui.userAgeLabel->setText(QStringLiteral("%1岁").arg(user.getValidIntValueFromDic("age")));
    const QString city = user.getValidStringValueFromDic("city");
    ui.userCityLabel->setText(city.isEmpty() ? ZVCityPickerView::kAnyCityName : city);
    ui.userSignTextField->setText(user.getValidStringValueFromDic("signature"));
    ui.userHeightLabel->setText(QStringLiteral("%1cm").arg(user.getValidIntValueFromDic("height")));
    ui.userWeightLabel->setText(QStringLiteral("%1kg").arg(user.getValidIntValueFromDic("weight")));
    ui.userJobTextField->setText(user.getValidStringValueFromDic("vocation"));
    ui.userHobbyTextField->setText(user.getValidStringValueFromDic("like"));
    ui.userDescTextField->setText(user.getValidStringValueFromDic("mask_code"));
    ZVMineSupport::showAvatar(ui.userIconImageView, user.getValidStringValueFromDic("image"));
    return true;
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
    showPicker(AgePicker, ZVAccountSupport::ageChoices(), ZVAccountSupport::kAgeChoiceShown);
}

void ZVEditMyProfileViewController::doChooseHeight()
{
    showPicker(HeightPicker, ZVAccountSupport::heightChoices(), ZVAccountSupport::kHeightChoiceShown);
}

void ZVEditMyProfileViewController::doChooseWeight()
{
    showPicker(WeightPicker, ZVAccountSupport::weightChoices(), ZVAccountSupport::kWeightChoiceShown);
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
        ui.userAgeLabel->setText(string);
        break;
    case HeightPicker:
        ui.userHeightLabel->setText(string);
        break;
    case WeightPicker:
        ui.userWeightLabel->setText(string);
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
        m_loadPhotoNotForUserIcon = forAlbum;
        pickFrom(buttonIndex);
    });
    sheet->showInViewController(this);
}

void ZVEditMyProfileViewController::pickFrom(int buttonIndex)
{
    if (buttonIndex < 0 || buttonIndex > 1)
        return;
    const auto source = buttonIndex == 0 ? Platform::ImagePicker::SourceType::Camera
                                         : Platform::ImagePicker::SourceType::PhotoLibrary;
    // A source the device lacks (the desktop has no camera) opens nothing.
    if (!Platform::ImagePicker::isSourceTypeAvailable(source))
        return;
    m_imagePicker = std::make_unique<Platform::ImagePicker>();
    m_imagePicker->setDelegate(this);
    m_imagePicker->setSourceType(source);
    m_imagePicker->setAllowsEditing(!m_loadPhotoNotForUserIcon);
    m_imagePicker->present(view());
}

void ZVEditMyProfileViewController::imagePickerDidFinishPicking(
    Platform::ImagePicker *, const QImage &original, const QImage &edited)
{
    // The picture as picked goes up, 640 points wide; the square crop is only the picker's preview.
    const QByteArray jpeg = ZVMineSupport::uploadJpeg(original.isNull() ? edited : original);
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
        [this](const ZVReply &reply) {
            const QString image = reply.dataDic().getValidStringValueFromDic("image");
            // A reply without an address leaves the avatar as it was.
            if (image.isEmpty()) {
                dataLoadDidFailed(QStringLiteral("上传失败"), false);
                return;
            }
            m_photoInfo = image;
            ZVMineSupport::showAvatar(ui.userIconImageView, m_photoInfo);
        },
        uploadOptions(kAvatarKind));
}

void ZVEditMyProfileViewController::uploadAlbumPhoto(const QByteArray &jpeg)
{
    send(
        ZVPhotoApi::photoUpload(jpeg),
        [this](const ZVReply &reply) {
            const ZVDictionary data = reply.dataDic();
            ui.editPhotoListView->addNewImageUrl(data.getValidStringValueFromDic("big_image"),
                data.getValidStringValueFromDic("small_image"), reply.dic().getValidStringValueFromDic("insert_id"));
        },
        uploadOptions(kAlbumKind));
}

void ZVEditMyProfileViewController::editPhotoListViewDidSelectedPhoto(ZVEditPhotoListView *, ZVEditPhotoCellView *cell)
{
    doCloseKeyboard();
    if (!cell || !cell->photoDic())
        return;
    const ZVPhotoDic photo = cell->photoDic();
    auto *sheet = new ZVActionSheet(QStringLiteral("请选择"), nullptr, QStringLiteral("取消"), QString(),
        { QStringLiteral("查看大图"), QStringLiteral("删除照片") });
    sheet->setHandler([this, photo](int buttonIndex) {
        if (buttonIndex == 0) {
            const QString big = ZVDictionary(*photo).getValidStringValueFromDic("url_big");
            pushScreen<ZVOriginalPicViewerViewController>(big);
        } else if (buttonIndex == 1) {
            deletePhoto(photo);
        }
    });
    sheet->showInViewController(this);
}

void ZVEditMyProfileViewController::deletePhoto(const ZVPhotoDic &photo)
{
    m_deletingPhotoDic = photo;
    ZVSendOptions options;
    options.kind = kDeleteKind;
    options.loadingText = QStringLiteral("正在删除");
    options.onFailure = failureWithoutRetry(QStringLiteral("网络错误"), [this] { m_deletingPhotoDic.reset(); });
    send(
        ZVPhotoApi::photoDelete(ZVDictionary(*photo).getValidStringValueFromDic("id")),
        [this](const ZVReply &) {
            if (m_deletingPhotoDic)
                ui.editPhotoListView->delImageDic(m_deletingPhotoDic);
            m_deletingPhotoDic.reset();
        },
        std::move(options));
}

void ZVEditMyProfileViewController::doSave()
{
    doCloseKeyboard();
    const QString nickname = ui.userNicknameTextField->text();
    if (nickname.isEmpty()) {
        showTip(QStringLiteral("请输入昵称"));
        return;
    }
    const QString age = ui.userAgeLabel->text();
    if (!age.endsWith(QStringLiteral("岁"))) {
        showTip(QStringLiteral("请选择年龄"));
        return;
    }
    const QString height = ui.userHeightLabel->text();
    if (!height.endsWith(QStringLiteral("cm"))) {
        showTip(QStringLiteral("请选择身高"));
        return;
    }
    const QString weight = ui.userWeightLabel->text();
    if (!weight.endsWith(QStringLiteral("kg"))) {
        showTip(QStringLiteral("请选择体重"));
        return;
    }
    ZVMineApi::ProfileUpdate update;
    update.nickname = nickname;
    update.age = withoutUnit(age, 1);
    update.height = withoutUnit(height, 2);
    update.weight = withoutUnit(weight, 2);
    update.signature = ui.userSignTextField->text();
    update.vocation = ui.userJobTextField->text();
    update.like = ui.userHobbyTextField->text();
    update.mask_code = ui.userDescTextField->text();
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
