// My account as a signed-in user goes through it: the home page and its wallet entry, profile
// pages of oneself and of another user with the photo strip, profile editing with its checks,
// uploads and deletions, the dating preferences and the notices list.
#include "ImagePicker.h"
#include "NavigationController.h"
#include "PickerWheel.h"
#include "ScriptedImagePickerSource.h"
#include "ScrollView.h"
#include "ServiceFixture.h"
#include "TestEnvironment.h"
#include "ZVActionSheet.h"
#include "ZVAppDriver.h"
#include "ZVCityPickerView.h"
#include "ZVConfig.h"
#include "ZVEditItemsCellView.h"
#include "ZVEditMyInfoViewController.h"
#include "ZVEditMyProfileViewController.h"
#include "ZVEndpoints.h"
#include "ZVHomeViewController.h"
#include "ZVMyFocusListViewController.h"
#include "ZVMyHomePageViewController.h"
#include "ZVMyMsgListViewController.h"
#include "ZVMyProfileViewController.h"
#include "ZVNoticeListRowItem.h"
#include "ZVOriginalPicViewerViewController.h"
#include "ZVPersonInfoViewController.h"
#include "ZVSettings.h"
#include "ZVSignedInJourney.h"
#include "ZVWarningView.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using ZVTest::ZVAppDriver;
using ZVTest::ZVSignedInJourney;

// Walks the account screens of one signed-in user against a running service and reads the results
// back over HTTP. initTestCase registers `me` and `other` and signs the client in; the first test
// opens the account page, from which many later tests start through mine(). Tests push a screen,
// act on it, compare the panel and the stored data, and return with backToHome. State on the
// service carries over between them: the three photos uploaded for the own profile page are the
// album of the editing test, and preferences saved by one test are reopened by the next. Some
// tests feed prepared replies straight to a controller.
class tst_MineJourney : public QObject {
    Q_OBJECT

private:
    // Holds the service and the client behind the raw pointers below, which must not be used once
    // cleanupTestCase has reset it.
    std::unique_ptr<ZVSignedInJourney> journey;
    // The journey's service and client.
    ZVServiceFixture *service = nullptr;
    ZVAppDriver *app = nullptr;
    // Stands in for the system's picture picker. The tests keep this pointer to set the next
    // picture and to ask how often, and with which source, the picker was opened.
    std::shared_ptr<Platform::ScriptedImagePickerSource> pictures;
    ZVServiceFixture::Account me;
    ZVServiceFixture::Account other;

    // Reads the user straight from the service, past the client, so a check on it proves that a
    // save really arrived. A reply without data gives an empty object, whose fields read as empty.
    QJsonObject userOnService(const QString &uid)
    {
        return service->post(QStringLiteral("Api/user_info"), { { QStringLiteral("uid"), uid } }, me.token)
            .value(QStringLiteral("data"))
            .toObject();
    }
    // The same reading for the dating preferences; the reply also carries the option lists they
    // are chosen from.
    QJsonObject preferencesOnService()
    {
        return service->post(QStringLiteral("Api/event_info"), { { QStringLiteral("uid"), me.uid } }, me.token)
            .value(QStringLiteral("data"))
            .toObject();
    }
    QImage imageAt(const QString &url)
    {
        // Keeps just the path, without its leading slash, and the query: "/a/b.jpg?x=1" after the
        // host becomes "a/b.jpg?x=1". The request then goes through the fixture, whatever host the
        // URL names. A body that is no picture gives a null image, which fails the size checks.
        const QUrl u(url);
        const auto reply = service->request("GET", u.path().mid(1) + (u.hasQuery() ? "?" + u.query() : QString()));
        return QImage::fromData(reply.body);
    }
    // The panel has to be up already, as nothing here waits for it; callers that expect one after
    // a request wait first. It also closes the panel through `button`, so the next step finds the
    // screen free.
    void expectPanel(const QString &message, const QString &button = QStringLiteral("确定"))
    {
        QVERIFY2(app->panel(), qPrintable(QStringLiteral("no panel; expected ") + message));
        QCOMPARE(app->panelText(), message);
        QVERIFY(app->tapPanelButton(button));
        app->settle(0.35);
    }
    ZVHomeViewController *home() const { return app->find<ZVHomeViewController>(); }
    ZVMyHomePageViewController *mine() const { return app->find<ZVMyHomePageViewController>(); }
    Platform::NavigationController *nav() const { return home()->navigationController(); }
    void backToHome()
    {
        // Leaves the stack at its root without an animation, so that each journey can start from
        // the account page again.
        nav()->popToRootViewControllerAnimated(false);
        app->settle(0.4);
    }
    // Clicks an entry and answers the screen then on show, looked up by its type, so one call
    // covers both the click and the check of where it leads.
    template <class T> T *pushedAfter(QAbstractButton *button)
    {
        app->click(button);
        app->settle(0.4);
        return app->screen<T>();
    }
    void tapSheetButton(int index)
    {
        // Waits for the sheet to slide in. What an index means depends on what was tapped: for the
        // avatar 0 is the camera and 1 the photo library, for the album's add tile 1 is the
        // library as well, and for a photo tile 0 views and 1 deletes.
        app->settle(0.5);
        auto *sheet = app->window()->findChild<ZVActionSheet *>();
        QVERIFY(sheet);
        QCOMPARE(sheet->title(), QStringLiteral("请选择"));
        app->click(sheet->buttonAtIndex(index));
        app->settle(0.5);
    }
    void pick(int row, int component = 0, bool confirm = true)
    {
        // Works on the picker that is open in the window, so the field's button has to be clicked
        // first. With `confirm` false the picker stays open, and the caller confirms it.
        auto *picker = app->window()->findChild<ZVPickerView *>();
        QVERIFY(picker);
        app->settle(0.35);
        picker->picker()->userSelectRow(row, component, false);
        if (confirm) {
            app->click(picker->confirmButton());
            app->settle(0.35);
        }
    }
    QImage picture(int w, int h)
    {
        // One flat colour is enough, since the tests compare just the size of what was uploaded.
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(QColor(120, 170, 220));
        return image;
    }

private Q_SLOTS:
    void initTestCase()
    {
        ZVTest::useFreshEnvironment();
        // The scripted source is in place before the client starts, so no step can open a real
        // file dialog.
        pictures = std::make_shared<Platform::ScriptedImagePickerSource>();
        Platform::ImagePicker::setSource(pictures);
        journey = std::make_unique<ZVSignedInJourney>(
            QStringLiteral("mine"), QStringList { QStringLiteral("--wallet-entry"), QStringLiteral("2") });
        service = journey->service();
        QVERIFY(service->isRunning());
        QVERIFY(journey->signUp(QStringLiteral("13822220001")));
        me = journey->me;
        // Registered with "0", this user is shown as female on the profile page, unlike `me`,
        // whose home page shows the male sign. The pair covers both signs.
        other = journey->registerAccount(QStringLiteral("13822220002"), 0, QStringLiteral("0"));
        QVERIFY(me.isValid() && other.isValid());
        // The name and the age are set over HTTP before the launch, so the home page has known
        // values to load. toInt(-1) keeps a reply without a status from passing as 0.
        QCOMPARE(service
                     ->post(QStringLiteral("Api/user_update"),
                         { { QStringLiteral("uid"), me.uid }, { QStringLiteral("nickname"), QStringLiteral("小林") },
                             { QStringLiteral("age"), QStringLiteral("28") } },
                         me.token)
                     .value(QStringLiteral("status"))
                     .toInt(-1),
            0);
        app = journey->app();
        QVERIFY(journey->launchSignedIn(0));
        QVERIFY(home());
    }

