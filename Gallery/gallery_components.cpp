// Gallery pages of the components: the action sheet over a screen (mid-way and at rest), the
// option and city pickers, option-item views, photo strips and the picture viewer.
#include "ImageView.h"
#include "ViewController.h"
#include "ZVActionSheet.h"
#include "ZVCityPickerView.h"
#include "ZVDisplayHelper.h"
#include "ZVEditItemsView.h"
#include "ZVEditPhotoListView.h"
#include "ZVGallery.h"
#include "ZVGalleryStage.h"
#include "ZVOriginalPicViewerViewController.h"
#include "ZVPickerView.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// The parent owns the label, so callers do not delete it. It is shown explicitly because a child
// added to a parent that is already visible stays hidden until show(), and addRows and card add
// theirs after the screen is on the stage.
QLabel *label(QWidget *parent, const QString &text, const QRect &frame, const QString &style)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(frame);
    l->setStyleSheet(style);
    l->show();
    return l;
}

// A profile-editing screen to lay panels over: title bar, a few rows and a card area.
class ComponentsScreen : public Platform::ViewController {
public:
    explicit ComponentsScreen(const QString &title = QStringLiteral("编辑资料"))
        : m_title(title)
    {
    }
    void loadView() override
    {
        auto *root = new QWidget;
        root->resize(320, 568);
        root->setAutoFillBackground(true);
        QPalette pal = root->palette();
        pal.setColor(QPalette::Window, QColor::fromRgbF(0.95f, 0.95f, 0.95f));
        root->setPalette(pal);
        const QString theme = ZVDisplayHelper::themeColor().name();
        // Built on root, not view(), as the view is handed over only at the end by setView.
        auto *nav = label(root, m_title, QRect(0, 0, 320, 64),
            QStringLiteral("background: %1; color: white; font-size: 18px; font-weight: bold;").arg(theme));
        nav->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        nav->setContentsMargins(0, 0, 0, 12);
        setView(root);
    }
    // A white card under the title bar for a component, with a caption.
    QWidget *card(int y, int height, const QString &caption)
    {
        // y is the top of the caption, not of the card: a caption 22 high and a gap of 2 put the
        // card at y + 24. With y = 156 and height 121 the card spans 180 to 301.
        label(view(), caption, QRect(15, y, 290, 22), QStringLiteral("color: rgb(120, 120, 120); font-size: 13px;"));
        auto *c = new QWidget(view());
        c->setGeometry(10, y + 24, 300, height);
        // Styles the card alone: an unscoped sheet would reach the component inside and win
        // over the application style sheet there.
        c->setObjectName(QStringLiteral("card"));
        c->setStyleSheet(QStringLiteral("QWidget#card { background: white; border-radius: 6px; }"));
        c->show();
        return c;
    }
    void addRows(const QStringList &rows)
    {
        // The first row starts 12 px under the 64 px title bar. Rows are 44 high on a step of 45,
        // so one pixel of the grey background shows between them; the seven rows of kProfileRows
        // start at 76 to 346 and end at 390.
        int y = 76;
        for (const QString &text : rows) {
            auto *row = label(view(), text, QRect(0, y, 320, 44),
                QStringLiteral("background: white; color: rgb(51, 51, 51); font-size: 15px; padding-left: 15px;"));
            row->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
            y += 45;
        }
    }

private:
    QString m_title;
};

// Defined above the registrars, as objects at namespace scope are initialised in the order they
// stand in the file.
const QStringList kProfileRows = { QStringLiteral("头像"), QStringLiteral("昵称    小雨"), QStringLiteral("性别    女"),
    QStringLiteral("年龄    24岁"), QStringLiteral("身高    165cm"), QStringLiteral("所在城市    杭州市"),
    QStringLiteral("约会内容    吃饭,看电影") };

QTemporaryDir &pictureDir()
{
    // Made on the first call and removed with its files as the program ends, so the file URLs stay
    // valid while a stage is still loading them after pictureUrl has returned.
    static QTemporaryDir dir;
    return dir;
}

