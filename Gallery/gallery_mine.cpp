// Gallery pages of my account: the home page, a profile page with photos and without, profile
// editing, the dating preferences and the notices list, each filled and empty. The screens'
// own requests are dropped; the pages show sample replies, pictures read from local files.

#include "ImageLoader.h"
#include "ScrollView.h"
#include "ZVBaseNavigationController.h"
#include "ZVConfig.h"
#include "ZVEditMyInfoViewController.h"
#include "ZVEditMyProfileViewController.h"
#include "ZVEndpoints.h"
#include "ZVGallery.h"
#include "ZVGalleryStage.h"
#include "ZVHomeViewController.h"
#include "ZVMineApi.h"
#include "ZVMyHomePageViewController.h"
#include "ZVMyMsgListViewController.h"
#include "ZVMyProfileViewController.h"
#include "ZVSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QStandardPaths>
#include <QTcpServer>
#include <QUrl>

namespace {

// A sample picture as a file URL: a soft gradient with a shape, different for each seed.
QString samplePicture(int seed, int w = 240, int h = 280)
{
    // Seed and size are both in the file name, so seed 1 at 200 by 200 becomes p1_200x200.png and
    // different sizes of one seed never share a file.
    const QString dir = QDir::temp().filePath(QStringLiteral("zelvo-gallery-mine"));
    QDir().mkpath(dir);
    const QString path = QStringLiteral("%1/p%2_%3x%4.png").arg(dir).arg(seed).arg(w).arg(h);
    // A picture left by an earlier run is used again as it is. After changing the drawing below,
    // delete the folder or the old pictures stay.
    if (!QFile::exists(path)) {
        QImage image(w, h, QImage::Format_RGB32);
        QPainter p(&image);
        QLinearGradient g(0, 0, w, h);
        // The factor 47 spreads neighbouring seeds over the colour circle, and the remainder keeps
        // the hue within the 0 to 359 that fromHsv accepts. Seed 10 gives 470 % 360 = 110 for the
        // first colour and 530 % 360 = 170 for the second.
        g.setColorAt(0, QColor::fromHsv((seed * 47) % 360, 90, 235));
        g.setColorAt(1, QColor::fromHsv((seed * 47 + 60) % 360, 140, 190));
        p.fillRect(image.rect(), g);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(255, 255, 255, 150));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(w * 0.5, h * 0.42), w * 0.22, w * 0.22);
        // The box starts at 0.68 of the height and is 0.4 high, so it runs past the bottom edge
        // and is clipped there.
        p.drawRoundedRect(QRectF(w * 0.2, h * 0.68, w * 0.6, h * 0.4), w * 0.2, w * 0.2);
        // Painting ends before the save, as the painter would otherwise still be active on the
        // image being written.
        p.end();
        image.save(path);
    }
    return QUrl::fromLocalFile(path).toString();
}

// The uid "7" matches the one useSilentService stores, which makes this user the viewer. The
// unfilled user has just uid, nickname and sex, so the screens must cope with the other keys being
// absent.
QJsonObject sampleUser(bool filled)
{
    if (!filled)
        return { { QStringLiteral("uid"), QStringLiteral("7") },
            { QStringLiteral("nickname"), QStringLiteral("新用户") }, { QStringLiteral("sex"), QStringLiteral("0") } };
    // reg_time is the real present less 3 * 3600 = 10800 seconds, as QDateTime does not follow the
    // gallery's virtual clock. The registration is therefore three hours old on each run.
    return {
        { QStringLiteral("uid"), QStringLiteral("7") },
        { QStringLiteral("nickname"), QStringLiteral("林小鹿") },
        { QStringLiteral("sex"), QStringLiteral("0") },
        { QStringLiteral("age"), QStringLiteral("26") },
        { QStringLiteral("city"), QStringLiteral("上海") },
        { QStringLiteral("signature"), QStringLiteral("喜欢晴天和咖啡") },
        { QStringLiteral("height"), QStringLiteral("165") },
        { QStringLiteral("weight"), QStringLiteral("48") },
        { QStringLiteral("vocation"), QStringLiteral("设计师") },
        { QStringLiteral("like"), QStringLiteral("摄影、旅行") },
        { QStringLiteral("mask_code"), QStringLiteral("安静，爱笑") },
        { QStringLiteral("image"), samplePicture(1, 200, 200) },
        { QStringLiteral("reg_time"), QString::number(QDateTime::currentSecsSinceEpoch() - 3 * 3600) },
    };
}

