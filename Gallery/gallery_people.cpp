// Gallery pages of the people screens: the nearby list (full, filtered, empty, locating, with
// location off), person details (followed, not followed, an empty profile) and the followed
// list with a revealed delete button. Nothing reaches a service: lists are filled by hand and
// the follow-state query is cancelled before it could fail.
#include "ImageView.h"
#include "ScriptedLocationManager.h"
#include "ScrollView.h"
#include "TableView.h"
#include "ZVConfig.h"
#include "ZVGallery.h"
#include "ZVGalleryStage.h"
#include "ZVHTTPRequest.h"
#include "ZVMyFocusListTableViewCell.h"
#include "ZVMyFocusListViewController.h"
#include "ZVPersonInfoViewController.h"
#include "ZVPersonListTableViewCell.h"
#include "ZVPersonListViewController.h"

#include <QJsonObject>
#include <QPainter>

namespace {

// Text is held as UTF-16 literals, so the table is plain constant data and QStrings are made only
// in personOf. The price is text too, because it may carry a fraction ("180.5") or be empty.
struct Sample {
    const char16_t *nickname;
    int sex;
    int age, height, weight;
    const char16_t *city;
    int credit;
    const char16_t *items;
    const char16_t *price;
    const char16_t *signature;
};

// Pages pick rows by position, and the position also decides a person's id and avatar tint.
// Reordering rows therefore changes several pictures at once; a row added at the end appears
// nowhere until a page lists its index.
const Sample kSamples[] = {
    { u"林小雨", 0, 24, 165, 48, u"上海市", 9, u"吃饭,看电影", u"200", u"周末有空，喜欢安静的咖啡馆" },
    { u"陈思远", 1, 28, 178, 70, u"上海市", 7, u"逛街,唱歌", u"150", u"" },
    { u"王可欣", 0, 22, 162, 46, u"杭州市", 10, u"喝咖啡", u"120", u"想认识有趣的人" },
    { u"赵一鸣", 1, 31, 181, 75, u"上海市", 4, u"运动,吃饭", u"300", u"健身教练，作息规律" },
    { u"孙晓彤", 0, 26, 168, 52, u"苏州市", 6, u"看展览", u"180.5", u"" },
    { u"周子航", 1, 35, 175, 68, u"上海市", 2, u"喝茶,聊天", u"90", u"喜欢旅行" },
    { u"吴佳怡", 0, 20, 160, 45, u"上海市", 1, u"看电影", u"99.6", u"" },
    { u"郑浩然", 1, 40, 172, 72, u"南京市", 0, u"吃饭", u"", u"" },
};

// Goes through the model's own JSON entry point instead of setting fields. The index has to be the
// row's position in kSamples: it becomes the id, 3 giving "1003", and the list pages subtract 1000
// again to find the avatar.
ZVPerson personOf(const Sample &s, int index)
{
    return ZVPerson::modelWithDictionary(QJsonObject {
        { QStringLiteral("id"), QString::number(1000 + index) },
        { QStringLiteral("nickname"), QString::fromUtf16(s.nickname) },
        { QStringLiteral("sex"), QString::number(s.sex) },
        { QStringLiteral("age"), s.age },
        { QStringLiteral("height"), s.height },
        { QStringLiteral("weight"), s.weight },
        { QStringLiteral("city"), QString::fromUtf16(s.city) },
        { QStringLiteral("credit"), s.credit },
        { QStringLiteral("signature"), QString::fromUtf16(s.signature) },
        { QStringLiteral("profile"),
            QJsonObject {
                { QStringLiteral("item_option"), QString::fromUtf16(s.items) },
                { QStringLiteral("place_option"), QStringLiteral("咖啡馆,电影院") },
                { QStringLiteral("start_time"), QStringLiteral("18:00:00") },
                { QStringLiteral("end_time"), QStringLiteral("22:00:00") },
                { QStringLiteral("price_option"), QString::fromUtf16(s.price) },
                { QStringLiteral("comment"), QStringLiteral("准时赴约，地点可以商量。") },
            } },
    });
}

// A stand-in avatar: a tinted square with the name's first character.
QImage avatarOf(const ZVPerson &person, int index)
{
    // QImage leaves new pixels uninitialised, so the fill below has to cover the whole square
    // before the letter is drawn.
    QImage image(160, 160, QImage::Format_RGB32);
    const QColor tints[] = { QColor(244, 143, 177), QColor(129, 199, 245), QColor(255, 204, 128), QColor(165, 214, 167),
        QColor(206, 147, 216), QColor(128, 203, 196) };
    // The tints repeat after six, so samples 6 and 7 share those of 0 and 1. The index must not be
    // negative, since the remainder would then be negative too and fall before the array.
    image.fill(tints[index % 6]);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f(QStringLiteral("WenQuanYi Micro Hei"));
    // A pixel size keeps the letter in proportion to the 160-pixel square whatever the screen's
    // resolution.
    f.setPixelSize(72);
    p.setFont(f);
    p.setPen(Qt::white);
    // Takes one UTF-16 unit, which is a whole character for the names used here. An empty nickname
    // leaves the plain tinted square.
    p.drawText(image.rect(), Qt::AlignCenter, person.nickname.left(1));
    return image;
}

// The list as after its first page, without locating or asking: the location never answers
// and its panel is put away.
ZVPersonListViewController *listWith(ZVGalleryStage &stage, const QList<int> &samples, bool loadMore = true)
{
    // Installed before the controller is created and staged, so the screen cannot meet a manager
    // left behind by an earlier page.
    Platform::ScriptedLocationManager::install(Platform::ScriptedLocationManager::silent());
    auto *list = new ZVPersonListViewController(nullptr);
    stage.setRootViewController(list);
    list->dataLoadDidFinished();
    auto section = ZVBaseTableSectionItem::sectionItem();
    // The same number selects the sample and forms the id; the avatar loop below relies on the two
    // agreeing.
    for (int i : samples)
        section->items.append(ZVPersonListRowItem::itemWithPerson(personOf(kSamples[i], i)));
    // An empty selection still gets one row, a bare string instead of a person item, so the table
    // shows the empty-state text.
    if (samples.isEmpty())
        section->items.append(QStringLiteral("暂无数据"));
    list->setItems({ section }, loadMore);
    list->tableView()->reloadData();
    // The table gets a short step of the gallery's clock after the reload, before its cells are
    // asked for.
    stage.advance(0.05);
    for (Platform::TableViewCell *c : list->tableView()->visibleCells()) {
        // The cast skips cells that show no person, such as the text row. Only cells on screen get
        // an avatar. The id must come from personOf: "1004" gives 4, but text that is no number
        // would read as 0 and give -1000.
        if (auto *cell = qobject_cast<ZVPersonListTableViewCell *>(c))
            cell->ui.userIconImageView->setImage(
                avatarOf(cell->rowItem()->person, cell->rowItem()->person.personId.toInt() - 1000));
    }
    return list;
}

// The index only chooses the avatar's tint; everything else shown comes from the person. The stage
// lives for this one call and the picture is returned by value.
QImage details(const ZVPerson &person, int index, bool followed)
{
    ZVGalleryStage stage;
    auto *screen = new ZVPersonInfoViewController(person);
    stage.setRootViewController(screen);
    // Cancelled before the button is set by hand, so no answer can arrive later and overwrite the
    // chosen state. The check covers a screen that has sent no such request.
    if (ZVHTTPRequest *query = screen->sentRequest(QStringLiteral("Api/is_friend")))
        query->cancel();
    screen->setFocusButtonStatus(followed);
    screen->ui.userIconImageView->setImage(avatarOf(person, index));
    // Followed: scrolled down to the follow button.
    if (followed)
        screen->ui.mainScrollView->setContentOffset(QPointF(0, screen->ui.mainScrollView->maximumContentOffset().y()));
    // Comes after the last change to the screen, so the picture shows it 0.4 s later on the
    // gallery's clock.
    stage.advance(0.4);
    return stage.snap();
}

// The flag exists for its initialiser, which runs during static initialisation and so adds the
// pages before main walks the list. No QApplication exists at that point: widgets may be made only
// inside the page functions, which main calls later.
const bool registered = [] {
    // A loopback address, so a request that some page fails to cancel still stays on this machine.
    ZVConfig::setApiBaseUrl(QStringLiteral("http://127.0.0.1:9/"));

    ZVGallery::add(QStringLiteral("people_list_full"), [] {
        ZVGalleryStage stage;
        listWith(stage, { 0, 1, 2, 3, 4, 5, 6, 7 });
        stage.advance(0.4);
        return stage.snap();
    });
    ZVGallery::add(QStringLiteral("people_list_filtered"), [] {
        ZVGalleryStage stage;
        // Samples 0, 4 and 6 share the sex value 0 and are aged 24, 26 and 20, in keeping with the
        // sex and age captions set below. The captions are only text; no filter runs.
        ZVPersonListViewController *list = listWith(stage, { 0, 4, 6 }, false);
        list->ui.titleLabel->setText(QStringLiteral("上海市"));
        list->ui.cityButton->setText(QStringLiteral("上海市"));
        list->ui.sexButton->setText(QStringLiteral("女"));
        list->ui.ageButton->setText(QStringLiteral("18-35岁"));
        // Called before the clock step, so that any movement it starts has 0.4 s to play before
        // the picture.
        list->doSwitchFilterView();
        stage.advance(0.4);
        return stage.snap();
    });
    ZVGallery::add(QStringLiteral("people_list_empty"), [] {
        ZVGalleryStage stage;
        // Without its load-more row: with no position here, page 2 would locate again.
        listWith(stage, {}, false);
        stage.advance(0.4);
        return stage.snap();
    });
    ZVGallery::add(QStringLiteral("people_list_locating"), [] {
        // Does not use listWith, which would end the loading state this page is meant to show. The
        // screen is left waiting for a position that never comes.
        Platform::ScriptedLocationManager::install(Platform::ScriptedLocationManager::silent());
        ZVGalleryStage stage;
        stage.setRootViewController(new ZVPersonListViewController(nullptr));
        stage.advance(0.5);
        return stage.snap();
    });
    ZVGallery::add(QStringLiteral("people_list_location_off"), [] {
        // Each location page installs its own manager, so its picture does not depend on which
        // pages ran before it or were named on the command line.
        Platform::ScriptedLocationManager::install(Platform::ScriptedLocationManager::switchedOff());
        ZVGalleryStage stage;
        stage.setRootViewController(new ZVPersonListViewController(nullptr));
        stage.advance(0.5);
        return stage.snap();
    });

    ZVGallery::add(
        QStringLiteral("people_details_not_followed"), [] { return details(personOf(kSamples[0], 0), 0, false); });
    ZVGallery::add(
        QStringLiteral("people_details_followed"), [] { return details(personOf(kSamples[3], 3), 3, true); });
    ZVGallery::add(QStringLiteral("people_details_empty_profile"), [] {
        // Has no city, credit, signature or profile keys at all, unlike the samples, where unused
        // texts are present but empty. The screen must cope with whatever the model yields for
        // absent keys.
        ZVPerson person = ZVPerson::modelWithDictionary(QJsonObject { { QStringLiteral("id"), QStringLiteral("77") },
            { QStringLiteral("nickname"), QStringLiteral("新用户") }, { QStringLiteral("sex"), QStringLiteral("1") },
            { QStringLiteral("age"), 30 }, { QStringLiteral("height"), 176 }, { QStringLiteral("weight"), 66 } });
        // The id is not 1000-based here, so the tint is given outright: 5 is the last of the six.
        return details(person, 5, false);
    });

    ZVGallery::add(QStringLiteral("people_focus_delete"), [] {
        ZVGalleryStage stage;
        auto *focus = new ZVMyFocusListViewController;
        stage.setRootViewController(focus);
        // The list's own query is dropped before the rows are filled in by hand, so its outcome
        // cannot replace them.
        if (ZVHTTPRequest *query = focus->sentRequest(QStringLiteral("page")))
            query->cancel();
        auto section = ZVBaseTableSectionItem::sectionItem();
        for (int i : { 0, 1, 2, 3, 4 })
            section->items.append(ZVMyFocusListRowItem::itemWithPerson(personOf(kSamples[i], i)));
        focus->setItems({ section }, false);
        focus->tableView()->reloadData();
        stage.advance(0.05);
        const QList<Platform::TableViewCell *> cells = focus->tableView()->visibleCells();
        for (Platform::TableViewCell *c : cells) {
            if (auto *cell = qobject_cast<ZVMyFocusListTableViewCell *>(c))
                cell->ui.userIconImageView->setImage(
                    avatarOf(cell->item()->person, cell->item()->person.personId.toInt() - 1000));
        }
        // Row 1 of section 0, the second person. The cell exists only after the reload and the
        // clock step above; if it is not on screen the cast gives null and nothing is revealed.
        if (auto *second = qobject_cast<ZVMyFocusListTableViewCell *>(
                focus->tableView()->cellForRowAtIndexPath(Platform::IndexPath(1, 0))))
            second->showDelButton();
        stage.advance(0.4);
        return stage.snap();
    });
    return true;
}();

} // namespace
