// A signed-in user among people near them: locating, the first page, paging to the end, the
// filters and what they send, person details with follow, unfollow and report, and the
// followed list with its swipe-to-delete. Location failures on a list of their own.
#include "NavigationController.h"
#include "ScriptedLocationManager.h"
#include "ServiceFixture.h"
#include "TableView.h"
#include "TestEnvironment.h"
#include "ZVAppDriver.h"
#include "ZVCharmStarsView.h"
#include "ZVCityPickerView.h"
#include "ZVHTTPRequest.h"
#include "ZVHomeViewController.h"
#include "ZVMakeAppointmentsViewController.h"
#include "ZVMyFocusListTableViewCell.h"
#include "ZVMyFocusListViewController.h"
#include "ZVMyProfileViewController.h"
#include "ZVPersonInfoViewController.h"
#include "ZVPersonListTableViewCell.h"
#include "ZVPersonListViewController.h"
#include "ZVSettings.h"
#include "ZVSignedInJourney.h"
#include "ZVSimpleStringTableViewCell.h"
#include "ZVTableDriver.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using Platform::IndexPath;
using Platform::ScriptedLocationManager;
using ZVTest::ZVAppDriver;
using ZVTest::ZVSignedInJourney;

namespace {
// The seeding, the scripted location answers and the checks on the sent latitude share this one
// coordinate. Latitude comes first, longitude second.
const QGeoCoordinate kHere(31.2304, 121.4737);

// Nearest first: person i sits i * 100 m north of the user.
QJsonObject seedPerson(int i)
{
    // 0.0009 degrees of latitude is about 100 m, so person 0 lies about 100 m away and person 44
    // about 4.5 km. The index also sets what the filters find: odd people carry sex "1", and
    // people 0 to 2 are the ones in 北京市.
    QJsonObject o {
        { QStringLiteral("nickname"), QStringLiteral("邻居%1").arg(i) },
        { QStringLiteral("sex"), QString::number(i % 2) },
        { QStringLiteral("age"), 18 + i % 40 },
        { QStringLiteral("height"), 160 + i % 25 },
        { QStringLiteral("weight"), 50 + i % 30 },
        { QStringLiteral("city"), i < 3 ? QStringLiteral("北京市") : QStringLiteral("上海市") },
        { QStringLiteral("credit"), i % 11 },
        { QStringLiteral("lat"), kHere.latitude() + 0.0009 * (i + 1) },
        { QStringLiteral("lng"), kHere.longitude() },
        { QStringLiteral("item_option"), QStringLiteral("吃饭,看电影") },
        { QStringLiteral("place_option"), QStringLiteral("咖啡馆") },
        { QStringLiteral("start_time"), QStringLiteral("18:00:00") },
        { QStringLiteral("end_time"), QStringLiteral("22:00:00") },
        { QStringLiteral("price_option"), QStringLiteral("120") },
    };
    // Person 0 has fixed values that several tests check word for word. The price 35.6 must show
    // as 36, the credit 7 as three and a half stars, and sex "1" replaces the "0" that i % 2
    // gives.
    if (i == 0) {
        o.insert(QStringLiteral("nickname"), QStringLiteral("林小雨"));
        o.insert(QStringLiteral("sex"), QStringLiteral("1"));
        o.insert(QStringLiteral("age"), 25);
        o.insert(QStringLiteral("height"), 172);
        o.insert(QStringLiteral("weight"), 60);
        o.insert(QStringLiteral("credit"), 7);
        o.insert(QStringLiteral("price_option"), QStringLiteral("35.6"));
        o.insert(QStringLiteral("signature"), QStringLiteral("周末有空"));
    }
    // Person 1 is the bare case: a credit of 0, an empty price and an empty signature, which the
    // screens must show as no stars, "0Zelvo币" and "暂无签名".
    if (i == 1) {
        o.insert(QStringLiteral("credit"), 0);
        o.insert(QStringLiteral("price_option"), QString());
        o.insert(QStringLiteral("signature"), QString());
    }
    return o;
}

// Reads each star's image name from the label's "starImage" property instead of comparing pixels.
// A label without the property gives an empty string, which compares equal to QString(), so that
// is how a blank star is expected.
QStringList starsOf(ZVPersonListTableViewCell *cell)
{
    QStringList names;
    for (QLabel *s : { cell->ui.star1ImageView, cell->ui.star2ImageView, cell->ui.star3ImageView,
             cell->ui.star4ImageView, cell->ui.star5ImageView })
        names << s->property("starImage").toString();
    return names;
}
} // namespace