// A sample `data` as the service's reply, read by the API class as the screens get it.
ZVReply sampleReply(const QJsonObject &data)
{
    // For replies whose content sits under `data`. The notices keep theirs under another key and
    // build their own reply.
    return ZVReply::fromBody(
        QJsonDocument(QJsonObject { { QStringLiteral("status"), 0 }, { QStringLiteral("data"), data } }).toJson());
}

ZVMineApi::UserPage sampleUserPage(bool filled)
{
    return ZVMineApi::userPageFromReply(sampleReply(sampleUser(filled)));
}

// The screens ask the service as they open; here they ask a port that accepts and never
// answers, so no failure panel comes before the sample reply is shown.
void useSilentService()
{
    // Made on the first call and kept for the rest of the process, so all pages here share one
    // server. Port 0 lets the system pick a free port, which serverPort() then reports.
    static QTcpServer *server = [] {
        auto *s = new QTcpServer;
        s->listen(QHostAddress::LocalHost, 0);
        return s;
    }();
    // Must run before a page creates its screen, because the requests go out as the screen opens.
    ZVConfig::setApiBaseUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server->serverPort()));
    // Settings outlive a page, and the appointment pages store a different uid, so each page here
    // sets its own again.
    ZVSettings::setValue(ZVSettings::ZVUID, QStringLiteral("7"));
}

// Drops what the screen asked the service, and its loading panel.
void dropRequests(ZVBaseViewController *screen, const QList<QLatin1StringView> &endpoints)
{
    // `endpoints` has to name each request the screen sends on opening; one left out would stay
    // pending on the silent port. Deleting a null pointer does nothing in C++.
    for (QLatin1StringView endpoint : endpoints)
        delete screen->sentRequest(QString(endpoint));
    // No answer will ever arrive to end the loading state, so it is ended by hand.
    screen->dataLoadDidFinished();
}

// Pictures come from files through the loader: give them real time to arrive.
void waitForPictures(ZVGalleryStage &stage)
{
    // QElapsedTimer measures real time, which file loading needs and the virtual clock does not
    // provide. The full 400 ms is spent even when nothing is loading, and a picture that takes
    // longer is missing from the snapshot. The advance afterwards moves virtual time for anything
    // the arrivals set going.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 400)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    stage.advance(0.4);
}

// The screen sits inside a navigation controller, but the inner screen is returned because the
// pages work on that. The uid is not set here; useSilentService has done it.
template <class Screen> Screen *stageScreen(ZVGalleryStage &stage, Screen *screen)
{
    stage.setRootViewController(new ZVBaseNavigationController(screen));
    stage.advance(0.4);
    return screen;
}

QImage homePage(bool filled)
{
    useSilentService();
    ZVGalleryStage stage;
    auto *home = stageScreen(stage, new ZVHomeViewController);
    home->doSwitchTab(home->tabButton(2));
    stage.advance(0.1);
    // Read only after the tab switch: before it the selected screen may be another one, the cast
    // would give null, and dropRequests would dereference it.
    auto *mine = qobject_cast<ZVMyHomePageViewController *>(home->selectedViewController());
    dropRequests(mine, { ZVEndpoints::user_info, ZVEndpoints::get_chongzhi_type });
    // The empty variant gets no user at all and shows the screen as it stands before a reply,
    // unlike the empty profile page, which shows the three-key user.
    if (filled) {
        mine->showUser(sampleUserPage(true));
        mine->showWalletEntryAnswer(ZVMineApi::WalletEntry::Shown);
    }
    waitForPictures(stage);
    return stage.snap();
}