// A picture file of that size (a soft sky with a sun and hills), as a file URL.
QString pictureUrl(const QString &name, const QSize &size, int hue)
{
    // The pixels of a new QImage are uninitialised; the sky has to cover the whole rectangle
    // before anything else is drawn.
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor::fromHsv(hue, 90, 245));
    // A hue must stay within 0 to 359, hence the wrap: 340 would give 10 here. The line above uses
    // hue unwrapped, so callers pass it already in range.
    sky.setColorAt(1, QColor::fromHsv((hue + 30) % 360, 140, 200));
    p.fillRect(image.rect(), sky);
    const double w = size.width(), h = size.height();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 236, 180));
    // Both radii come from the width, which keeps the sun round in any aspect: at 1280x960 its
    // radius is 115.2 about (921.6, 288).
    p.drawEllipse(QPointF(w * 0.72, h * 0.3), w * 0.09, w * 0.09);
    QPainterPath hills;
    hills.moveTo(0, h);
    hills.lineTo(0, h * 0.7);
    hills.cubicTo(w * 0.25, h * 0.45, w * 0.45, h * 0.85, w * 0.65, h * 0.62);
    hills.cubicTo(w * 0.8, h * 0.5, w * 0.9, h * 0.6, w, h * 0.55);
    hills.lineTo(w, h);
    p.setBrush(QColor::fromHsv((hue + 120) % 360, 110, 130));
    p.drawPath(hills);
    p.end();
    // The same name replaces the earlier file, so callers put what varies into it: the strip pages
    // use count and index, the viewer page the size.
    const QString path = pictureDir().filePath(name + QStringLiteral(".png"));
    image.save(path, "PNG");
    return QUrl::fromLocalFile(path).toString();
}

// Lets file loads finish: a few frames at a time until `done` or about three seconds.
void settle(ZVGalleryStage &stage, const std::function<bool()> &done)
{
    // done is asked before each step, so a page that is ready takes no extra time. After 60 steps
    // of 0.05 s it returns all the same, and the page is drawn as it stands.
    for (int i = 0; i < 60 && !done(); ++i)
        stage.advance(0.05);
}

// at is the time in seconds from showing the sheet to taking the picture, so one function gives
// both the moving and the resting page. The image is returned by value and outlives the stage,
// which ends with the function.
QImage actionSheetPage(double at)
{
    ZVGalleryStage stage;
    auto *screen = new ComponentsScreen;
    stage.setRootViewController(screen);
    screen->addRows(kProfileRows);
    auto *sheet = new ZVActionSheet(QString(), nullptr, QStringLiteral("取消"), QString(),
        { QStringLiteral("拍照上传"), QStringLiteral("相册上传") });
    sheet->showInViewController(screen);
    stage.advance(at);
    return stage.snap();
}

ZVGallery::Registrar actionSheetMidway(
    QStringLiteral("components_action_sheet_midway"), [] { return actionSheetPage(0.15); });
ZVGallery::Registrar actionSheetRest(
    QStringLiteral("components_action_sheet_rest"), [] { return actionSheetPage(0.5); });

ZVGallery::Registrar actionSheetShare(QStringLiteral("components_action_sheet_title"), [] {
    ZVGalleryStage stage;
    auto *screen = new ComponentsScreen(QStringLiteral("更多"));
    stage.setRootViewController(screen);
    screen->addRows({ QStringLiteral("分享给好友"), QStringLiteral("意见反馈"), QStringLiteral("检查更新"),
        QStringLiteral("关于Zelvo") });
    auto *sheet = new ZVActionSheet(QStringLiteral("分享到"), nullptr, QStringLiteral("取消"), QString(),
        { QStringLiteral("微信好友"), QStringLiteral("微信朋友圈"), QStringLiteral("新浪微博"),
            QStringLiteral("腾讯微博") });
    sheet->showInViewController(screen);
    stage.advance(0.5);
    return stage.snap();
});

ZVGallery::Registrar optionPicker(QStringLiteral("components_picker_option"), [] {
    ZVGalleryStage stage;
    auto *screen = new ComponentsScreen(QStringLiteral("约会偏好"));
    stage.setRootViewController(screen);
    screen->addRows(kProfileRows);
    QStringList ages;
    // Both ends count, giving 43 entries. Entry 6, the number passed below, is 18 + 6 = 24 when
    // counted from zero, the age in kProfileRows.
    for (int age = 18; age <= 60; ++age)
        ages << QStringLiteral("%1岁").arg(age);
    auto *picker = ZVPickerView::pickerViewWithDelegate(nullptr, ages, 6);
    picker->showInView(screen->view());
    stage.advance(0.4);
    return stage.snap();
});

// The province is looked up by its title, so the page does not depend on its place in the list; if
// no title matches, the left column stays as it opened.
ZVGallery::Registrar cityPicker(QStringLiteral("components_picker_city"), [] {
    ZVGalleryStage stage;
    auto *screen = new ComponentsScreen;
    stage.setRootViewController(screen);
    screen->addRows(kProfileRows);
    auto *picker = ZVCityPickerView::cityPickerViewWithDelegate(nullptr);
    picker->showInView(screen->view());
    stage.advance(0.35);
    // Turned to 浙江省, whose cities then fill the right column.
    for (int row = 0; row < int(picker->provinceItems().size()); ++row)
        if (picker->picker()->titleForRow(row, 0) == QStringLiteral("浙江省"))
            picker->picker()->userSelectRow(row, 0);
    // The province gets time to turn before a city is picked: row 1 below, the second entry, is
    // meant in that province's list and not in the one shown at opening.
    stage.advance(0.35);
    picker->picker()->userSelectRow(1, 1);
    stage.advance(0.35);
    return stage.snap();
});

