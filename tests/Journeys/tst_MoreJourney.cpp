// The more menu's own entries as a user goes through them: the version check with and
// without a newer version, feedback with its limit, checks, picture and thanks, and about.
#include "DeviceInfo.h"
#include "ImagePicker.h"
#include "ImageView.h"
#include "NavigationController.h"
#include "ScriptedImagePickerSource.h"
#include "ScrollView.h"
#include "ServiceFixture.h"
#include "TestEnvironment.h"
#include "UrlOpener.h"
#include "WebView.h"
#include "ZVAboutViewController.h"
#include "ZVActionSheet.h"
#include "ZVAppDelegate.h"
#include "ZVAppDriver.h"
#include "ZVConfig.h"
#include "ZVFeedbackViewController.h"
#include "ZVHomeViewController.h"
#include "ZVMoreViewController.h"
#include "ZVSettings.h"
#include "ZVSignedInJourney.h"
#include "ZVWarningView.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using ZVTest::ZVAppDriver;
using ZVTest::ZVSignedInJourney;

namespace {
const QString kUpdateUrl = QStringLiteral("https://example.com/zelvo/update");
}

// All tests share one signed-in session: initTestCase() starts the service and client once, and
// each test then walks from the home screen into the menu through more() or openFeedback(). Since
// nothing is restarted in between, cleanup() has to bring the client back to the home screen, and
// state such as the build version or the recorded URLs carries over unless a test sets it again.
class tst_MoreJourney : public QObject {
    Q_OBJECT

private:
    // The raw pointers service and app are taken from this object in initTestCase(), so neither
    // may be used once cleanupTestCase() has reset it.
    std::unique_ptr<ZVSignedInJourney> journey;
    // The journey's service and client.
    ZVServiceFixture *service = nullptr;
    ZVAppDriver *app = nullptr;
    // The same object is installed as the picker's source, so an answer set here is what the
    // client gets when it next asks for a picture.
    std::shared_ptr<Platform::ScriptedImagePickerSource> pictures;
    ZVServiceFixture::Account me;
    const QString number = QStringLiteral("13877770001");

    // Null when the menu is not the current screen after the tab switch, so callers check the
    // result before touching its ui.
    ZVMoreViewController *more()
    {
        app->find<ZVHomeViewController>()->selectTab(ZVHomeNavigation::MoreTab);
        app->settle(0.2);
        return app->screen<ZVMoreViewController>();
    }

    // Goes through the menu's own button as a user would. Null if either the menu or the feedback
    // screen fails to appear.
    ZVFeedbackViewController *openFeedback()
    {
        ZVMoreViewController *menu = more();
        if (!menu)
            return nullptr;
        app->click(menu->ui.feedbackButton);
        app->settle(0.6);
        return app->screen<ZVFeedbackViewController>();
    }

    // The content is set in one go, which replaces whatever was there, while the contact goes
    // through the driver's typing.
    void fill(ZVFeedbackViewController *screen, const QString &content, const QString &contact)
    {
        screen->ui.feedbackTextView->setPlainText(content);
        app->type(screen->ui.contactTextField, contact);
        app->settle(0.4);
    }

    // The picture sheet's button with that title.
    bool choosePicture(ZVFeedbackViewController *screen, const QString &title)
    {
        app->click(screen->ui.imgButton);
        app->settle(0.6);
        // The title is compared too, so that some other action sheet is not mistaken for the
        // picture sheet.
        auto *sheet = app->window()->findChild<ZVActionSheet *>();
        if (!sheet || sheet->title() != QStringLiteral("请选择"))
            return false;
        // Buttons are found by title rather than position. A title the sheet does not offer ends
        // in false, with the sheet left open.
        for (int i = 0; i < sheet->numberOfButtons(); ++i) {
            if (sheet->buttonTitleAtIndex(i) == title) {
                app->click(sheet->buttonAtIndex(i));
                app->settle(0.6);
                return true;
            }
        }
        return false;
    }

    bool attach(ZVFeedbackViewController *screen, const QImage &image)
    {
        // The answer has to be in place before the sheet's button is clicked, because that click
        // is what asks the source for a picture.
        pictures->answerWithImage(image);
        if (!choosePicture(screen, QStringLiteral("相册上传")))
            return false;
        // Lets the upload finish before returning. True only means the button was found and
        // clicked, so callers look at imgInfo() to learn whether the picture was uploaded.
        app->waitForIdle();
        app->settle(0.4);
        return true;
    }