// QtTest runs the slots in the order they are declared, and they share one running app, so each
// starts from what the one before left behind. Paging continues from the first page loaded at
// launch, the filter test ends with every filter cleared so that row 0 is person 0 again, and the
// details test ends unfollowed so that the followed list starts empty. The location test replaces
// the scripted manager and therefore comes last. Moving a slot, or ending one on another screen,
// breaks those after it.
class tst_PeopleJourney : public QObject {
    Q_OBJECT

private:
    // Created in initTestCase and dropped in cleanupTestCase; service and app are plain pointers
    // borrowed from it.
    std::unique_ptr<ZVSignedInJourney> journey;
    // The journey's service and client.
    ZVServiceFixture *service = nullptr;
    // Null until initTestCase sets it, and list() and home() go through it without a check.
    ZVAppDriver *app = nullptr;
    ZVServiceFixture::Account me;
    // In seeding order, so people.at(i) is the account made from seedPerson(i).
    QList<ZVServiceFixture::Account> people;

    // Looked up at each call and not kept, because the screen does not exist until some time after
    // launch; until then this is null.
    ZVPersonListViewController *list() const { return app->find<ZVPersonListViewController>(); }
    ZVHomeViewController *home() const { return app->find<ZVHomeViewController>(); }

    QString sent(ZVBaseViewController *screen, const QString &kind, const QString &key) const
    {
        ZVHTTPRequest *request = screen->sentRequest(kind);
        return request ? ZVHTTPRequest::wireText(request->requestParam(key)) : QStringLiteral("<none>");
    }
    // Looks at the home list alone; a list pushed by a test must be asked through its own
    // sentRequest().
    QString sentPage(const QString &key) const { return sent(list(), QStringLiteral("page"), key); }
    // Where a widget lies in the window.
    QRect inWindow(QWidget *w) const { return QRect(w->mapTo(app->window(), QPoint(0, 0)), w->size()); }

    // Counts across all sections and leaves out the load-more row and plain text rows, such as the
    // notice on an empty followed list. A first page of 20 people with a load-more row below
    // therefore counts as 20.
    int personRows(ZVBaseTableViewController *screen) const
    {
        int n = 0;
        for (const auto &section : screen->items)
            for (const ZVTableRow &row : section->items)
                n += row.isItem() && !row.itemAs<ZVLoadMoreRowItem>() ? 1 : 0;
        return n;
    }
    // Looks at the last row of the last section. Both emptiness checks must come first, since
    // last() may not be called on an empty list, and the last section does end up empty once
    // paging is done.
    bool hasLoadMoreRow(ZVBasePullTableViewController *screen) const
    {
        return !screen->items.isEmpty() && !screen->items.last()->items.isEmpty()
            && screen->items.last()->items.last().itemAs<ZVLoadMoreRowItem>();
    }

    // Opens a filter's picker, turns it to `row` and confirms; the list then reloads page 1.
    void choose(QPushButton *button, int row, int component = 0)
    {
        // A failed check in this helper returns from the helper alone; the calling test runs on,
        // though QtTest still marks it as failed.
        app->click(button);
        app->settle(0.35);
        ZVPickerView *picker = list()->openPicker();
        QVERIFY(picker);
        // Plain pickers must open on their last entry, the "不限" one, whatever was chosen before.
        // That is what lets row -1 clear a filter. The city picker has two columns and opens on a
        // city, so it is exempt.
        if (!qobject_cast<ZVCityPickerView *>(picker))
            QCOMPARE(int(picker->selectedIndex()), picker->items().size() - 1);
        // A negative row leaves the wheel alone and confirms the entry the picker opened on.
        if (row >= 0) {
            picker->picker()->userSelectRow(row, component);
            app->settle(0.35);
        }
        picker->confirm();
        app->settle(0.35);
        QVERIFY(app->waitForIdle());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Comes before the journey is created, so that the journey and everything it starts find
        // the fresh environment.
        ZVTest::useFreshEnvironment();
        // Installed before the app launches, because the list locates as soon as it appears. The
        // 0.2 second delay leaves time to see the locating panel.
        ScriptedLocationManager::install(ScriptedLocationManager::answering(kHere, 0.2));
        journey = std::make_unique<ZVSignedInJourney>(QStringLiteral("people"));
        service = journey->service();
        QVERIFY(service->isRunning());
        QVERIFY(journey->signUp(QStringLiteral("13800001111")));
        me = journey->me;
        QJsonArray seeds;
        // 45 people at 20 a page make two full pages and one of 5, so the end of the list falls on
        // a partly filled page.
        for (int i = 0; i < 45; ++i)
            seeds.append(seedPerson(i));
        people = journey->addPeople(seeds);
        QCOMPARE(people.size(), 45);
        // A returning user: the login is already stored.
        app = journey->app();
        // The launch comes last, when the scripted position, the account and the 45 people are all
        // in place for the first page request.
        QVERIFY(journey->launchSignedIn(0));
    }

