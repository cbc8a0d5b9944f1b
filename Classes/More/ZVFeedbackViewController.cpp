/*
 * Runs a form whose parts move with its text and whose picture travels ahead of the comment. Each
 * edit goes through layoutComment, which works out the box's height, to placeBelowComment, which
 * restacks the views under it and resizes the scroll area. A picked picture is scaled, shown and
 * uploaded at once; the address that comes back is held in m_imgInfo until loadData sends it with
 * the text.
 */
#include "ZVFeedbackViewController.h"

#include "ZVScrollContent.h"
#include "ZVUploadPicture.h"

#include "Animation.h"
#include "ImageView.h"
#include "NavigationController.h"
#include "ScrollView.h"
#include "ZVActionSheet.h"
#include "ZVMoreApi.h"
#include "ZVSettings.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextDocument>

namespace {
// Gaps below the comment box, as the layout places them.
constexpr int kGapToPicture = 10;
constexpr int kGapToContact = 10;
constexpr int kGapToButton = 20;
constexpr int kBottomMargin = 20;
} // namespace

ZVFeedbackViewController::~ZVFeedbackViewController() = default;

void ZVFeedbackViewController::viewDidLoad()
{
    ZVBaseViewController::viewDidLoad();
    ZVScrollContent::adopt(ui.mainScrollView);
    ui.mainScrollView->setGeometry(contentView()->rect());
    // Kept before anything can blank the button's icon, since removePicture needs it to restore
    // the tile.
    m_addIcon = ui.imgButton->icon();
    connect(ui.feedbackTextView, &QPlainTextEdit::textChanged, this, [this] { layoutComment(true); });
    layoutComment(false);
}

int ZVFeedbackViewController::characterCount(const QString &text)
{
    return int(text.toUcs4().size());
}

void ZVFeedbackViewController::layoutComment(bool animated)
{
    QPlainTextEdit *box = ui.feedbackTextView;
    int target = kMinCommentHeight;
    if (!box->toPlainText().isEmpty()) {
        // The laid-out text's height: lines times the line height of the box's font.
        const int lines = int(box->document()->documentLayout()->documentSize().height());
        // With a line spacing of 20, three lines give 60 + 90 = 150, the minimum, and ten give 200
        // + 90 = 290. Wrapped lines count too, as Qt's plain text layout reports its height in
        // lines.
        const int textHeight = lines * box->fontMetrics().lineSpacing();
        target = std::max(kMinCommentHeight, textHeight + kCommentExtraHeight);
    }
    // Both must match: the remembered height starts at the minimum, so on its own it would skip
    // the first pass even if the layout gave the box another height.
    if (target == m_commentHeight && box->height() == target)
        return;
    // Starts from the height on screen, not the previous target, so text typed during an animation
    // doesn't make the box jump.
    const int from = box->height();
    m_commentHeight = target;
    if (!animated) {
        placeBelowComment(target);
        return;
    }
    Platform::Animation::animate(this, QStringLiteral("comment"), 0.3, Platform::AnimationCurve::EaseInEaseOut,
        [this, from, target](double t) { placeBelowComment(int(Platform::Animation::lerp(from, target, t))); });
}

void ZVFeedbackViewController::placeBelowComment(int commentHeight)
{
    Platform::ScrollView *scroll = ui.mainScrollView;
    QRect box = ui.feedbackTextView->geometry();
    box.setHeight(commentHeight);
    scroll->setSubviewFrame(ui.feedbackTextView, box);
    QRect img = ui.imgView->geometry();
    // QRect::bottom() is top + height - 1, hence the + 1: a box at top 10 with height 150 has
    // bottom 159, and the picture goes to 160 + 10 = 170. The views are moved from top to bottom
    // because each position builds on the one just computed.
    img.moveTop(box.bottom() + 1 + kGapToPicture);
    scroll->setSubviewFrame(ui.imgView, img);
    QRect contact = ui.contactView->geometry();
    contact.moveTop(img.bottom() + 1 + kGapToContact);
    scroll->setSubviewFrame(ui.contactView, contact);
    QRect button = ui.feedbackButton->geometry();
    button.moveTop(contact.bottom() + 1 + kGapToButton);
    scroll->setSubviewFrame(ui.feedbackButton, button);
    scroll->setContentSize(QSizeF(scroll->width(), button.bottom() + 1 + kBottomMargin));
}