QImage profilePage(bool filled)
{
    useSilentService();
    ZVGalleryStage stage;
    ZVPerson person;
    // Equal to the stored uid, so the profile opened is the viewer's own.
    person.personId = QStringLiteral("7");
    auto *screen = stageScreen(stage, new ZVMyProfileViewController(person));
    dropRequests(screen, { ZVEndpoints::user_info, ZVEndpoints::photo_load });
    screen->showUser(sampleUserPage(filled));
    QJsonArray photos;
    // Seeds 10 to 15 give six different pictures, each serving as both the small and the big one.
    if (filled)
        for (int i = 0; i < 6; ++i)
            photos.append(QJsonObject { { QStringLiteral("url_small"), samplePicture(10 + i, 120, 140) },
                { QStringLiteral("url_big"), samplePicture(10 + i, 120, 140) } });
    // Called with an empty array too, so that the page without photos shows an answered request
    // and not a pending one.
    screen->showPhotos(photos);
    waitForPictures(stage);
    return stage.snap();
}

QImage editProfilePage(bool filled)
{
    useSilentService();
    ZVGalleryStage stage;
    auto *screen = stageScreen(stage, new ZVEditMyProfileViewController);
    dropRequests(screen, { ZVEndpoints::user_info });
    // The photo list holds a request of its own, which dropRequests does not cover, so it is
    // deleted separately before the sample photos go in.
    delete screen->ui.editPhotoListView->photoListRequest();
    screen->showUser(sampleUserPage(filled));
    QList<ZVPhotoDic> photos;
    // Five photos with ids "0" to "4". They reuse seeds 10 to 14, but at 120 by 120 they are
    // different files from those of the profile page.
    if (filled)
        for (int i = 0; i < 5; ++i)
            photos.append(std::make_shared<const QJsonObject>(
                QJsonObject { { QStringLiteral("url_small"), samplePicture(10 + i, 120, 120) },
                    { QStringLiteral("id"), QString::number(i) } }));
    screen->ui.editPhotoListView->setPhotoListItems(photos);
    screen->ui.editPhotoListView->reloadPhotoList();
    waitForPictures(stage);
    return stage.snap();
}

QImage preferencesPage(bool filled, bool scrolled = false)
{
    useSilentService();
    ZVGalleryStage stage;
    auto *screen = stageScreen(stage, new ZVEditMyInfoViewController(ZVPerson()));
    dropRequests(screen, { ZVEndpoints::event_info });
    const QJsonArray items { QStringLiteral("吃饭"), QStringLiteral("看电影"), QStringLiteral("喝咖啡"),
        QStringLiteral("唱歌"), QStringLiteral("逛街"), QStringLiteral("运动"), QStringLiteral("旅行"),
        QStringLiteral("聊天") };
    const QJsonArray places { QStringLiteral("餐厅"), QStringLiteral("咖啡馆"), QStringLiteral("电影院"),
        QStringLiteral("公园"), QStringLiteral("商场"), QStringLiteral("酒吧"), QStringLiteral("KTV"),
        QStringLiteral("健身房") };
    // The choices on offer are present in both variants; only the chosen values depend on
    // `filled`. The chosen items and places are comma-joined strings whose parts all occur in the
    // arrays above.
    QJsonObject data { { QStringLiteral("items"), items }, { QStringLiteral("place_items"), places } };
    if (filled) {
        data.insert(QStringLiteral("event_city"), QStringLiteral("上海"));
        data.insert(QStringLiteral("event_sex"), QStringLiteral("1"));
        data.insert(QStringLiteral("event_item"), QStringLiteral("吃饭,喝咖啡"));
        data.insert(QStringLiteral("event_place"), QStringLiteral("咖啡馆,公园"));
        data.insert(QStringLiteral("event_begintime"), QStringLiteral("18:30:00"));
        data.insert(QStringLiteral("event_endtime"), QStringLiteral("22:00:00"));
        data.insert(QStringLiteral("event_price"), QStringLiteral("200"));
        data.insert(QStringLiteral("event_credit"), QStringLiteral("7"));
        data.insert(QStringLiteral("comment"), QStringLiteral("准时到，轻松聊天"));
        data.insert(QStringLiteral("event_hide"), QStringLiteral("0"));
    }
    screen->showPreferences(ZVMineApi::datingPageFromReply(sampleReply(data)));
    waitForPictures(stage);
    // Done last, because the furthest offset depends on the content that showPreferences has put
    // in.
    if (scrolled) {
        screen->ui.mainScrollView->setContentOffset(screen->ui.mainScrollView->maximumContentOffset());
        stage.advance(0.1);
    }
    return stage.snap();
}