    void cleanupTestCase()
    {
        // The journey goes first, so the scripted manager stays installed for as long as the app
        // exists.
        journey.reset();
        ScriptedLocationManager::uninstall();
    }

    void locatesThenShowsTheNearestFirst()
    {
        QVERIFY(app->waitFor([this] { return list() != nullptr; }));
        // 0.05 seconds is well inside the 0.2 second delay, so the position is still unknown here.
        // No page may have been requested yet, as the request has to carry the position.
        app->settle(0.05);
        QCOMPARE(app->panelText(), QStringLiteral("   正在定位..."));
        QVERIFY(!list()->sentRequest(QStringLiteral("page")));
        app->snapshot(QStringLiteral("people-locating"));
        // Together with the 0.05 seconds above this passes the 0.2 second delay; the page request
        // then follows and is waited for.
        app->settle(0.2);
        QVERIFY(app->waitForIdle());
        QCOMPARE(list()->ui.titleLabel->text(), QStringLiteral("Zelvo"));
        // The x of the position holds the latitude. Both sides are narrowed to float, so digits
        // beyond float precision cannot fail the check.
        QCOMPARE(float(list()->curPosition().x()), float(kHere.latitude()));
        QCOMPARE(sentPage(QStringLiteral("page")), QStringLiteral("1"));
        QCOMPARE(sentPage(QStringLiteral("limit")), QStringLiteral("20"));
        // Compares the first six characters only, so the way the remaining digits are formatted
        // does not matter.
        QCOMPARE(sentPage(QStringLiteral("lat")).left(6), QStringLiteral("31.230"));
        for (const char *empty : { "age_area", "sex", "city", "start_time", "end_time" })
            QCOMPARE(sentPage(QLatin1String(empty)), QString());
        QCOMPARE(personRows(list()), 20);
        QVERIFY(hasLoadMoreRow(list()));

        Platform::TableView *table = list()->tableView();
        auto *first = qobject_cast<ZVPersonListTableViewCell *>(table->cellForRowAtIndexPath(IndexPath(0, 0)));
        QVERIFY(first);
        QCOMPARE(first->ui.userNameLabel->text(), QStringLiteral("林小雨"));
        QVERIFY(first->ui.sexMaleIconImageView->isVisible() && !first->ui.sexFemaleIconImageView->isVisible());
        QCOMPARE(first->ui.infoLabel->text(), QStringLiteral("25岁    172cm    60kg"));
        QCOMPARE(first->ui.profileLabel->text(), QStringLiteral("约会内容:吃饭,看电影"));
        // The seeded price of 35.6 is rounded to the nearest whole number.
        QCOMPARE(first->ui.priceLabel->text(), QStringLiteral("36Zelvo币"));
        const QString full = ZVCharmStarsView::fullStarImageName(), half = ZVCharmStarsView::halfStarImageName();
        // Two credit points make one star: 7 gives three full stars, one half star and a blank
        // fifth.
        QCOMPARE(starsOf(first), (QStringList { full, full, full, half, QString() }));
        // IndexPath takes the row first and the section second, so this is the second person of
        // the first page.
        auto *second = qobject_cast<ZVPersonListTableViewCell *>(table->cellForRowAtIndexPath(IndexPath(1, 0)));
        QVERIFY(second);
        QCOMPARE(second->ui.priceLabel->text(), QStringLiteral("0Zelvo币"));
        QCOMPARE(starsOf(second), QStringList(5, QString()));
        auto *third = qobject_cast<ZVPersonListTableViewCell *>(table->cellForRowAtIndexPath(IndexPath(2, 0)));
        QVERIFY(third);
        QVERIFY(!third->ui.sexMaleIconImageView->isVisible() && third->ui.sexFemaleIconImageView->isVisible());
        app->snapshot(QStringLiteral("people-list"));
    }