void ZVFeedbackViewController::textFieldShouldReturn()
{
    ui.contactTextField->clearFocus();
}

void ZVFeedbackViewController::doChangeImg()
{
    ui.feedbackTextView->clearFocus();
    ui.contactTextField->clearFocus();
    const bool attached = !m_imgInfo.isEmpty();
    auto *sheet = new ZVActionSheet(QStringLiteral("请选择"), nullptr, QStringLiteral("取消"),
        attached ? QStringLiteral("删除") : QString(), { QStringLiteral("拍照上传"), QStringLiteral("相册上传") });
    sheet->setHandler([this, attached](int index) {
        // With a picture the destructive "删除" comes first.
        const int choice = attached ? index - 1 : index;
        // Without a picture, index 0 is the camera and 1 the library. With one, 0 removes it, 1
        // becomes choice 0 and 2 becomes choice 1. Other indexes do nothing.
        if (attached && index == 0)
            removePicture();
        else if (choice == 0)
            pickFrom(Platform::ImagePicker::SourceType::Camera);
        else if (choice == 1)
            pickFrom(Platform::ImagePicker::SourceType::PhotoLibrary);
    });
    sheet->showInViewController(this);
}

void ZVFeedbackViewController::removePicture()
{
    ui.imgImageView->clear();
    ui.imgButton->setIcon(m_addIcon);
    // Without this the next send would still carry the removed picture's address.
    m_imgInfo.clear();
}

void ZVFeedbackViewController::pickFrom(Platform::ImagePicker::SourceType source)
{
    // A source the device lacks opens nothing.
    if (!Platform::ImagePicker::isSourceTypeAvailable(source))
        return;
    // Held in a member so the picker outlives this call; picking again destroys the former one.
    m_imagePicker = std::make_unique<Platform::ImagePicker>();
    m_imagePicker->setDelegate(this);
    m_imagePicker->setSourceType(source);
    m_imagePicker->setAllowsEditing(false);
    m_imagePicker->present(view());
}

void ZVFeedbackViewController::imagePickerDidFinishPicking(
    Platform::ImagePicker *, const QImage &original, const QImage &)
{
    const QImage scaled = ZVUploadPicture::scaled(original);
    if (scaled.isNull())
        return;
    ui.imgImageView->setPixmap(QPixmap::fromImage(scaled));
    // The tile still takes the taps (to change or remove the picture) but no longer covers it.
    ui.imgButton->setIcon(QIcon());
    upload(scaled);
}

void ZVFeedbackViewController::upload(const QImage &image)
{
    const QByteArray jpeg = ZVUploadPicture::jpeg(image);
    // The picture stays in view; the address keeps its earlier value, so the comment goes
    // without this picture unless a later upload succeeds.
    send(
        ZVMoreApi::uploadCommonImage(jpeg), [this](const QString &image) { m_imgInfo = image; },
        uploadOptions(kUploadKind));
}

void ZVFeedbackViewController::doFeedback()
{
    loadData();
}

void ZVFeedbackViewController::loadData()
{
    ui.feedbackTextView->clearFocus();
    ui.contactTextField->clearFocus();
    const QString content = ui.feedbackTextView->toPlainText();
    const QString contact = ui.contactTextField->text();
    const auto refuse
        = [this](const QString &message) { showWarning(ZVWarningView::Error, message, { QStringLiteral("确定") }); };
    // The first failing check ends the send, so the user sees one message at a time. Exactly 300
    // characters still pass.
    if (content.isEmpty())
        return refuse(QStringLiteral("请填写反馈内容"));
    if (characterCount(content) > kMaxContentLength)
        return refuse(QStringLiteral("反馈内容请控制在300字以内"));
    if (contact.isEmpty())
        return refuse(QStringLiteral("请填写您的联系方式"));
    send(ZVMoreApi::feedback(ZVSettings::uid(), content, m_imgInfo, contact), [this](const ZVReply &) {
        // The thanks go over the stack's own view, so they stay once this screen has gone.
        QPointer<QWidget> host = navigationController() ? navigationController()->view() : nullptr;
        // The host is looked up before going back. The QPointer becomes null if that view is
        // destroyed meanwhile, and then no thanks are shown.
        doBack();
        if (host)
            ZVWarningView::showInView(
                host, ZVWarningView::Plain, QStringLiteral("感谢您的反馈!"), { QStringLiteral("不客气") });
    });
}
