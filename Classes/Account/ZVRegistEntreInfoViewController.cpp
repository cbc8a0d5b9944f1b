#include "ZVRegistEntreInfoViewController.h"

#include "ZVBodyFacts.h"
#include "ZVScrollContent.h"
#include "ZVUploadPicture.h"

#include "ScrollView.h"
#include "ZVAccountApi.h"
#include "ZVAccountSupport.h"
#include "ZVDictionary.h"
#include "ZVSettings.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>

namespace {
// The leading number of a picker text ("20岁" gives 20).
int leadingNumber(const QString &text)
{
    // Reading stops at the first character that is not a digit: "165cm" runs through 1, 16 and
    // 165. An empty text, or one that starts with another character, gives 0.
    int n = 0;
    for (QChar c : text) {
        if (!c.isDigit())
            break;
        n = n * 10 + c.digitValue();
    }
    return n;
}

// The preview shows the picture as a round avatar filling its frame.
QPixmap roundPreview(const QImage &image, const QSize &size, qreal dpr)
{
    // Painting is done in device pixels to keep the picture sharp: a 60 x 60 frame at ratio 2 gets
    // a 120 x 120 pixmap.
    const QSize px = size * dpr;
    QPixmap out(px);
    // A new pixmap has undefined content, which would show in the corners outside the circle
    // without this fill.
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addEllipse(QRectF(QPointF(0, 0), QSizeF(px)));
    p.setClipPath(clip);
    // The picture covers the frame and the overhang is cut evenly: 200 x 100 for a 120 x 120
    // target becomes 240 x 120 and is drawn at x = -60.
    const QImage filled = image.scaled(px, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    p.drawImage(QPoint((px.width() - filled.width()) / 2, (px.height() - filled.height()) / 2), filled);
    p.end();
    // Set after painting, because a painter on a pixmap with a ratio works in logical units and
    // the pixel coordinates above would come out too large.
    out.setDevicePixelRatio(dpr);
    return out;
}
} // namespace

// The number is read from the settings once, so a later change of the stored name does not reach
// this screen.
ZVRegistEntreInfoViewController::ZVRegistEntreInfoViewController(QObject *parent)
    : ZVScreen(parent)
    , m_phone(ZVSettings::username())
{
}

ZVRegistEntreInfoViewController::~ZVRegistEntreInfoViewController() = default;

void ZVRegistEntreInfoViewController::viewDidLoad()
{
    ZVBaseViewController::viewDidLoad();
    ZVScrollContent::adopt(ui.mainScrollView);
}

void ZVRegistEntreInfoViewController::viewWillAppear(bool animated)
{
    ZVBaseViewController::viewWillAppear(animated);
    ui.nicknameTextField->setFocus();
}

void ZVRegistEntreInfoViewController::textFieldShouldReturn(QObject *sender)
{
    // Only hides the keyboard: the profile is finished with its button.
    if (sender == ui.nicknameTextField)
        ui.nicknameTextField->clearFocus();
}

void ZVRegistEntreInfoViewController::showPicker(int tag, const QStringList &items, quint32 selectedIndex)
{
    ui.nicknameTextField->clearFocus();
    ZVPickerView *picker = ZVPickerView::pickerViewWithDelegate(this, items, selectedIndex);
    // The tag is what tells the three pickers apart in pickerViewDidSelectedString().
    picker->setTag(tag);
    picker->showInView(view());
}

void ZVRegistEntreInfoViewController::doChooseAge()
{
    showPicker(AgePicker, ZVBodyFacts::ageChoices(), ZVBodyFacts::kAgeChoiceShown);
}

void ZVRegistEntreInfoViewController::doChooseHeight()
{
    showPicker(HeightPicker, ZVBodyFacts::heightChoices(), ZVBodyFacts::kHeightChoiceShown);
}

void ZVRegistEntreInfoViewController::doChooseWeight()
{
    showPicker(WeightPicker, ZVBodyFacts::weightChoices(), ZVBodyFacts::kWeightChoiceShown);
}

void ZVRegistEntreInfoViewController::pickerViewDidSelectedString(ZVPickerView *pickerView, const QString &string)
{
    if (!pickerView)
        return;
    switch (pickerView->tag()) {
    case AgePicker:
        // The button text gets the whole choice while the member keeps its number: "20岁" gives the
        // text "年龄 : 20岁" and the value 20.
        m_age = leadingNumber(string);
        ZVAccountSupport::showChosen(ui.chooseAgeButton, QStringLiteral("年龄 : %1").arg(string));
        break;
    case HeightPicker:
        m_height = leadingNumber(string);
        ZVAccountSupport::showChosen(ui.chooseHeightButton, QStringLiteral("身高 : %1").arg(string));
        break;
    case WeightPicker:
        m_weight = leadingNumber(string);
        ZVAccountSupport::showChosen(ui.chooseWeightButton, QStringLiteral("体重 : %1").arg(string));
        break;
    default:
        break;
    }
}

void ZVRegistEntreInfoViewController::doChoosePhoto()
{
    ui.nicknameTextField->clearFocus();
    // The order of these two titles matters: the callback takes index 0 as the camera and index 1
    // as the album.
    auto *sheet = new ZVActionSheet(QStringLiteral("请选择"), this, QStringLiteral("取消"), QString(),
        { QStringLiteral("拍照上传"), QStringLiteral("相册上传") });
    sheet->setTag(kPhotoSheetTag);
    sheet->showInViewController(this);
}

void ZVRegistEntreInfoViewController::actionSheetClickedButtonAtIndex(ZVActionSheet *actionSheet, int buttonIndex)
{
    if (!actionSheet || actionSheet->tag() != kPhotoSheetTag || buttonIndex < 0 || buttonIndex > 1)
        return;
    const auto source = buttonIndex == 0 ? Platform::ImagePicker::SourceType::Camera
                                         : Platform::ImagePicker::SourceType::PhotoLibrary;
    // A source the device lacks opens nothing.
    if (!Platform::ImagePicker::isSourceTypeAvailable(source))
        return;
    // The member keeps the picker alive after this method returns; choosing a source again
    // destroys the former picker.
    m_imagePicker = std::make_unique<Platform::ImagePicker>();
    m_imagePicker->setDelegate(this);
    m_imagePicker->setSourceType(source);
    m_imagePicker->setAllowsEditing(true);
    m_imagePicker->present(view());
}

void ZVRegistEntreInfoViewController::imagePickerDidFinishPicking(
    Platform::ImagePicker *, const QImage &original, const QImage &edited)
{
    // The edited picture is preferred, and the original serves when there is none. If scaling
    // gives a null image, the preview and m_photoInfo stay as they were.
    const QImage scaled = ZVUploadPicture::scaled(edited.isNull() ? original : edited);
    if (scaled.isNull())
        return;
    QLabel *preview = ui.photoPreviewImageView;
    // The ratio is at least 2, so a display with ratio 1 still gets a preview of double
    // resolution, while 3 stays 3.
    preview->setPixmap(roundPreview(scaled, preview->size(), std::max<qreal>(2.0, preview->devicePixelRatioF())));
    upload(scaled);
}

void ZVRegistEntreInfoViewController::upload(const QImage &image)
{
    const QByteArray jpeg = ZVUploadPicture::jpeg(image);
    // A newer picture replaces an upload still running; only the newer one can set photoInfo.
    send(
        ZVAccountApi::uploadImage(jpeg), [this](const QString &image) { m_photoInfo = image; },
        uploadOptions(kUploadKind));
}

void ZVRegistEntreInfoViewController::doFinish()
{
    ui.nicknameTextField->clearFocus();
    loadData();
}

void ZVRegistEntreInfoViewController::loadData()
{
    const QString nickname = ui.nicknameTextField->text();
    if (nickname.isEmpty()) {
        showTip(QStringLiteral("请输入昵称"));
        return;
    }
    // The numbers start at -1, so a negative one means no choice yet. Each check returns at once,
    // which shows one tip at a time.
    if (m_age < 0) {
        showTip(QStringLiteral("请选择年龄"));
        return;
    }
    if (m_height < 0) {
        showTip(QStringLiteral("请选择身高"));
        return;
    }
    if (m_weight < 0) {
        showTip(QStringLiteral("请选择体重"));
        return;
    }
    // A picture is not required: m_photoInfo goes along as it stands, empty if no upload has set
    // it.
    send(ZVAccountApi::userUpdate(m_phone, nickname, m_age, m_height, m_weight, m_photoInfo),
        [this](const ZVReply &) { doBack(nullptr); });
}