    void pagesToTheEnd()
    {
        Platform::TableView *table = list()->tableView();
        // Person rows after pages 2, 3 and 4: 20 + 20 = 40, then 5 more make 45, then none. The
        // short third page does not end the paging; it takes an empty page to do that.
        const int expected[] = { 40, 45, 45 };
        for (int i = 0; i < 3; ++i) {
            ZVTest::scrollToBottom(table);
            // The pause lets the load begin. A status of 0 means no load is running, which is also
            // true just before it starts, so waiting at once could pass too early.
            app->settle(0.15);
            QVERIFY(app->waitFor([&] { return list()->tableRequestStatus == 0; }));
            app->settle(0.05);
            // Page 1 came with the launch, so the first turn of the loop asks for page 2.
            QCOMPARE(sentPage(QStringLiteral("page")), QString::number(i + 2));
            QCOMPARE(personRows(list()), expected[i]);
        }
        // Page 4 brought nobody: the list ends, the pages before it unchanged.
        QVERIFY(!hasLoadMoreRow(list()));
        // The sections of 20, 20 and 5 people are followed by an empty one.
        QCOMPARE(list()->items.size(), 4);
        QCOMPARE(list()->items.last()->items.size(), 0);
        // At the end the last row shows whole, above the tab bar.
        ZVTest::scrollToBottom(table);
        app->settle(0.5);
        // Row 4 of section 2 is the 45th and last person: 20 + 20 + 5.
        Platform::TableViewCell *last = table->cellForRowAtIndexPath(IndexPath(4, 2));
        QVERIFY(last);
        // QRect::bottom() is the last pixel row inside the rectangle, so top() - 1 means that the
        // row and the tab bar touch with neither gap nor overlap.
        QCOMPARE(inWindow(last).bottom(), inWindow(home()->ui.mainMenuView).top() - 1);
    }