    // The colour at the middle of the picture tile as the screen draws it.
    static QColor tileColour(ZVFeedbackViewController *screen)
    {
        const QRect tile = screen->ui.imgImageView->geometry();
        // Grabbing the enclosing view paints its children as well, so anything lying over the
        // picture would change the colour read here.
        return screen->ui.imgView->grab().toImage().pixelColor(tile.center());
    }

    // The newest stored feedback: content, contact and picture name (null without one).
    QVariantList lastFeedback()
    {
        // Indexes are 0 uid, 1 content, 2 contact, 3 image. The list stays empty if the database
        // does not open or has no row, and value(3) is then null too. Tests expecting no picture
        // therefore also compare the content, which proves that a row was read.
        QVariantList row;
        {
            // The inner block destroys the query and the connection handle before
            // removeDatabase(), which requires that nothing still uses the named connection.
            QSqlDatabase db = service->openDatabase(QStringLiteral("check"), true);
            if (db.isOpen()) {
                QSqlQuery q(db);
                if (q.exec(QStringLiteral("SELECT uid, content, contact, image FROM feedback ORDER BY id DESC LIMIT 1"))
                    && q.next())
                    row = { q.value(0), q.value(1), q.value(2), q.value(3) };
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
        return row;
    }

    // Checks the whole way out of a successful send: the feedback screen is gone, the menu is back
    // and the thanks panel is showing. A failed check here returns only from this helper, marking
    // the test as failed while the caller goes on.
    void sendAndExpectThanks(ZVFeedbackViewController *screen)
    {
        app->click(screen->ui.feedbackButton);
        QVERIFY(app->waitForIdle());
        app->settle(0.8);
        QVERIFY(!app->find<ZVFeedbackViewController>());
        QVERIFY(app->screen<ZVMoreViewController>());
        QCOMPARE(app->panelText(), QStringLiteral("感谢您的反馈!"));
        QVERIFY(app->tapPanelButton(QStringLiteral("不客气")));
    }

    void backHome()
    {
        // Panels are dismissed by their first button before the screens are popped. The limit of
        // three keeps cleanup from looping forever on a panel that does not close.
        for (int i = 0; i < 3 && app->panel(); ++i)
            app->tapPanelButton(app->panel()->findChildren<QPushButton *>().value(0)->text());
        auto *home = app->find<ZVHomeViewController>();
        if (Platform::NavigationController *nav = home ? home->navigationController() : nullptr)
            nav->popToRootViewControllerAnimated(true);
        // Gives the animated pop time to end, so the next test does not start in the middle of a
        // transition.
        app->settle(1.0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        ZVTest::useFreshEnvironment();
        Platform::WebView::setUsesPlaceholder(true);
        // URLs are recorded, which lets versionCheck() read back what the client tried to open.
        Platform::UrlOpener::setRecording(true);
        // The service announces 2.0 as the latest version, so a client set to 1.0 is outdated and
        // one set to 2.0 is current.
        journey = std::make_unique<ZVSignedInJourney>(QStringLiteral("more"),
            QStringList { QStringLiteral("--latest-version"), QStringLiteral("2.0"), QStringLiteral("--update-url"),
                kUpdateUrl });
        service = journey->service();
        QVERIFY(service->isRunning());
        QVERIFY(journey->signUp(number));
        // Copied only after signUp() has succeeded; the uid is later compared with the one stored
        // beside the feedback.
        me = journey->me;
        pictures = std::make_shared<Platform::ScriptedImagePickerSource>();
        Platform::ImagePicker::setSource(pictures);
        app = journey->app();
        QVERIFY(journey->launchSignedIn(0.5));
        QVERIFY(app->find<ZVHomeViewController>());
    }

    // Qt Test runs this after every data row as well, even a failed one, so each row starts from
    // the home screen.
    void cleanup() { backHome(); }

    void cleanupTestCase() { journey.reset(); }

    // The menu's rows lie in a scroll area 336 points high and move with it.
    void menuScrollsAsOneArea()
    {
        ZVMoreViewController *menu = more();
        QVERIFY(menu);
        Platform::ScrollView *scroll = menu->ui.mainScrollView;
        QCOMPARE(scroll->contentSize(), QSizeF(320, 336));
        QCOMPARE(scroll->geometry(), menu->contentView()->rect());
        const int y = menu->ui.logoutButton->y();
        scroll->setContentOffset(QPointF(0, 20));
        // Scrolling 20 points down moves the button itself up by 20, which shows that the rows are
        // children of the scrolled area.
        QCOMPARE(menu->ui.logoutButton->y(), y - 20);
        scroll->setContentOffset(QPointF());
    }

    void versionCheck_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("opens");
        QTest::newRow("up to date") << "2.0"
                                    << "好的" << false;
        QTest::newRow("newer, no") << "1.0"
                                   << "否" << false;
        QTest::newRow("newer, yes") << "1.0"
                                    << "是" << true;
    }
    void versionCheck()
    {
        QFETCH(QString, version);
        QFETCH(QString, answer);
        QFETCH(bool, opens);
        Platform::DeviceInfo::current().setBuildVersion(version);
        // The record outlives a row, so without this a URL opened earlier would count against the
        // current one.
        Platform::UrlOpener::clearOpenedUrls();
        ZVMoreViewController *menu = more();
        QVERIFY(menu);
        app->click(menu->ui.checkUpdateButton);
        // Read straight after the click, before waitForIdle() lets the service's reply replace the
        // progress text.
        QCOMPARE(app->panelText().trimmed(), QStringLiteral("正在检查更新..."));
        QVERIFY(app->waitForIdle());
        app->settle(0.4);
        const bool newer = version == QLatin1String("1.0");
        QCOMPARE(app->panelText(),
            newer ? QStringLiteral("是否到AppStore更新最新版本") : QStringLiteral("您的客户端已经是最新版本"));
        // The menu holds an update URL only when a newer version was found; an up-to-date answer
        // must leave it empty.
        QCOMPARE(menu->updateUrl(), newer ? kUpdateUrl : QString());
        // Over the whole home, tab bar included.
        QCOMPARE(app->panel()->parentWidget(), menu->homeViewControllerDelegate()->homeView());
        QVERIFY(app->tapPanelButton(answer));
        app->settle(0.4);
        // Only "newer, yes" expects one opened URL. Refusing the update or merely confirming the
        // message must open nothing.
        QCOMPARE(Platform::UrlOpener::openedUrls(), opens ? QList<QUrl> { QUrl(kUpdateUrl) } : QList<QUrl> {});
        QCOMPARE(app->screen<ZVMoreViewController>(), menu);
        QVERIFY(!app->panel());
    }

    void feedbackChecks_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<QString>("message");
        const QString smile = QString::fromUcs4(U"😀");
        QTest::newRow("empty, no contact") << ""
                                           << "" << QStringLiteral("请填写反馈内容");
        // Both content and contact are wrong here, and the length message is expected: the content
        // is checked before the contact.
        QTest::newRow("301 characters, no contact")
            << QString(301, QChar(0x597d)) << "" << QStringLiteral("反馈内容请控制在300字以内");
        QTest::newRow("301 wide characters")
            << smile.repeated(301) << "qq 10001" << QStringLiteral("反馈内容请控制在300字以内");
        QTest::newRow("no contact") << QStringLiteral("很好用") << "" << QStringLiteral("请填写您的联系方式");
    }
    void feedbackChecks()
    {
        QFETCH(QString, content);
        QFETCH(QString, contact);
        QFETCH(QString, message);
        auto *screen = openFeedback();
        QVERIFY(screen);
        fill(screen, content, contact);
        app->click(screen->ui.feedbackButton);
        app->settle(0.4);
        QCOMPARE(app->panelText(), message);
        QCOMPARE(app->panel()->type(), int(ZVWarningView::Error));
        QVERIFY(app->tapPanelButton(QStringLiteral("确定")));
        // A rejected form stays on the same screen object, so the user can correct the input.
        QCOMPARE(app->screen<ZVFeedbackViewController>(), screen);
    }

    void feedbackOfThe300CharacterLimitIsSent_data()
    {
        QTest::addColumn<QString>("content");
        QTest::newRow("300 characters") << QString(300, QChar(0x597d));
        // 600 UTF-16 units, 300 characters.
        QTest::newRow("300 wide characters") << QString::fromUcs4(U"😀").repeated(300);
    }
    void feedbackOfThe300CharacterLimitIsSent()
    {
        QFETCH(QString, content);
        auto *screen = openFeedback();
        QVERIFY(screen);
        fill(screen, content, QStringLiteral("qq 10001"));
        sendAndExpectThanks(screen);
        const QVariantList row = lastFeedback();
        QCOMPARE(row.value(0).toString(), me.uid);
        // Comparing the full text proves that content at the limit is stored uncut, surrogate
        // pairs included.
        QCOMPARE(row.value(1).toString(), content);
        QCOMPARE(row.value(2).toString(), QStringLiteral("qq 10001"));
        QVERIFY(row.value(3).isNull());
        app->snapshot(QStringLiteral("feedback-thanks"));
    }

    void pictureIsUploadedAndSent()
    {
        auto *screen = openFeedback();
        QVERIFY(screen);
        QImage picked(320, 480, QImage::Format_RGB32);
        // One flat colour makes a single pixel enough to recognise the picture in its tile.
        picked.fill(QColor(200, 30, 60));
        QVERIFY(attach(screen, picked));
        QVERIFY(!app->panel());
        const QString img = screen->imgInfo();
        QVERIFY(!img.isEmpty());
        // The picture shows in its tile at once, nothing drawn over it.
        QCOMPARE(tileColour(screen), QColor(200, 30, 60));
        // Uploaded 640 points wide, the height in proportion.
        const auto stored = service->request("GET", img.mid(service->apiBase().size()));
        // A 320 by 480 picture is scaled by two, giving 640 by 960. The request takes the path
        // alone, so the API base is cut off the front of imgInfo().
        QCOMPARE(QImage::fromData(stored.body).size(), QSize(640, 960));
        fill(screen, QStringLiteral("带图反馈"), QStringLiteral("13877770001"));
        app->snapshot(QStringLiteral("feedback-picture"));
        sendAndExpectThanks(screen);
        // The database keeps just the file name. The added slash makes the whole last path segment
        // match, not merely its ending.
        QVERIFY(img.endsWith(QLatin1Char('/') + lastFeedback().value(3).toString()));
    }

    void removedPictureIsNotSent()
    {
        auto *screen = openFeedback();
        QVERIFY(screen);
        // Taken before a picture is attached, as the reference for the tile after removal.
        const QColor empty = tileColour(screen);
        QVERIFY(attach(screen, QImage(200, 100, QImage::Format_RGB32)));
        QVERIFY(!screen->imgInfo().isEmpty());
        QVERIFY(choosePicture(screen, QStringLiteral("删除")));
        QVERIFY(screen->imgInfo().isEmpty());
        QVERIFY(screen->ui.imgImageView->pixmap().isNull());
        QCOMPARE(tileColour(screen), empty); // the "add" tile again
        fill(screen, QStringLiteral("去掉图片"), QStringLiteral("a@b.c"));
        sendAndExpectThanks(screen);
        QCOMPARE(lastFeedback().value(1).toString(), QStringLiteral("去掉图片"));
        QVERIFY(lastFeedback().value(3).isNull());
    }

    void failedUploadSendsNoPicture()
    {
        auto *screen = openFeedback();
        QVERIFY(screen);
        const QString apiBase = ZVConfig::apiBaseUrl();
        ZVConfig::setApiBaseUrl(QStringLiteral("http://127.0.0.1:9/"));
        pictures->answerWithImage(QImage(64, 64, QImage::Format_RGB32));
        QVERIFY(choosePicture(screen, QStringLiteral("相册上传")));
        QVERIFY(app->waitForIdle());
        app->settle(0.4);
        // The working address has to be back before the form is sent, since the feedback itself
        // must reach the service.
        ZVConfig::setApiBaseUrl(apiBase);
        QCOMPARE(app->panelText(), QStringLiteral("上传失败"));
        QCOMPARE(app->panel()->findChildren<QPushButton *>().size(), 1);
        QVERIFY(app->tapPanelButton(QStringLiteral("确定")));
        // The picture stays in view but goes nowhere.
        QVERIFY(!screen->ui.imgImageView->pixmap().isNull());
        // An empty imgInfo() is what keeps the picture out of the feedback, even though the tile
        // still shows it.
        QVERIFY(screen->imgInfo().isEmpty());
        fill(screen, QStringLiteral("上传失败后"), QStringLiteral("a@b.c"));
        sendAndExpectThanks(screen);
        QCOMPARE(lastFeedback().value(1).toString(), QStringLiteral("上传失败后"));
        QVERIFY(lastFeedback().value(3).isNull());
    }

    void aboutScreen()
    {
        ZVMoreViewController *menu = more();
        QVERIFY(menu);
        app->click(menu->ui.aboutButton);
        app->settle(0.6);
        auto *about = app->screen<ZVAboutViewController>();
        QVERIFY(about);
        QCOMPARE(about->ui.titleLabel->text(), QStringLiteral("关于Zelvo"));
        app->snapshot(QStringLiteral("about"));
        app->click(about->ui.backButton);
        app->settle(0.6);
        QVERIFY(!app->find<ZVAboutViewController>());
        // Going back must reveal the same menu object, not a newly built one.
        QCOMPARE(app->screen<ZVMoreViewController>(), menu);
    }
};

// Supplies main() and runs the private slots in the order they are declared, pairing each test
// with its _data function by name.
QTEST_MAIN(tst_MoreJourney)
#include "tst_MoreJourney.moc"
