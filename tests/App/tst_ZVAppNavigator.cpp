// The navigation between subsystems: each screen a subsystem asks for is the other subsystem's
// own, and without the application's navigator nothing opens.
#include "TestEnvironment.h"
#include "ViewController.h"
#include "ZVAppNavigator.h"
#include "ZVMyProfileViewController.h"
#include "ZVPerson.h"

#include <QTest>

#include <memory>

namespace {
using Maker = std::function<Platform::ViewController *(ZVNavigator &)>;

// Only the id is filled in; the factories that take a person must manage with the other fields as
// the constructor leaves them.
ZVPerson demoPerson()
{
    ZVPerson person;
    person.personId = QStringLiteral("42");
    return person;
}
} // namespace

// Lets the test table hold a Maker in a column. The macro has to stand at global scope, so it
// comes after the unnamed namespace and before the first use.
Q_DECLARE_METATYPE(Maker)

class tst_ZVAppNavigator : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each data row too. A row that fails while the navigator is taken
    // away returns before putting it back, and the fresh environment of the next row installs it
    // again.
    void init() { ZVTest::useFreshEnvironment(); }

    // A row holds a function rather than a finished screen, so that screens() can make the same
    // request twice, with the navigator and without it. The person is captured by value because
    // the functions run after this slot has returned and its locals are gone.
    void screens_data()
    {
        QTest::addColumn<Maker>("make");
        QTest::addColumn<QString>("className");
        const ZVPerson person = demoPerson();
        QTest::newRow("profile") << Maker([person](ZVNavigator &n) { return n.profileScreen(person, false); })
                                 << QStringLiteral("ZVMyProfileViewController");
        QTest::newRow("person info") << Maker([person](ZVNavigator &n) { return n.personInfoScreen(person); })
                                     << QStringLiteral("ZVPersonInfoViewController");
        QTest::newRow("make appointment") << Maker([person](ZVNavigator &n) { return n.makeAppointmentScreen(person); })
                                          << QStringLiteral("ZVMakeAppointmentsViewController");
        QTest::newRow("focus list") << Maker([](ZVNavigator &n) { return n.focusListScreen(); })
                                    << QStringLiteral("ZVMyFocusListViewController");
        QTest::newRow("wallet") << Maker([](ZVNavigator &n) { return n.walletScreen(); })
                                << QStringLiteral("ZVMyWalletViewController");
        QTest::newRow("user agreement") << Maker([](ZVNavigator &n) { return n.userAgreementScreen(); })
                                        << QStringLiteral("ZVUserNoteViewController");
        QTest::newRow("notice settings") << Maker([](ZVNavigator &n) { return n.noticeSettingScreen(); })
                                         << QStringLiteral("ZVNoticeSettingViewController");
        QTest::newRow("share editor") << Maker([](ZVNavigator &n) {
            return n.shareEditorScreen(QStringLiteral("text"), ZVNavigator::ShareToSinaWeibo);
        }) << QStringLiteral("ZVShareEditorViewController");
    }
    void screens()
    {
        QFETCH(Maker, make);
        QFETCH(QString, className);
        // The test environment installs the application's navigator, as the launch does.
        std::unique_ptr<Platform::ViewController> screen(make(ZVNavigator::shared()));
        QVERIFY(screen);
        // The run-time class name is compared as text, which spares this test the headers of most
        // of the screens. It reads the most derived class that has Q_OBJECT, so a screen lacking
        // the macro would report its base class.
        QCOMPARE(QString::fromLatin1(screen->metaObject()->className()), className);

        // Without it, the same request opens nothing.
        ZVNavigator::setShared(nullptr);
        // shared() still gives a navigator to call after setShared(nullptr); its factories return
        // null, so there is no screen to delete here.
        QVERIFY(!make(ZVNavigator::shared()));
        ZVAppNavigator::install();
    }

    // Opened from a person's detail page, the profile page's info entry only goes back.
    void profileFromPersonInfo()
    {
        // The two requests differ in the flag alone, so a difference between the pages comes from
        // it. No navigation controller takes the screens, and the unique_ptrs delete them.
        std::unique_ptr<Platform::ViewController> fromInfo(ZVNavigator::shared().profileScreen(demoPerson(), true));
        std::unique_ptr<Platform::ViewController> plain(ZVNavigator::shared().profileScreen(demoPerson(), false));
        auto *a = qobject_cast<ZVMyProfileViewController *>(fromInfo.get());
        auto *b = qobject_cast<ZVMyProfileViewController *>(plain.get());
        QVERIFY(a && b);
        QVERIFY(a->isFromUserInfo());
        QVERIFY(!b->isFromUserInfo());
    }
};

QTEST_MAIN(tst_ZVAppNavigator)
#include "tst_ZVAppNavigator.moc"