    void filtersSendTheirValuesFromPageOne()
    {
        ZVPersonListViewController *l = list();
        // The paging test left the list at its end; the first row has to be in view for the
        // position check below.
        l->tableView()->setContentOffset(QPointF(0, 0));
        // The panel slides down over the list and back.
        QCOMPARE(l->ui.filterView->y(), -l->ui.filterView->height());
        app->click(l->ui.filterSwitchButton);
        app->settle(0.35);
        QCOMPARE(l->ui.filterView->y(), 0);
        // The list moved down with the panel: its first row shows whole below it.
        Platform::TableViewCell *first = l->tableView()->cellForRowAtIndexPath(IndexPath(0, 0));
        QVERIFY(first);
        QCOMPARE(inWindow(first).top(), inWindow(l->ui.filterView).bottom() + 1);
        app->snapshot(QStringLiteral("people-filters"));

        choose(l->ui.sexButton, 1); // 男
        QCOMPARE(l->ui.sexButton->text(), QStringLiteral("男"));
        QCOMPARE(sentPage(QStringLiteral("sex")), QStringLiteral("1"));
        QCOMPARE(sentPage(QStringLiteral("page")), QStringLiteral("1"));
        // 22 odd-numbered people and person 0 are male, 23 in all, so the filtered list still
        // fills a page of 20.
        QCOMPARE(personRows(l), 20);
        // The item is used without a null check, so the first section must hold person rows and
        // nothing else.
        for (const auto &row : l->items.first()->items)
            QVERIFY(row.itemAs<ZVPersonListRowItem>()->person.isMale());
        app->snapshot(QStringLiteral("people-filtered"));
        choose(l->ui.sexButton, -1); // opens on "不限性别" again
        QCOMPARE(l->ui.sexButton->text(), QStringLiteral("不限性别"));
        QCOMPARE(sentPage(QStringLiteral("sex")), QString());
        QCOMPARE(sentPage(QStringLiteral("page")), QStringLiteral("1"));

        choose(l->ui.ageButton, 1); // 18-35岁
        QCOMPARE(l->ui.ageButton->text(), QStringLiteral("18-35岁"));
        QCOMPARE(sentPage(QStringLiteral("age_area")), QStringLiteral("1"));
        choose(l->ui.ageButton, -1);
        QCOMPARE(sentPage(QStringLiteral("age_area")), QString());

        choose(l->ui.timeButton, 1); // 3-5小时: only its title changes
        QCOMPARE(l->ui.timeButton->text(), QStringLiteral("3-5小时"));
        QCOMPARE(sentPage(QStringLiteral("page")), QStringLiteral("1"));
        QCOMPARE(sentPage(QStringLiteral("start_time")), QString());
        QCOMPARE(sentPage(QStringLiteral("end_time")), QString());

        // The city picker opens on 北京市; the title follows the city.
        choose(l->ui.cityButton, -1);
        QCOMPARE(l->ui.titleLabel->text(), QStringLiteral("北京市"));
        QCOMPARE(l->ui.cityButton->text(), QStringLiteral("北京市"));
        QCOMPARE(sentPage(QStringLiteral("city")), QStringLiteral("北京市"));
        // Exactly the three people seeded in 北京市.
        QCOMPARE(personRows(l), 3);
        // The last province offers only "不限城市".
        app->click(l->ui.cityButton);
        app->settle(0.35);
        // Not done through choose(), because the row to turn to depends on the number of provinces
        // in the open picker.
        auto *city = qobject_cast<ZVCityPickerView *>(l->openPicker());
        QVERIFY(city);
        city->picker()->userSelectRow(int(city->provinceItems().size()) - 1, 0);
        app->settle(0.35);
        city->confirm();
        app->settle(0.35);
        QVERIFY(app->waitForIdle());
        QCOMPARE(l->ui.titleLabel->text(), QStringLiteral("Zelvo"));
        QCOMPARE(l->ui.cityButton->text(), QStringLiteral("不限城市"));
        QCOMPARE(sentPage(QStringLiteral("city")), QString());
        QCOMPARE(personRows(l), 20);

        // Closed without a choice: nothing changes, nothing is sent.
        ZVHTTPRequest *before = l->sentRequest(QStringLiteral("page"));
        app->click(l->ui.sexButton);
        app->settle(0.35);
        l->openPicker()->cancel();
        app->settle(0.35);
        // The same request object as before shows that cancelling started no new page load.
        QCOMPARE(l->sentRequest(QStringLiteral("page")), before);
        QCOMPARE(l->ui.sexButton->text(), QStringLiteral("不限性别"));

        // Closes the panel again, so the next test finds the list in its usual place.
        app->click(l->ui.filterSwitchButton);
        app->settle(0.35);
        QCOMPARE(l->ui.filterView->y(), -l->ui.filterView->height());
    }