QImage noticesPage(bool filled)
{
    useSilentService();
    ZVGalleryStage stage;
    auto *screen = stageScreen(stage, new ZVMyMsgListViewController);
    dropRequests(screen, { ZVEndpoints::get_message });
    QJsonArray notices;
    if (filled) {
        const QStringList texts { QStringLiteral("小王关注了你"),
            QStringLiteral(
                "小王向你发出了约会邀请，时间是明天下午三点，地点在人民广场附近的咖啡馆，请尽快确认是否接受"),
            QStringLiteral("你已成功充值60Zelvo币"), QStringLiteral("约会已完成，你获得了170Zelvo币"),
            QStringLiteral("小李拒绝了你的约会邀请") };
        // Newest first. arg() replaces both %1 markers with the same digit, so i = 0 gives
        // 19:29:00 and i = 4 gives 15:25:00. This holds for up to ten texts, after which 9 - i
        // turns negative.
        for (int i = 0; i < texts.size(); ++i)
            notices.append(QJsonObject { { QStringLiteral("id"), i + 1 }, { QStringLiteral("object_msg"), texts[i] },
                { QStringLiteral("create_date"), QStringLiteral("2026-12-18 1%1:2%1:00").arg(9 - i) } });
    }
    // The list sits under `message` here, so sampleReply, which writes `data`, does not fit.
    screen->showNotices(ZVReply::fromBody(
        QJsonDocument(QJsonObject { { QStringLiteral("status"), 0 }, { QStringLiteral("message"), notices } })
            .toJson()));
    // This page uses no sample pictures, so moving virtual time is enough.
    stage.advance(0.4);
    return stage.snap();
}

// The initialiser runs before main and registers 5 pages in 2 variants plus the scrolled one, 11
// in all. `filled` is captured by value, as rendering comes much later.
const bool registered = [] {
    for (bool filled : { true, false }) {
        const QString suffix = filled ? QStringLiteral("filled") : QStringLiteral("empty");
        ZVGallery::add(QStringLiteral("mine_home_") + suffix, [filled] { return homePage(filled); });
        ZVGallery::add(QStringLiteral("mine_profile_") + suffix, [filled] { return profilePage(filled); });
        ZVGallery::add(QStringLiteral("mine_edit_profile_") + suffix, [filled] { return editProfilePage(filled); });
        ZVGallery::add(QStringLiteral("mine_preferences_") + suffix, [filled] { return preferencesPage(filled); });
        ZVGallery::add(QStringLiteral("mine_notices_") + suffix, [filled] { return noticesPage(filled); });
    }
    // main selects pages by the start of their names, so asking for mine_preferences_filled
    // renders this one as well.
    ZVGallery::add(QStringLiteral("mine_preferences_filled_bottom"), [] { return preferencesPage(true, true); });
    return true;
}();

} // namespace