    void cleanupTestCase() { journey.reset(); }

    void homePageShowsTheUserAndHidesTheWalletEntry()
    {
        app->click(home()->ui.tabButton3);
        // This click brings the account page up for the first time; the following tests reach it
        // through mine() without opening it again.
        QVERIFY(mine());
        // The name comes with a reply from the service, so it is waited for, and the labels are
        // compared after that.
        QVERIFY(app->waitFor([this] { return mine()->ui.userNicknameLabel->text() == QStringLiteral("小林"); }));
        QVERIFY(app->waitForIdle());
        QCOMPARE(mine()->ui.userAgeLabel->text(), QStringLiteral("28岁"));
        QVERIFY(mine()->ui.userMaleImageView->isVisibleTo(mine()->view()));
        QVERIFY(!mine()->ui.userFemaleImageView->isVisibleTo(mine()->view()));
        // The service answers "2": no wallet entry.
        QVERIFY(!mine()->ui.myWalletButton->isVisibleTo(mine()->view()));
        app->snapshot(QStringLiteral("mine-home"));
    }

    void walletEntryFollowsTheBareNumber_data()
    {
        // `before` and `after` are the visibility of the button around one answer. Just a bare 1
        // or 2 changes it; the other bodies run from both starting states where needed to tell
        // "keeps" from "shows" or "hides".
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("after");
        QTest::newRow("1 shows") << QByteArray("1") << false << true;
        QTest::newRow("2 hides") << QByteArray("2") << true << false;
        QTest::newRow("3 keeps shown") << QByteArray("3") << true << true;
        QTest::newRow("3 keeps hidden") << QByteArray("3") << false << false;
        QTest::newRow("empty keeps") << QByteArray() << true << true;
        QTest::newRow("html keeps") << QByteArray("<html>") << false << false;
    }
    void walletEntryFollowsTheBareNumber()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, before);
        QFETCH(bool, after);
        // The starting state is set by hand and the body goes directly through the parser, so no
        // request is involved and the rows do not depend on each other.
        mine()->ui.myWalletButton->setVisible(before);
        mine()->showWalletEntryAnswer(ZVMineApi::walletEntryFromBody(body));
        QCOMPARE(mine()->ui.myWalletButton->isVisibleTo(mine()->view()), after);
    }

    void ownProfilePageWithPhotos()
    {
        // Three photos with different heights, 100, 101 and 102. They stay on the service, and
        // albumAddViewDeleteAndFailures counts on finding exactly these three.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(service
                         ->upload(QStringLiteral("Api/photo_upload"), { { QStringLiteral("uid"), me.uid } },
                             ZVServiceFixture::sampleJpeg(200, 100 + i), me.token)
                         .value(QStringLiteral("status"))
                         .toInt(-1),
                0);
        auto *profile = pushedAfter<ZVMyProfileViewController>(mine()->ui.editProfileButton);
        QVERIFY(profile);
        // Profile and photos are loaded after the page is pushed, so the count is waited for
        // before the texts are read.
        QVERIFY(app->waitFor([&] { return profile->photoListItems().size() == 3; }));
        QVERIFY(app->waitForIdle());
        QCOMPARE(profile->ui.titleLabel->text(), QStringLiteral("小林"));
        // The edit entry belongs to one's own page; the next test checks that it is missing on
        // another user's.
        QVERIFY(profile->ui.editButton->isVisibleTo(profile->view()));
        // Empty texts read as their placeholders.
        QCOMPARE(profile->ui.userSignLabel->text(), QStringLiteral("未设置签名"));
        QCOMPARE(profile->ui.userJobLabel->text(), QStringLiteral("暂无"));
        QCOMPARE(profile->ui.userHobbyLabel->text(), QStringLiteral("暂无"));
        QCOMPARE(profile->ui.userDescLabel->text(), QStringLiteral("暂无"));
        // The account was registered moments ago in initTestCase, hence the "just now" text.
        QCOMPARE(profile->ui.userRegistTimeLabel->text(), QStringLiteral("刚刚"));
        QCOMPARE(profile->photoButtons().size(), 3);
        QVERIFY(!profile->ui.photoListNoDataLabel->isVisibleTo(profile->view()));
        app->snapshot(QStringLiteral("mine-profile-own"));

        // The info entry of one's own page opens the dating preferences.
        QVERIFY(pushedAfter<ZVEditMyInfoViewController>(profile->ui.infoButton));
        QVERIFY(app->waitForIdle());
        nav()->popViewControllerAnimated(false);
        app->settle(0.4);

        // The avatar opens the picture viewer on the user's picture.
        auto *viewer = pushedAfter<ZVOriginalPicViewerViewController>(profile->ui.userIconButton);
        QVERIFY(viewer);
        QCOMPARE(viewer->url(), profile->person().image);
        backToHome();
    }

    void photoStripPositionsTapsAndArrows()
    {
        // Just the id is given, so the name and the sex checked below must have been loaded by the
        // page itself.
        ZVPerson person;
        person.personId = other.uid;
        auto *profile = new ZVMyProfileViewController(person);
        nav()->pushViewController(profile, false);
        QVERIFY(app->waitFor([&] { return profile->ui.titleLabel->text().size() > 0; }));
        QVERIFY(app->waitForIdle());
        // Another user's page: no edit entry; no photos: the empty line and no arrows.
        QVERIFY(!profile->ui.editButton->isVisibleTo(profile->view()));
        QVERIFY(profile->ui.photoListNoDataLabel->isVisibleTo(profile->view()));
        QVERIFY(!profile->ui.photoListLeftIcon->isVisibleTo(profile->view()));
        QVERIFY(!profile->ui.photoListRightIcon->isVisibleTo(profile->view()));
        QVERIFY(profile->ui.userFemaleImageView->isVisibleTo(profile->view()));
        app->snapshot(QStringLiteral("mine-profile-other-empty"));

        // Builds one entry of the photo reply: the small picture is for the strip, the big one for
        // the viewer.
        const auto photo = [](const QString &small, const QString &big) {
            return QJsonObject { { QStringLiteral("url_small"), small }, { QStringLiteral("url_big"), big } };
        };
        // Four entries with two flaws: the first has no small picture, and the third is a number
        // instead of an object. Three items remain, since the number is dropped, but two buttons,
        // since a photo without a small picture gets none.
        const QJsonArray three { photo(QString(), QStringLiteral("http://127.0.0.1:1/b0")),
            photo(QStringLiteral("http://127.0.0.1:1/s1"), QStringLiteral("http://127.0.0.1:1/b1")), 7,
            photo(QStringLiteral("http://127.0.0.1:1/s2"), QStringLiteral("http://127.0.0.1:1/b2")) };
        profile->showPhotos(three);
        QCOMPARE(profile->photoListItems().size(), 3);
        const auto buttons = profile->photoButtons();
        QCOMPARE(buttons.size(), 2);
        Platform::ScrollView *strip = profile->ui.photoListScrollView;
        // Tiles are 60 wide and stand 70 apart after a margin of 5, so tile i begins at 5 + 70 *
        // i: 5, then 75.
        QCOMPARE(strip->subviewFrame(buttons[0]), QRectF(5, 5, 60, 70));
        QCOMPARE(strip->subviewFrame(buttons[1]), QRectF(75, 5, 60, 70));
        // The content ends at the right edge of the last tile: 75 + 60 = 135. That fits the strip,
        // so no arrow shows.
        QCOMPARE(strip->contentSize().width(), 135.0);
        QVERIFY(!profile->ui.photoListRightIcon->isVisibleTo(profile->view()));
        // Each picture opens the big picture of its own object; the page reloads on return.
        for (int tapped : { 1, 0 }) {
            // The photos are set again on each round because the page reloads when the viewer
            // closes, and this user has none on the service.
            profile->showPhotos(three);
            auto *viewer = pushedAfter<ZVOriginalPicViewerViewController>(profile->photoButtons()[tapped]);
            QVERIFY(viewer);
            // Button 0 stands for item 1 and button 1 for item 2, because item 0 has no button.
            // Tapping button 1 must therefore open b2; taking the button's index for the item's
            // would open b1.
            QCOMPARE(viewer->url(), QStringLiteral("http://127.0.0.1:1/b%1").arg(tapped + 1));
            nav()->popViewControllerAnimated(false);
            app->settle(0.4);
            QVERIFY(app->waitForIdle());
        }

        // Ten pictures overflow the strip: the right arrow, then both while in the middle, then the left.
        QJsonArray many;
        for (int i = 0; i < 10; ++i)
            many.append(photo(QStringLiteral("http://127.0.0.1:1/s%1").arg(i), QString()));
        profile->showPhotos(many);
        // The last of ten tiles begins at 5 + 70 * 9 = 635 and ends at 695.
        QCOMPARE(strip->contentSize().width(), 695.0);
        QVERIFY(!profile->ui.photoListLeftIcon->isVisibleTo(profile->view()));
        QVERIFY(profile->ui.photoListRightIcon->isVisibleTo(profile->view()));
        strip->setContentOffset(QPointF(100, 0));
        QVERIFY(profile->ui.photoListLeftIcon->isVisibleTo(profile->view()));
        QVERIFY(profile->ui.photoListRightIcon->isVisibleTo(profile->view()));
        // 695 less the width of the strip is the farthest it can scroll, so nothing is left on the
        // right and that arrow goes.
        strip->setContentOffset(QPointF(695 - strip->width(), 0));
        QVERIFY(profile->ui.photoListLeftIcon->isVisibleTo(profile->view()));
        QVERIFY(!profile->ui.photoListRightIcon->isVisibleTo(profile->view()));
        backToHome();
    }

    void profileOpenedFromPersonDetailsOnlyGoesBack()
    {
        // Another user's page opens person details from its info entry...
        ZVPerson person = ZVPerson::modelWithDictionary(userOnService(other.uid));
        // Built from the full user data, as if opened from a list, and not from person details;
        // its info entry therefore leads forward.
        auto *page = new ZVMyProfileViewController(person);
        nav()->pushViewController(page, false);
        QVERIFY(app->waitForIdle());
        auto *details = pushedAfter<ZVPersonInfoViewController>(page->ui.infoButton);
        QVERIFY(details);
        QCOMPARE(details->person().personId, other.uid);
        QVERIFY(app->waitForIdle());
        // ...and person details open the profile page, whose info entry only goes back.
        auto *profile = pushedAfter<ZVMyProfileViewController>(details->ui.profileButton);
        // The profile has to be a new page on top and not the first one, because the way back
        // depends on where a page was opened from.
        QVERIFY(profile && profile != page);
        QVERIFY(profile->isFromUserInfo());
        QVERIFY(app->waitForIdle());
        app->snapshot(QStringLiteral("mine-profile-from-details"));
        app->click(profile->ui.infoButton);
        app->settle(0.5);
        // Comparing with the very same object shows that the page went back, and did not open a
        // second details screen.
        QCOMPARE(nav()->topViewController(), details);
        backToHome();
    }

    void followedPeopleEntry()
    {
        // Checks just that the entry leads to the list and that its loading comes to an end.
        QVERIFY(pushedAfter<ZVMyFocusListViewController>(mine()->ui.myFollowButton));
        QVERIFY(app->waitForIdle());
        backToHome();
    }

    void editingChecksInOrder()
    {
        auto *editor = new ZVEditMyProfileViewController;
        nav()->pushViewController(editor, false);
        QVERIFY(app->waitFor([&] { return editor->ui.userNicknameTextField->text() == QStringLiteral("小林"); }));
        QVERIFY(app->waitForIdle());
        // A user without a city sees the any-city choice.
        QCOMPARE(editor->ui.userCityLabel->text(), QStringLiteral("不限城市"));
        QCOMPARE(editor->ui.userHeightLabel->text(), QStringLiteral("0cm"));

        // Name and age are both missing here, so the panel about the name shows which check runs
        // first. After that each step repairs the field just reported and leaves a later one
        // unset.
        app->type(editor->ui.userNicknameTextField, QString());
        editor->showBodyFact(ZVEditMyProfileViewController::AgePicker, std::nullopt);
        app->click(editor->ui.saveButton);
        expectPanel(QStringLiteral("请输入昵称"));
        app->type(editor->ui.userNicknameTextField, QStringLiteral("小林林"));
        app->click(editor->ui.saveButton);
        expectPanel(QStringLiteral("请选择年龄"));
        // An age of 0 is a chosen value and passes, while std::nullopt means nothing was chosen.
        // The save further down stores this 0.
        editor->showBodyFact(ZVEditMyProfileViewController::AgePicker, 0);
        editor->showBodyFact(ZVEditMyProfileViewController::HeightPicker, std::nullopt);
        app->click(editor->ui.saveButton);
        expectPanel(QStringLiteral("请选择身高"));
        app->click(editor->ui.heightButton);
        // Row 50 gives 170 cm, so the rows count up from 120 in steps of one.
        pick(50);
        QCOMPARE(editor->ui.userHeightLabel->text(), QStringLiteral("170cm"));
        QCOMPARE(editor->bodyFact(ZVEditMyProfileViewController::HeightPicker), std::optional<int>(170));
        editor->showBodyFact(ZVEditMyProfileViewController::WeightPicker, std::nullopt);
        app->click(editor->ui.saveButton);
        expectPanel(QStringLiteral("请选择体重"));
        app->click(editor->ui.weightButton);
        // Row 25 is stored as 55 below, so the weights begin at 30.
        pick(25);
        app->type(editor->ui.userSignTextField, QStringLiteral("喜欢晴天"));

        app->click(editor->ui.saveButton);
        QVERIFY(app->waitFor([&] { return app->panel() && app->panelText() == QStringLiteral("资料保存成功!"); }));
        expectPanel(QStringLiteral("资料保存成功!"), QStringLiteral("好的"));
        // Confirming the success panel also closes the editor, so it must be gone from the window
        // altogether.
        QVERIFY(!app->find<ZVEditMyProfileViewController>());
        const QJsonObject user = userOnService(me.uid);
        QCOMPARE(user.value(QStringLiteral("nickname")).toString(), QStringLiteral("小林林"));
        // Going through QVariant reads the value the same whether the service sends it as a number
        // or as text.
        QCOMPARE(user.value(QStringLiteral("age")).toVariant().toInt(), 0);
        QCOMPARE(user.value(QStringLiteral("height")).toVariant().toInt(), 170);
        QCOMPARE(user.value(QStringLiteral("weight")).toVariant().toInt(), 55);
        QCOMPARE(user.value(QStringLiteral("signature")).toString(), QStringLiteral("喜欢晴天"));
        // The untouched any-city label is sent as it reads.
        QCOMPARE(user.value(QStringLiteral("city")).toString(), QStringLiteral("不限城市"));
        backToHome();
    }

    void pickingAnyCitySendsNoCity()
    {
        // Gives the user a city first; without one, the save at the end could not show that the
        // stored city was left alone.
        service->post(QStringLiteral("Api/user_update"),
            { { QStringLiteral("uid"), me.uid }, { QStringLiteral("city"), QStringLiteral("杭州") } }, me.token);
        auto *editor = new ZVEditMyProfileViewController;
        nav()->pushViewController(editor, false);
        QVERIFY(app->waitFor([&] { return editor->ui.userCityLabel->text() == QStringLiteral("杭州"); }));
        QVERIFY(app->waitForIdle());
        app->click(editor->ui.cityButton);
        auto *picker = app->window()->findChild<ZVCityPickerView *>();
        QVERIFY(picker);
        // The any-city choice is the last row, whatever the length of the list. The picker is
        // confirmed through the city picker's own button, hence the `false`.
        pick(picker->picker()->numberOfRowsInComponent(0) - 1, 0, false);
        app->click(picker->confirmButton());
        app->settle(0.35);
        // Picking any city empties the label, unlike the untouched label of the previous test,
        // which reads 不限城市 and is sent like that.
        QCOMPARE(editor->ui.userCityLabel->text(), QString());
        app->click(editor->ui.saveButton);
        QVERIFY(app->waitFor([&] { return app->panel() && app->panelText() == QStringLiteral("资料保存成功!"); }));
        expectPanel(QStringLiteral("资料保存成功!"), QStringLiteral("好的"));
        // No city goes out with the save, so the service keeps the one it had.
        QCOMPARE(userOnService(me.uid).value(QStringLiteral("city")).toString(), QStringLiteral("杭州"));
        backToHome();
    }

    void avatarUploadGoesOutWithTheNextSave()
    {
        auto *editor = new ZVEditMyProfileViewController;
        nav()->pushViewController(editor, false);
        QVERIFY(app->waitFor([&] { return !editor->ui.userNicknameTextField->text().isEmpty(); }));
        QVERIFY(app->waitForIdle());
        // The stored picture before the upload, to tell later that the upload alone does not
        // change the profile.
        const QString before = userOnService(me.uid).value(QStringLiteral("image")).toString();

        // No camera on the desktop: nothing opens.
        pictures->setAvailable(Platform::ImagePicker::SourceType::Camera, false);
        // The count of opened pickers is compared across the tap on the camera entry; an unchanged
        // count shows that no picker was opened.
        const int picks = pictures->pickCount();
        app->click(editor->ui.userIconButton);
        tapSheetButton(0);
        QCOMPARE(pictures->pickCount(), picks);
        QVERIFY(!app->panel());

        pictures->answerWithImage(picture(320, 480));
        app->click(editor->ui.userIconButton);
        tapSheetButton(1);
        // photoInfo() is empty until the upload is answered and then holds the address of the
        // uploaded picture.
        QVERIFY(app->waitFor([&] { return !editor->photoInfo().isEmpty(); }));
        QVERIFY(app->waitForIdle());
        QCOMPARE(pictures->lastSourceType(), Platform::ImagePicker::SourceType::PhotoLibrary);
        // The picture is scaled to a width of 640 with its proportions kept: 320 x 480 is doubled
        // to 640 x 960.
        QCOMPARE(imageAt(editor->photoInfo()).size(), QSize(640, 960));
        // Not yet the profile's picture: that takes the save.
        QCOMPARE(userOnService(me.uid).value(QStringLiteral("image")).toString(), before);
        // Copied now, because the editor is closed by the time the stored picture is compared.
        const QString uploaded = editor->photoInfo();
        app->click(editor->ui.saveButton);
        QVERIFY(app->waitFor([&] { return app->panel() && app->panelText() == QStringLiteral("资料保存成功!"); }));
        expectPanel(QStringLiteral("资料保存成功!"), QStringLiteral("好的"));
        QCOMPARE(userOnService(me.uid).value(QStringLiteral("image")).toString(), uploaded);
        backToHome();
    }

    void albumAddViewDeleteAndFailures()
    {
        auto *editor = new ZVEditMyProfileViewController;
        nav()->pushViewController(editor, false);
        ZVEditPhotoListView *album = editor->ui.editPhotoListView;
        // These are the photos uploaded by ownProfilePageWithPhotos, so this test cannot run
        // without that one.
        QVERIFY(app->waitFor([&] { return album->photoListItems().size() == 3; }));
        QVERIFY(app->waitForIdle());
        app->snapshot(QStringLiteral("mine-edit-profile"));

        // A wide picture goes up 640 points wide.
        pictures->answerWithImage(picture(1000, 500));
        // The album shows one tile more than it has photos: the last one adds a new photo.
        // doSelected is called by name through the meta-object, in place of a mouse click.
        QMetaObject::invokeMethod(album->photoCellViews().last(), "doSelected");
        tapSheetButton(1);
        QVERIFY(app->waitFor([&] { return album->photoListItems().size() == 4; }));
        QVERIFY(app->waitForIdle());
        const ZVPhotoDic added = album->photoListItems().last();
        // The new photo needs the id given by the service, since a later deletion names the photo
        // by it.
        QVERIFY(!ZVDictionary(*added).getValidStringValueFromDic("id").isEmpty());
        // A larger picture is scaled down by the same rule: 1000 x 500 becomes 640 x 320.
        QCOMPARE(imageAt(ZVDictionary(*added).getValidStringValueFromDic("url_big")).size(), QSize(640, 320));

        // An upload that cannot reach the service.
        ZVConfig::setApiBaseUrl(QStringLiteral("http://127.0.0.1:1/"));
        // Nothing answers at the address just set, so the upload fails at the connection and the
        // client's own text shows, not one from the service.
        pictures->answerWithImage(picture(400, 400));
        QMetaObject::invokeMethod(album->photoCellViews().last(), "doSelected");
        tapSheetButton(1);
        QVERIFY(app->waitFor([&] { return app->panel() && app->panelText() == QStringLiteral("上传失败"); }));
        expectPanel(QStringLiteral("上传失败"));
        // Put back before the next step, because viewing and deleting need the service again. The
        // failed upload must leave no tile behind.
        ZVConfig::setApiBaseUrl(service->apiBase());
        QCOMPARE(album->photoListItems().size(), 4);

        // View, then delete the added photo.
        ZVEditPhotoCellView *tile = album->photoCellViews()[3];
        // Index 3 is the photo added above: three came first, and the add tile stands after it.
        QMetaObject::invokeMethod(tile, "doSelected");
        tapSheetButton(0);
        auto *viewer = app->screen<ZVOriginalPicViewerViewController>();
        QVERIFY(viewer);
        QCOMPARE(viewer->url(), ZVDictionary(*added).getValidStringValueFromDic("url_big"));
        nav()->popViewControllerAnimated(false);
        app->settle(0.4);
        // The tile is fetched again instead of using `tile`, since the album may have rebuilt its
        // tiles in the meantime.
        QMetaObject::invokeMethod(album->photoCellViews()[3], "doSelected");
        tapSheetButton(1);
        QVERIFY(app->waitFor([&] { return album->photoListItems().size() == 3; }));
        QVERIFY(app->waitForIdle());
        // The editor remembers the photo under deletion while the request runs. That has to be
        // cleared after a success as well as after the refusal below, or a later answer could be
        // matched to the wrong photo.
        QVERIFY(!editor->deletingPhotoDic());

        // A photo already gone on the service: its refusal, and the photo stays.
        const ZVPhotoDic first = album->photoListItems().first();
        // Deletes the photo behind the editor's back: the album on the screen still lists it, so
        // its own request comes second and is refused.
        service->post(QStringLiteral("Api/photo_delete"),
            { { QStringLiteral("insert_id"), ZVDictionary(*first).getValidStringValueFromDic("id") } }, me.token);
        QMetaObject::invokeMethod(album->photoCellViews()[0], "doSelected");
        tapSheetButton(1);
        // The loading panel comes first and is replaced by the refusal. Both waits look past it;
        // the second goes by the type of the panel, so it does not depend on the text.
        QVERIFY(app->waitFor([&] { return app->panel() && app->panelText() != QStringLiteral("   正在删除..."); }));
        QVERIFY(app->waitFor([&] { return app->panel() && app->panel()->type() != ZVWarningView::Loading; }));
        QVERIFY(!app->panelText().isEmpty());
        QVERIFY(app->tapPanelButton(QStringLiteral("确定")));
        app->settle(0.35);
        QCOMPARE(album->photoListItems().size(), 3);
        QVERIFY(!editor->deletingPhotoDic());
        backToHome();
    }

    void datingPreferencesFromEmptyToSaved()
    {
        auto *prefs = pushedAfter<ZVEditMyInfoViewController>(mine()->ui.myInfoButton);
        QVERIFY(prefs);
        // The option cells are built from the reply, so their presence tells that the page has
        // been filled.
        QVERIFY(app->waitFor([&] { return !prefs->ui.itemsEditItemView->editItemsCellViews().isEmpty(); }));
        QVERIFY(app->waitForIdle());
        // Never saved: the defaults.
        QCOMPARE(prefs->ui.userCityLabel->text(), QStringLiteral("不限城市"));
        QCOMPARE(prefs->ui.userSexLabel->text(), QStringLiteral("女"));
        QCOMPARE(prefs->ui.userBeginTimeLabel->text(), QStringLiteral("00:00:00"));
        QCOMPARE(prefs->ui.userEndTimeLabel->text(), QStringLiteral("00:00:00"));
        QCOMPARE(prefs->ui.userPriceTextField->text(), QStringLiteral("0"));
        // Never saved is not hidden: the hide switch is off.
        QVERIFY(!prefs->showUserInfo());
        // No credit yet, so even the first star is left without a picture.
        QVERIFY(prefs->starImageViews()[0]->pixmap().isNull());
        // The sections follow the option lists.
        Platform::ScrollView *scroll = prefs->ui.mainScrollView;
        // The heights of both sections depend on how many options came, so positions are compared
        // with each other and not with fixed numbers: 9 points between sections, and the content
        // ends with the last one.
        const QRectF items = scroll->subviewFrame(prefs->ui.itemsView);
        const QRectF places = scroll->subviewFrame(prefs->ui.placesView);
        QCOMPARE(places.top(), items.bottom() + 9);
        QCOMPARE(scroll->subviewFrame(prefs->ui.bottomView).top(), places.bottom() + 9);
        QCOMPARE(scroll->contentSize().height(), scroll->subviewFrame(prefs->ui.bottomView).bottom());
        app->snapshot(QStringLiteral("mine-preferences-empty"));

        // Nothing chosen: the items check comes first.
        app->click(prefs->ui.saveButton);
        expectPanel(QStringLiteral("请至少选择一项约会项目"));
        // Two items but one place are chosen, so that the saved value shows both a joined list and
        // a single entry. Between the two steps the save is tried again, which brings up the check
        // for the place.
        const auto itemCells = prefs->ui.itemsEditItemView->editItemsCellViews();
        app->click(itemCells[0]->selectButton());
        app->click(itemCells[1]->selectButton());
        app->click(prefs->ui.saveButton);
        expectPanel(QStringLiteral("请至少选择一处约会地点"));
        app->click(prefs->ui.placesEditItemView->editItemsCellViews()[2]->selectButton());

        app->click(prefs->ui.sexButton);
        pick(1);
        QCOMPARE(prefs->ui.userSexLabel->text(), QStringLiteral("男"));
        app->click(prefs->ui.beginButton);
        // The rows are half hours from midnight: row 37 is 37 * 30 = 1110 minutes, or 18:30.
        pick(37);
        QCOMPARE(prefs->ui.userBeginTimeLabel->text(), QStringLiteral("18:30:00"));
        app->click(prefs->ui.endButton);
        // Row 44 in the same way is 1320 minutes, or 22:00.
        pick(44);
        // The hide switch is left as it came: the save keeps the profile visible.
        app->type(prefs->ui.userPriceTextField, QStringLiteral("0050"));
        app->type(prefs->ui.descTextField, QStringLiteral("准时到"));
        app->click(prefs->ui.saveButton);
        // Read directly after the click, before any answer: the field is tidied on the client as
        // part of saving.
        QCOMPARE(prefs->ui.userPriceTextField->text(), QStringLiteral("50"));
        QVERIFY(app->waitFor([&] { return app->panel() && app->panelText() == QStringLiteral("保存成功!"); }));
        expectPanel(QStringLiteral("保存成功!"), QStringLiteral("好的"));
        QVERIFY(!app->find<ZVEditMyInfoViewController>());

        const QJsonObject saved = preferencesOnService();
        // The chosen options are compared with the lists in the service's own reply, so the test
        // does not depend on the wording of the options. Several choices are joined with commas
        // and no spaces.
        const QJsonArray catalogue = saved.value(QStringLiteral("items")).toArray();
        QCOMPARE(saved.value(QStringLiteral("event_item")).toString(),
            catalogue[0].toString() + QLatin1Char(',') + catalogue[1].toString());
        QCOMPARE(saved.value(QStringLiteral("event_place")).toString(),
            saved.value(QStringLiteral("place_items")).toArray()[2].toString());
        QCOMPARE(saved.value(QStringLiteral("event_city")).toString(), QStringLiteral("不限城市"));
        QCOMPARE(saved.value(QStringLiteral("event_sex")).toString(), QStringLiteral("1"));
        QCOMPARE(saved.value(QStringLiteral("event_begintime")).toString(), QStringLiteral("18:30:00"));
        QCOMPARE(saved.value(QStringLiteral("event_endtime")).toString(), QStringLiteral("22:00:00"));
        QCOMPARE(saved.value(QStringLiteral("event_price")).toString(), QStringLiteral("50"));
        // 0 stands for a profile that is not hidden.
        QCOMPARE(saved.value(QStringLiteral("event_hide")).toString(), QStringLiteral("0"));
        QCOMPARE(saved.value(QStringLiteral("comment")).toString(), QStringLiteral("准时到"));
        backToHome();
    }

    void datingPreferencesReopenedAndRefused()
    {
        auto *prefs = pushedAfter<ZVEditMyInfoViewController>(mine()->ui.myInfoButton);
        // The price of 50 saved by the previous test marks the moment the page has been filled,
        // since an unfilled page does not show it.
        QVERIFY(app->waitFor([&] { return prefs->ui.userPriceTextField->text() == QStringLiteral("50"); }));
        QVERIFY(app->waitForIdle());
        // The saved choices come back preselected and an unchanged save keeps them.
        const auto cells = prefs->ui.itemsEditItemView->editItemsCellViews();
        QVERIFY(cells[0]->selectButton()->isChecked()
            || prefs->ui.itemsEditItemView->selectedItems().contains(QLatin1Char(',')));
        // The selection put together again by the page has to equal the stored text, order and
        // commas included.
        QCOMPARE(prefs->ui.itemsEditItemView->selectedItems(),
            preferencesOnService().value(QStringLiteral("event_item")).toString());
        QCOMPARE(prefs->ui.userSexLabel->text(), QStringLiteral("男"));
        QVERIFY(!prefs->showUserInfo());
        app->snapshot(QStringLiteral("mine-preferences-filled"));

        // A negative price is the service's to refuse; its words show in the failure panel.
        app->type(prefs->ui.userPriceTextField, QStringLiteral("-20"));
        // The minus sign survives the tidying of the price, so the value does reach the service.
        app->click(prefs->ui.saveButton);
        QVERIFY(app->waitFor([&] { return app->panel() && app->panel()->type() != ZVWarningView::Loading; }));
        QCOMPARE(app->panelText(), QStringLiteral("约会价格不能为负数"));
        // Accepts either button text on the failure panel. The second tap is tried just when the
        // first finds no button.
        QVERIFY(app->tapPanelButton(QStringLiteral("取消")) || app->tapPanelButton(QStringLiteral("确定")));
        app->settle(0.35);
        // The refused save must leave the earlier price in place.
        QCOMPARE(preferencesOnService().value(QStringLiteral("event_price")).toString(), QStringLiteral("50"));
        backToHome();
    }

    void priceNormalising_data()
    {
        // `typed` is the raw text of the field and `sent` what goes to the service: the leading
        // whole number without extra zeros, or 0 when there is none.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("leading zeros") << "0050"
                                       << "50";
        QTest::newRow("letters") << "abc"
                                 << "0";
        QTest::newRow("empty") << ""
                               << "0";
        QTest::newRow("digits then letters") << "12ab"
                                             << "12";
        // A negative number is passed on, so that the service can refuse it, as the test above
        // expects.
        QTest::newRow("sign kept") << "-7"
                                   << "-7";
    }
    void priceNormalising()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QCOMPARE(ZVEditMyInfoViewController::normalisedPrice(typed), sent);
    }

    void preferencesEdgeReplies_data()
    {
        // Credit counts half stars: credit / 2 stars are full and an odd rest adds a half one. 5
        // gives two full and one half, 1 gives a half, 7 gives three and a half.
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<QString>("sex");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<int>("fullStars");
        QTest::addColumn<int>("halfStars");
        // Without a value for it, the page counts as hidden and the sex as female. That differs
        // from a user who never saved, whose reply from the service turns the switch off.
        QTest::newRow("empty reply") << QJsonObject() << "女" << true << 0 << 0;
        QTest::newRow("sex 0, hide false, credit 5")
            << QJsonObject { { "event_sex", "0" }, { "event_hide", "false" }, { "event_credit", "5" } } << "女" << false
            << 2 << 1;
        // The sex is a number here and text in the row above, and TRUE is in capitals; both forms
        // have to be understood.
        QTest::newRow("sex 1, hide TRUE, credit 1")
            << QJsonObject { { "event_sex", 1 }, { "event_hide", "TRUE" }, { "event_credit", "1" } } << "男" << true
            << 0 << 1;
        QTest::newRow("credit 7") << QJsonObject { { "event_credit", "7" } } << "女" << true << 3 << 1;
        // 12 would make six stars, but the row has five, so the count stops there and no half star
        // is added.
        QTest::newRow("credit 12") << QJsonObject { { "event_credit", "12" } } << "女" << true << 5 << 0;
    }
    void preferencesEdgeReplies()
    {
        QFETCH(QJsonObject, data);
        QFETCH(QString, sex);
        QFETCH(bool, hidden);
        QFETCH(int, fullStars);
        QFETCH(int, halfStars);
        ZVPerson person;
        ZVEditMyInfoViewController prefs(person);
        // Asking for the view builds the widgets that showPreferences fills, so it has to come
        // first.
        prefs.view();
        // The data is wrapped as a whole reply and turned into text, so that it passes through the
        // same parsing as an answer from the service.
        const QJsonObject reply { { QStringLiteral("status"), 0 }, { QStringLiteral("data"), data } };
        prefs.showPreferences(ZVMineApi::datingPageFromReply(ZVReply::fromBody(QJsonDocument(reply).toJson())));
        QCOMPARE(prefs.ui.userSexLabel->text(), sex);
        // showUserInfo() is true when the profile is hidden, the reverse of what its name
        // suggests.
        QCOMPARE(prefs.showUserInfo(), hidden);
        const QImage full = QPixmap(QStringLiteral(":/images/meilizhi lanxing.png")).toImage();
        const QImage half = QPixmap(QStringLiteral(":/images/meilizhi banlanxing.png")).toImage();
        int fulls = 0, halves = 0;
        for (QLabel *star : prefs.starImageViews()) {
            // Stars are told apart by comparing their pictures; an empty star matches neither and
            // is not counted.
            const QImage shown = star->pixmap().toImage();
            fulls += shown == full;
            halves += shown == half;
        }
        QCOMPARE(fulls, fullStars);
        QCOMPARE(halves, halfStars);
    }

    void noticesListFirstPageOnly()
    {
        auto *list = pushedAfter<ZVMyMsgListViewController>(mine()->ui.myMsgButton);
        QVERIFY(list);
        QVERIFY(app->waitForIdle());
        // An empty list still has one row, which holds the text about having no messages.
        QCOMPARE(list->tableView()->numberOfRowsInSection(0), 1);
        QCOMPARE(
            list->tableViewRowItemForRowAtIndexPath(list->tableView(), { 0, 0 }).text(), QStringLiteral("暂无消息"));
        app->snapshot(QStringLiteral("mine-notices-empty"));
        backToHome();

        // 25 notices are more than the page of 20 holds. The last one queued is long, so the
        // newest row is the one to show a wrapped height.
        for (int i = 1; i <= 25; ++i)
            QVERIFY(service->queueMessage(me.uid,
                i == 25 ? QStringLiteral("小王向你发出了约会邀请，时间是明天下午三点，地点在人民广场附近的咖啡馆，请尽"
                                         "快确认是否接受这次邀请")
                        : QStringLiteral("通知 %1").arg(i)));
        list = pushedAfter<ZVMyMsgListViewController>(mine()->ui.myMsgButton);
        // The list is opened anew after the queueing, since the earlier page was closed and would
        // not show the new notices.
        QVERIFY(app->waitFor([&] { return list->tableView()->numberOfRowsInSection(0) == 20; }));
        QVERIFY(app->waitForIdle());
        QCOMPARE(list->numberOfSectionsInTableView(list->tableView()), 1);
        const auto first
            = list->tableViewRowItemForRowAtIndexPath(list->tableView(), { 0, 0 }).itemAs<ZVNoticeListRowItem>();
        QVERIFY(first);
        // Newest first; the long text takes its wrapped height, a short one the minimum.
        QVERIFY(first->notice.object_msg.startsWith(QStringLiteral("小王")));
        QCOMPARE(first->rowHeight, float(ZVNoticeListRowItem::textHeight(first->notice.object_msg) + 35));
        // The long text must exceed the minimum of 65, otherwise the comparison above would say
        // nothing about wrapping.
        QVERIFY(first->rowHeight > 65);
        const auto second
            = list->tableViewRowItemForRowAtIndexPath(list->tableView(), { 1, 0 }).itemAs<ZVNoticeListRowItem>();
        QVERIFY2(second, qPrintable(list->tableViewRowItemForRowAtIndexPath(list->tableView(), { 1, 0 }).text()));
        QCOMPARE(second->rowHeight, 65.0f);
        // 19 characters is the length of a full date and time in the form yyyy-MM-dd hh:mm:ss.
        QCOMPARE(second->notice.create_date.size(), 19);
        app->snapshot(QStringLiteral("mine-notices"));
        // Scrolling to the end asks for nothing more.
        list->tableView()->setContentOffset(QPointF(0, list->tableView()->contentSize().height()));
        // Time for a request for a second page, were there one; five notices are still on the
        // service, so it would add rows.
        app->settle(0.5);
        QVERIFY(app->waitForIdle());
        QCOMPARE(list->tableView()->numberOfRowsInSection(0), 20);
        backToHome();
    }

    void noticeRowsFromOddReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("rows");
        // A reply without a usable list is treated like an empty one and shows the single line of
        // text.
        const QStringList none { QStringLiteral("暂无消息") };
        QTest::newRow("message missing") << QByteArray(R"({"status":0})") << none;
        QTest::newRow("message null") << QByteArray(R"({"status":0,"message":null})") << none;
        QTest::newRow("message a text") << QByteArray(R"({"status":0,"message":"x"})") << none;
        // Entries that are not objects are skipped one by one, and the notices around them keep
        // their order.
        QTest::newRow("mixed") << QByteArray(
            R"({"status":0,"message":[{"object_msg":"一"},5,"x",null,{"object_msg":"二"}]})")
                               << QStringList { QStringLiteral("一"), QStringLiteral("二") };
    }
    void noticeRowsFromOddReplies()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, rows);
        ZVMyMsgListViewController list;
        list.view();
        // Drops the request the list sent when its view was built, so that its answer cannot
        // overwrite the prepared reply.
        delete list.sentRequest(QString(ZVEndpoints::get_message));
        list.showNotices(ZVReply::fromBody(body));
        QStringList shown;
        for (int r = 0; r < list.tableView()->numberOfRowsInSection(0); ++r) {
            // A row is either plain text or a notice, so its kind is asked before it is read.
            const ZVTableRow row = list.tableViewRowItemForRowAtIndexPath(list.tableView(), { r, 0 });
            shown << (row.isText() ? row.text() : row.itemAs<ZVNoticeListRowItem>()->notice.object_msg);
        }
        QCOMPARE(shown, rows);
        // Tapping any row, the empty line included, opens nothing.
        list.tableViewDidSelectRowAtIndexPath(list.tableView(), { 0, 0 });
        // The list was never pushed onto a navigation stack and must still have none after the
        // tap.
        QVERIFY(!list.navigationController());
    }

    void noticeFieldsAsText()
    {
        // Numbers in the reply become text, whether a date or an id, and a null message is
        // accepted.
        const ZVNotice fromNumber = ZVNotice::modelWithDictionary(
            QJsonObject { { "create_date", 1700000000 }, { "object_msg", QJsonValue::Null }, { "id", 9 } });
        QCOMPARE(fromNumber.create_date, QStringLiteral("1700000000"));
        QCOMPARE(fromNumber.noticeId, QStringLiteral("9"));
        // A notice without text still gets the minimum height, so its row does not collapse.
        QCOMPARE(ZVNoticeListRowItem::itemWithNotice(fromNumber)->rowHeight, 65.0f);
    }
};

// Supplies the main() with a QApplication for the widgets and runs the slots in the order of their
// declaration, on which the shared data depends.
QTEST_MAIN(tst_MineJourney)
#include "tst_MineJourney.moc"