    void detailsFollowUnfollowAndReport()
    {
        // Row 0 is person 0 only because the filter test cleared every filter.
        ZVTest::tapRow(list()->tableView(), IndexPath(0, 0));
        app->settle(0.4);
        auto *details = app->screen<ZVPersonInfoViewController>();
        QVERIFY(details);
        QVERIFY(app->waitForIdle());
        QCOMPARE(details->ui.titleLabel->text(), QStringLiteral("可约会信息"));
        QCOMPARE(details->person().nickname, QStringLiteral("林小雨"));
        QCOMPARE(details->ui.userSpaceTimeLabel->text(), QStringLiteral("18:00:00 - 22:00:00"));
        QCOMPARE(details->ui.userPriceLabel->text(), QStringLiteral("36Zelvo币"));
        QVERIFY(!details->isFocusButtonSelected());
        QCOMPARE(details->ui.focusButton->text(), QStringLiteral("添加关注"));
        app->snapshot(QStringLiteral("details-not-followed"));

        const QString fid = details->person().personId;
        // Asks the service directly with the user's own token, so the checks cover the stored
        // follow and not just the button's text.
        const auto followed = [&] {
            return service
                ->post(QStringLiteral("Api/is_friend"),
                    { { QStringLiteral("uid"), me.uid }, { QStringLiteral("fid"), fid } }, me.token)
                .value(QStringLiteral("is_friend"))
                .toString();
        };
        app->click(details->ui.focusButton);
        // Short enough to catch the progress panel before the answer arrives.
        app->settle(0.05);
        QCOMPARE(app->panelText(), QStringLiteral("   正在添加关注..."));
        QVERIFY(app->waitForIdle());
        QVERIFY(details->isFocusButtonSelected());
        QCOMPARE(details->ui.focusButton->text(), QStringLiteral("已关注"));
        QCOMPARE(followed(), QStringLiteral("1"));
        app->snapshot(QStringLiteral("details-followed"));

        app->click(details->ui.focusButton);
        app->settle(0.05);
        QCOMPARE(app->panelText(), QStringLiteral("   正在取消关注..."));
        QVERIFY(app->waitForIdle());
        QCOMPARE(details->ui.focusButton->text(), QStringLiteral("添加关注"));
        // The user follows nobody again, which the followed list test needs at its start.
        QCOMPARE(followed(), QStringLiteral("0"));

        // Report: cancelled sends nothing; confirmed thanks the user and changes nothing else.
        app->click(details->ui.reportButton);
        app->settle(0.35);
        QCOMPARE(app->panelText(), QStringLiteral("是否举报该用户？"));
        QVERIFY(app->tapPanelButton(QStringLiteral("取消")));
        app->settle(0.35);
        QVERIFY(!details->sentRequest(QStringLiteral("Api/report_new")));
        app->click(details->ui.reportButton);
        app->settle(0.35);
        QVERIFY(app->tapPanelButton(QStringLiteral("确认")));
        QVERIFY(app->waitFor([this] { return app->panelText() == QStringLiteral("成功举报该用户"); }));
        QVERIFY(app->tapPanelButton(QStringLiteral("知道了")));
        app->settle(0.35);
        QVERIFY(!app->panel());
        QCOMPARE(details->ui.focusButton->text(), QStringLiteral("添加关注"));
        // The same object, not merely the same kind of screen: reporting must neither close nor
        // replace the details.
        QCOMPARE(app->screen<ZVPersonInfoViewController>(), details);

        // "约TA" asks for an appointment with this person; back returns to the details.
        app->click(details->ui.makeAppointmentsButton);
        app->settle(0.4);
        auto *asking = app->screen<ZVMakeAppointmentsViewController>();
        QVERIFY(asking);
        QVERIFY(app->waitForIdle());
        asking->doBack();
        app->settle(0.4);
        QCOMPARE(app->screen<ZVPersonInfoViewController>(), details);
        // The profile page opens; from here its info entry only comes back.
        app->click(details->ui.profileButton);
        app->settle(0.4);
        auto *profile = app->screen<ZVMyProfileViewController>();
        QVERIFY(profile && profile->isFromUserInfo());
        QCOMPARE(profile->person().personId, details->person().personId);
        QVERIFY(app->waitForIdle());
        app->click(profile->ui.infoButton);
        app->settle(0.4);
        // Comparing with the earlier pointer proves that the button went back to the existing
        // details and did not open a second copy.
        QCOMPARE(app->screen<ZVPersonInfoViewController>(), details);

        app->click(details->ui.backButton);
        app->settle(0.4);
        QVERIFY(!app->screen<ZVPersonInfoViewController>());
    }

    void ownDetailsRefuseTheFollowAndKeepTheState()
    {
        // Only an id and a nickname are given, so every other field takes its empty form. The id
        // is the signed-in user's own, which is what the follow must refuse.
        ZVPerson self = ZVPerson::modelWithDictionary(QJsonObject {
            { QStringLiteral("uid"), me.uid }, { QStringLiteral("nickname"), QStringLiteral("我自己") } });
        home()->pushViewController(new ZVPersonInfoViewController(self), true);
        app->settle(0.4);
        auto *details = app->screen<ZVPersonInfoViewController>();
        QVERIFY(details);
        QVERIFY(app->waitForIdle());
        QVERIFY(!app->panel());
        // An empty profile: a lone dash, no price, no note.
        QCOMPARE(details->ui.userSpaceTimeLabel->text(), QStringLiteral(" - "));
        QCOMPARE(details->ui.userPriceLabel->text(), QStringLiteral("0Zelvo币"));
        QCOMPARE(details->ui.userDescLabel->text(), QStringLiteral("暂无"));
        QVERIFY(details->ui.reportButton->isVisible() && details->ui.makeAppointmentsButton->isVisible());
        app->snapshot(QStringLiteral("details-empty-profile"));

        app->click(details->ui.focusButton);
        QVERIFY(app->waitFor([this] { return app->panelText() == QStringLiteral("不能关注自己"); }));
        // A single button makes the panel a notice to dismiss, not a question.
        QCOMPARE(app->panel()->findChildren<QAbstractButton *>().size(), 1);
        QVERIFY(app->tapPanelButton(QStringLiteral("确定")));
        app->settle(0.35);
        QVERIFY(!details->isFocusButtonSelected());
        QCOMPARE(details->ui.focusButton->text(), QStringLiteral("添加关注"));
        app->click(details->ui.backButton);
        app->settle(0.4);
    }