ZVGallery::Registrar optionItems(QStringLiteral("components_option_items"), [] {
    ZVGalleryStage stage;
    auto *screen = new ComponentsScreen(QStringLiteral("约会偏好"));
    stage.setRootViewController(screen);
    QWidget *none = screen->card(76, 44, QStringLiteral("约会地点（没有可选的地点）"));
    auto *empty = new ZVEditItemsView(none);
    empty->setGeometry(10, 0, 280, 10);
    empty->setItems({}, {});
    empty->show();
    QWidget *three = screen->card(156, 121, QStringLiteral("约会内容（可多选）"));
    auto *items = new ZVEditItemsView(three);
    items->setGeometry(10, 0, 280, 10);
    items->setItems({ QStringLiteral("吃饭"), QStringLiteral("看电影"), QStringLiteral("唱歌KTV") },
        { QStringLiteral("吃饭"), QStringLiteral("唱歌KTV") });
    items->show();
    // Read back from the view, so the picture shows what it reports beside what it marks. The
    // second card ends at 301, 9 px above this line.
    label(screen->view(), QStringLiteral("已选：") + items->selectedItems(), QRect(15, 310, 290, 22),
        QStringLiteral("color: rgb(120, 120, 120); font-size: 13px;"));
    stage.advance(0.1);
    return stage.snap();
});

QImage photoStripPage(int count)
{
    ZVGalleryStage stage;
    auto *screen = new ComponentsScreen;
    stage.setRootViewController(screen);
    QWidget *card = screen->card(76, 160, QStringLiteral("我的照片（%1张）").arg(count));
    auto *strip = new ZVEditPhotoListView(card);
    strip->setGeometry(0, 5, 300, 150);
    QList<ZVPhotoDic> photos;
    for (int i = 0; i < count; ++i) {
        // Steps of 47 degrees set neighbours apart: eight photos run from 0 to 7 * 47 = 329, and
        // the remainder keeps a longer list in range.
        const QString url = pictureUrl(QStringLiteral("strip%1-%2").arg(count).arg(i), QSize(240, 180), (i * 47) % 360);
        photos << std::make_shared<const QJsonObject>(QJsonObject { { QStringLiteral("url_small"), url },
            { QStringLiteral("url_big"), url }, { QStringLiteral("id"), QString::number(i) } });
    }
    strip->setPhotoListItems(photos);
    strip->reloadPhotoList();
    strip->show();
    settle(stage, [strip] {
        // One tile without its picture is enough to keep waiting. The add tile is passed over, as
        // it has no photo to wait for and could hold settle to its full three seconds.
        for (const ZVEditPhotoCellView *tile : strip->photoCellViews())
            if (!tile->isAddTile() && tile->imageView()->image().isNull())
                return false;
        return true;
    });
    return stage.snap();
}

ZVGallery::Registrar photoStripThree(QStringLiteral("components_photo_strip_3"), [] { return photoStripPage(3); });
ZVGallery::Registrar photoStripEight(QStringLiteral("components_photo_strip_8"), [] { return photoStripPage(8); });

QImage viewerPage(const QSize &size, int hue)
{
    ZVGalleryStage stage;
    auto *viewer = new ZVOriginalPicViewerViewController(
        pictureUrl(QStringLiteral("viewer-%1x%2").arg(size.width()).arg(size.height()), size, hue));
    stage.setRootViewController(viewer);
    // The picture should be in before the tap below, so that the bar is seen over it and not over
    // an empty view.
    settle(stage, [viewer] { return !viewer->zoomImageView()->imageView()->image().isNull(); });
    stage.advance(0.35);
    // A tap brings the bar back after it faded on opening.
    viewer->zoomRemoteImageViewDidTouchesEnded(viewer->zoomImageView(), QPointF());
    stage.advance(0.4);
    return stage.snap();
}

ZVGallery::Registrar viewerWide(
    QStringLiteral("components_viewer_wide"), [] { return viewerPage(QSize(1280, 960), 200); });
ZVGallery::Registrar viewerSmall(
    QStringLiteral("components_viewer_small"), [] { return viewerPage(QSize(100, 100), 20); });

} // namespace