    void followedListSwipesAndUnfollows()
    {
        home()->pushViewController(new ZVMyFocusListViewController(), true);
        app->settle(0.4);
        auto *focus = app->screen<ZVMyFocusListViewController>();
        QVERIFY(focus);
        QVERIFY(app->waitForIdle());
        QCOMPARE(focus->items.size(), 1);
        // An empty list is one section with one plain text row, not a list without sections.
        QCOMPARE(focus->items.first()->items, QList<ZVTableRow> { QStringLiteral("您暂无关注的对象，快去关注吧") });

        // Three follows, the newest first after a pull.
        for (int i : { 2, 1, 0 })
            QCOMPARE(
                service
                    ->post(QStringLiteral("Api/friend_new"),
                        { { QStringLiteral("uid"), me.uid }, { QStringLiteral("fid"), people.at(i).uid } }, me.token)
                    .value(QStringLiteral("status"))
                    .toInt(-1),
                0);
        Platform::TableView *table = focus->tableView();
        // The follows went straight to the service, so the open screen learns of them through this
        // refresh. They were made in the order 2, 1, 0, and newest first puts person 0 in row 0.
        ZVTest::pullToRefresh(table);
        QVERIFY(app->waitFor([&] { return personRows(focus) == 3; }));
        app->settle(0.5);
        // Fetches the cell anew at each use, since refreshing and deleting change which cell
        // stands at a row. It is null when there is no such cell, hence the check before the first
        // use.
        auto cell = [&](int row) {
            return qobject_cast<ZVMyFocusListTableViewCell *>(table->cellForRowAtIndexPath(IndexPath(row, 0)));
        };
        QVERIFY(cell(0) && cell(1) && cell(2));
        QCOMPARE(cell(0)->ui.userNameLabel->text(), QStringLiteral("林小雨"));
        QCOMPARE(cell(0)->ui.userInfoLabel->text(), QStringLiteral("25岁  北京市"));
        QCOMPARE(cell(0)->ui.userSignLabel->text(), QStringLiteral("周末有空"));
        QCOMPARE(cell(1)->ui.userSignLabel->text(), QStringLiteral("暂无签名"));

        // A short drag does nothing; past a third of the row it reveals the button.
        ZVTest::dragRow(table, IndexPath(0, 0), -60);
        app->settle(0.35);
        QVERIFY(!cell(0)->didShowDelButton());
        // The distances of 60 and 140 fall on either side of a third of the row as long as the row
        // is between 180 and 420 wide.
        ZVTest::dragRow(table, IndexPath(0, 0), -140);
        app->settle(0.35);
        QVERIFY(cell(0)->didShowDelButton());
        // QRect::right() is the last column inside, so adding 1 gives the outer edge: the revealed
        // button ends flush with the content.
        QCOMPARE(cell(0)->delButton()->geometry().right() + 1, cell(0)->subContentView()->width());
        // A sideways scroll on the second row hides the first row's button first.
        ZVTest::scrollRowSideways(table, IndexPath(1, 0), -150);
        app->settle(0.35);
        QVERIFY(cell(1)->didShowDelButton());
        QVERIFY(!cell(0)->didShowDelButton());
        // Hidden means parked just past the right edge, with its left side at the content's width.
        QCOMPARE(cell(0)->delButton()->x(), cell(0)->subContentView()->width());
        app->snapshot(QStringLiteral("focus-delete-button"));
        // Tapping a row whose button shows only hides it.
        ZVTest::tapRow(table, IndexPath(1, 0));
        app->settle(0.35);
        QVERIFY(!cell(1)->didShowDelButton());
        QCOMPARE(app->screen<ZVMyFocusListViewController>(), focus);
        // Any other tap opens the person's profile page.
        ZVTest::tapRow(table, IndexPath(0, 0));
        app->settle(0.5);
        auto *profile = app->screen<ZVMyProfileViewController>();
        QVERIFY(profile);
        QCOMPARE(profile->person().personId, people.at(0).uid);
        QVERIFY(app->waitForIdle());
        app->click(profile->ui.backButton);
        app->settle(0.5);
        QCOMPARE(app->screen<ZVMyFocusListViewController>(), focus);

        // Unfollow all three, one by one; the last one reloads the list.
        for (int left = 3; left > 0; --left) {
            // The rows below move up after each deletion, so the next person to unfollow is again
            // in row 0.
            ZVTest::dragRow(table, IndexPath(0, 0), -150);
            app->settle(0.35);
            QVERIFY(cell(0)->didShowDelButton());
            app->click(cell(0)->delButton());
            app->settle(0.05);
            if (left == 3)
                QCOMPARE(app->panelText(), QStringLiteral("   正在删除关注..."));
            QVERIFY(app->waitForIdle());
            // Leaves 2, then 1, then 0 people.
            QCOMPARE(personRows(focus), left - 1);
            QVERIFY(!app->panel());
            app->settle(0.4);
        }
        QVERIFY(app->waitForIdle());
        QCOMPARE(focus->items.first()->items, QList<ZVTableRow> { QStringLiteral("您暂无关注的对象，快去关注吧") });
        // No deletion may stay pending once the list is empty.
        QVERIFY(!focus->deletingIndexPath().isValid());
        app->click(focus->ui.backButton);
        app->settle(0.4);
    }

    void locationOffTimeOutAndAPullThatLocatesAgain()
    {
        ScriptedLocationManager::install(ScriptedLocationManager::switchedOff());
        // A list of its own is needed because the one on the home screen already has a position.
        // It is created after the switched-off manager is installed.
        auto *own = new ZVPersonListViewController(nullptr);
        home()->pushViewController(own, true);
        app->settle(0.4);
        QCOMPARE(app->panelText(), QStringLiteral("定位失败,请开启系统定位服务后重试"));
        QCOMPARE(app->panel()->findChildren<QAbstractButton *>().size(), 1);
        app->snapshot(QStringLiteral("people-location-off"));
        QVERIFY(app->tapPanelButton(QStringLiteral("确定")));
        app->settle(0.35);
        // Without a position no page may be requested, so the list stays unlocated and silent
        // until a later pull succeeds.
        QVERIFY(own->curPosition().isNull());
        QVERIFY(!own->sentRequest(QStringLiteral("page")));

        // No answer at all: the fetch gives up after 3 seconds.
        ScriptedLocationManager::install(ScriptedLocationManager::silent());
        ZVTest::pullToRefresh(own->tableView());
        app->settle(0.05);
        QCOMPARE(app->panelText(), QStringLiteral("   正在定位..."));
        // With the 0.05 seconds above, 3.15 seconds have passed, just beyond the 3 second limit.
        app->settle(3.1);
        QCOMPARE(app->panelText(), QStringLiteral("定位失败,无法获取您当前的位置"));
        // A failed locating must end the refresh as a finished load does, with the status back at
        // 0.
        QCOMPARE(own->tableRequestStatus, 0);
        QVERIFY(app->tapPanelButton(QStringLiteral("确定")));
        app->settle(0.35);
        QVERIFY(!own->sentRequest(QStringLiteral("page")));

        // A pull locates again before anything is sent.
        ScriptedLocationManager::install(ScriptedLocationManager::answering(kHere, 0.2));
        ZVTest::pullToRefresh(own->tableView());
        app->settle(0.05);
        QCOMPARE(app->panelText(), QStringLiteral("   正在定位..."));
        // The pull waits for the new position first; the request follows after the 0.2 second
        // delay.
        QVERIFY(!own->sentRequest(QStringLiteral("page")));
        app->settle(0.2);
        QVERIFY(app->waitForIdle());
        QCOMPARE(personRows(own), 20);
        // A tab screen's layout has no back button.
        own->navigationController()->popViewControllerAnimated(false);
        app->settle(0.1);
    }
};

// Generates main() with the application object. The class is declared in this source file, so its
// moc output has to be included below it.
QTEST_MAIN(tst_PeopleJourney)
#include "tst_PeopleJourney.moc"
