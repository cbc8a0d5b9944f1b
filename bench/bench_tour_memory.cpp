// Resident memory of the client after a tour of every screen, in process and offscreen, against
// zelvo-service with its demo people: at the welcome pages, and after the welcome pages, login
// and registration, the user agreement page (with the real web engine), the people tab and a
// person's details and profile, the appointments tab with its list, detail and chat, the own
// pages (profile, editing with the album, a picture, preferences, followed people, notices),
// the wallet and online top-up, sharing, and the more menu (settings, feedback, version, about).
// The web engine's own processes are counted apart.
//
// Google Benchmark's repeated iterations do not fit a tour that happens once per process, so
// this is a plain program: each run is a fresh child process doing one tour.
//
//   bench_tour_memory [--runs N]   N tours (default 5), each in its own process; the figures
//                                  of each run, then the median, minimum and maximum
//   bench_tour_memory --tour       (internal) one tour in this process, figures on stdout
//
// ZV_TOUR_SMAPS=FILE keeps a copy of /proc/self/smaps at the end of the tour (what is resident,
// mapping by mapping); ZELVO_SNAPSHOT_DIR=DIR a picture of each screen visited.
#include "ActionSheet.h"
#include "Clock.h"
#include "NavigationController.h"
#include "ScriptedLocationManager.h"
#include "ScriptedWeChatApp.h"
#include "ServiceFixture.h"
#include "TableView.h"
#include "TestEnvironment.h"
#include "WXApi.h"
#include "WebView.h"
#include "ZVAboutViewController.h"
#include "ZVAppDriver.h"
#include "ZVAppointmentsDetailViewController.h"
#include "ZVAppointmentsListViewController.h"
#include "ZVEditMyInfoViewController.h"
#include "ZVEditMyProfileViewController.h"
#include "ZVFeedbackViewController.h"
#include "ZVHomeViewController.h"
#include "ZVLoginEntreIdentityViewController.h"
#include "ZVMakeAppointmentsViewController.h"
#include "ZVMoreViewController.h"
#include "ZVMyFocusListViewController.h"
#include "ZVMyHomePageViewController.h"
#include "ZVMyMsgListViewController.h"
#include "ZVMyProfileViewController.h"
#include "ZVMyWalletViewController.h"
#include "ZVNoticeSettingViewController.h"
#include "ZVOriginalPicViewerViewController.h"
#include "ZVPersonInfoViewController.h"
#include "ZVPersonListViewController.h"
#include "ZVRechargeOnlineViewController.h"
#include "ZVRegistEntrePhoneViewController.h"
#include "ZVSettings.h"
#include "ZVShareEditorViewController.h"
#include "ZVTableDriver.h"
#include "ZVTalkViewController.h"
#include "ZVUserNoteViewController.h"
#include "ZVWelcomeViewController.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

using ZVTest::ZVAppDriver;

namespace {

// A parent process collects figures that child processes print while a Tour drives the client's
// screens. Output lines are the only channel between them: a stage word, then key=value figures,
// which main() splits, groups by stage and key, and summarizes after the last run. The steps of a
// tour share one service, one app driver and two accounts, and they must keep the order run()
// gives them, because the tabs need the login and the data posted by prepareService(). A step that
// reports a failure ends the tour, and a failed tour ends the benchmark.
const QGeoCoordinate kHere(31.2304, 121.4737);

// A "Key:   123 kB" line of a /proc status-like file, in kB; -1 when missing.
long procKb(const QString &file, const QByteArray &key)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The colon belongs to the match, so "Pss" does not pick up "Pss_Anon:". From "VmRSS:   123
    // kB" the rest after the colon is trimmed to "123 kB" and its first word gives 123.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Totals over the engine's processes. Resident size counts a page shared by several processes once
// in each of them, while the proportional size divides it among its users, so the rssKb sum can be
// well above the pssKb sum.
struct EngineMemory {
    int processes = 0;
    long rssKb = 0;
    long pssKb = 0;
};

// The web engine's processes: QtWebEngineProcess descendants of this process.
EngineMemory engineMemory()
{
    // Both maps are filled before any ancestry is checked, because /proc may list a child before
    // its parent.
    std::map<qint64, qint64> parentOf;
    std::map<qint64, QByteArray> nameOf;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        // A process can exit between the directory listing and this open; it is then left out.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // The process name stands in parentheses and may itself hold spaces or parentheses, so the
        // fields after it are counted from the last ")". In "4242 (QtWebEngineProc) S 4200 ..."
        // the text from close + 2 is "S 4200 ...", whose second word is the parent, 4200.
        const qsizetype open = text.indexOf('('), close = text.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        nameOf[pid] = text.mid(open + 1, close - open - 1);
        parentOf[pid] = text.mid(close + 2).split(' ').value(1).toLongLong();
    }
    const qint64 self = QCoreApplication::applicationPid();
    EngineMemory out;
    for (const auto &[pid, name] : nameOf) {
        // The kernel keeps only 15 characters of a process name, so "QtWebEngineProcess" appears
        // here as "QtWebEngineProc". Comparing with the full name would match nothing.
        if (!name.startsWith("QtWebEngineProc"))
            continue;
        bool descends = false;
        // Climbs from parent to parent, since an engine process may be the child of another engine
        // process rather than of the client. The climb ends at this process, at pid 1, or at a
        // parent missing from the map, which counts as 0.
        for (qint64 p = parentOf[pid]; p > 1 && !descends; p = parentOf.count(p) ? parentOf[p] : 0)
            descends = p == self;
        if (!descends)
            continue;
        ++out.processes;
        // procKb() gives -1 for a process that has gone in the meantime; the lower bound of 0
        // keeps that from reducing the sum.
        out.rssKb += std::max(0L, procKb(QStringLiteral("/proc/%1/status").arg(pid), "VmRSS"));
        out.pssKb += std::max(0L, procKb(QStringLiteral("/proc/%1/smaps_rollup").arg(pid), "Pss"));
    }
    return out;
}

long selfRssKb()
{
    return procKb(QStringLiteral("/proc/self/status"), "VmRSS");
}

// The stage must be a single word, because main() splits the line at spaces and takes the first
// part as the stage name.
void report(const char *stage)
{
    std::printf("%s client_rss_kb=%ld\n", stage, selfRssKb());
    std::fflush(stdout);
}

// One walk through the client, with the state its steps hand on. The private steps return false
// after printing the reason, and run() stops at the first such result. nav(), back(), backToHome()
// and selectTab() use home() without a null check, so they may be called only once the login has
// brought up the home screen.
class Tour {
public:
    bool run();
    void stopService() { service.reset(); }

private:
    // Returns false so that a step can write "return fail(...)". The message goes to stderr, which
    // the parent passes through, and stays out of the figures on stdout.
    bool fail(const char *what)
    {
        std::fprintf(stderr, "tour stopped: %s\n", what);
        return false;
    }
    ZVHomeViewController *home() const { return app->find<ZVHomeViewController>(); }
    Platform::NavigationController *nav() const { return home()->navigationController(); }
    // Clicks, lets the transition and the requests finish, then looks for a T on screen. The
    // result is null when the click led elsewhere, and the caller decides whether that ends the
    // tour. A page that did open stays open, so the caller also has to leave it.
    template <class T> T *pushedAfter(QAbstractButton *button, double seconds = 0.5)
    {
        app->click(button);
        app->settle(seconds);
        app->waitForIdle();
        T *shown = app->screen<T>();
        if (shown)
            app->snapshot(QString::fromLatin1(shown->metaObject()->className()));
        return shown;
    }
    void back()
    {
        nav()->popViewControllerAnimated(true);
        app->settle(0.5);
    }
    void backToHome()
    {
        nav()->popToRootViewControllerAnimated(true);
        app->settle(0.6);
    }
    // Closes panels with their "确定" (never "重试"), else their first button.
    void closePanels()
    {
        // Closing one panel may reveal another, so up to three are handled; the limit keeps a
        // panel that will not close from holding the tour forever.
        for (int i = 0; i < 3 && app->panel(); ++i)
            if (!app->tapPanelButton(QStringLiteral("确定")))
                if (auto *b = app->panel()->findChild<QPushButton *>())
                    app->tapPanelButton(b->text());
    }
    // Does nothing when no sheet is open. Callers notice that by checking for the screen the
    // button should have led to.
    void tapSheetButton(int index)
    {
        app->settle(0.5);
        if (auto *sheet = app->window()->findChild<Platform::ActionSheet *>()) {
            app->click(sheet->buttonAtIndex(index));
            app->settle(0.8);
        }
    }
    bool selectTab(int tab)
    {
        home()->selectTab(tab);
        app->settle(0.4);
        return app->waitForIdle();
    }

    bool prepareService();
    bool welcomeAndAccountScreens();
    bool peopleTab();
    bool appointmentsTab();
    bool mineTab();
    bool moreTab();

    std::unique_ptr<ZVServiceFixture> service;
    std::unique_ptr<ZVAppDriver> app;
    ZVServiceFixture::Account me;
    ZVServiceFixture::Account bob;
    // Registered with the service in prepareService() and typed into the login page later, so both
    // must use this one value.
    const QString number = QStringLiteral("13800001111");
};

bool Tour::prepareService()
{
    // Appointments are offered for the next days in Shanghai: start the day after tomorrow at
    // 10:00 there, on both clocks.
    const QTimeZone shanghai(QByteArrayLiteral("Asia/Shanghai"));
    // The day is counted on Shanghai's calendar, whatever the zone of this machine. At 20:00 UTC
    // on a Monday it is already Tuesday there, so the start is Thursday 10:00 in Shanghai, which
    // is Thursday 02:00 UTC.
    const QDateTime start
        = QDateTime(QDateTime::currentDateTimeUtc().toTimeZone(shanghai).date().addDays(2), QTime(10, 0), shanghai)
              .toUTC();
    Platform::Clock::instance().setNow(start);
    service = std::make_unique<ZVServiceFixture>(true,
        QStringList { QStringLiteral("--demo"),
            QStringLiteral("%1,%2").arg(kHere.latitude(), 0, 'f', 4).arg(kHere.longitude(), 0, 'f', 4) });
    if (!service->isRunning())
        return fail("the service did not start");
    // The service gets a distance in seconds rather than a time. In the Monday example it is 54
    // hours, or 194,400 seconds. Without this shift the client and the service would disagree
    // about which days can be booked.
    if (!service->shiftClock(QDateTime::currentDateTimeUtc().secsTo(start)))
        return fail("the service clock did not move");
    // No password is given here, yet the login step types "secret123" for this account, so the
    // tour depends on that being the fixture's default.
    me = service->registerUser(number);
    bob = service->registerUser(QStringLiteral("13800002222"), QStringLiteral("secret123"), QStringLiteral("0"));
    if (!me.isValid() || !bob.isValid())
        return fail("accounts");
    service->setPrice(me.uid, QStringLiteral("10"));
    service->setPrice(bob.uid, QStringLiteral("10"));
    service->post(QStringLiteral("Api/user_update"),
        { { QStringLiteral("uid"), me.uid }, { QStringLiteral("nickname"), QStringLiteral("小林") },
            { QStringLiteral("age"), QStringLiteral("28") } },
        me.token);
    // Heights of 480, 481 and 482 make the three pictures differ. mineTab() waits for exactly
    // three album items, so the two counts must change together.
    for (int i = 0; i < 3; ++i)
        service->upload(QStringLiteral("Api/photo_upload"), { { QStringLiteral("uid"), me.uid } },
            ZVServiceFixture::sampleJpeg(640, 480 + i), me.token);
    // Bob asks the user for a date the user has accepted: a detail with its chat.
    const QString day = ZVMakeAppointmentsViewController::dateItemsFor(start, QString()).value(0);
    // The day comes from the client's own list of offered days, computed from the shifted start,
    // so the request names a day the client would offer too.
    const QString eid = service->askAppointment(bob, me, day);
    if (eid.isEmpty())
        return fail("the appointment was not asked");
    // Each post carries the token of the account acting in it: the user accepts here, and bob
    // writes the chat message below.
    service->post(QStringLiteral("api/dating_agree"),
        { { QStringLiteral("eid"), eid }, { QStringLiteral("uid"), me.uid }, { QStringLiteral("uid_recv"), bob.uid } },
        me.token);
    service->post(QStringLiteral("Api/chat"),
        { { QStringLiteral("eid"), eid }, { QStringLiteral("uid"), bob.uid }, { QStringLiteral("uid_recv"), me.uid },
            { QStringLiteral("content"), QStringLiteral("你好，晚上见") } },
        bob.token);
    return true;
}

bool Tour::welcomeAndAccountScreens()
{
    // The driver needs the service's base addresses, so it can be created only after
    // prepareService() has started the service.
    app = std::make_unique<ZVAppDriver>(service->apiBase(), service->webBase(), QStringLiteral("tour"));
    app->launch();
    auto *welcome = app->screen<ZVWelcomeViewController>();
    if (!welcome)
        return fail("no welcome pages");
    // All three welcome pages.
    app->settle(0.35);
    for (int i = 0; i < 3; ++i)
        app->settle(3.0);
    app->snapshot(QStringLiteral("welcome"));
    // Printed before this tour opens its first web page, so it serves as the figure to compare the
    // agreement page with.
    report("welcome");

    // Registration's first step and the user agreement, with the real engine.
    auto *step1 = app->find<ZVRegistEntrePhoneViewController>();
    app->click(welcome->ui.registButton);
    app->settle(0.4);
    step1 = app->screen<ZVRegistEntrePhoneViewController>();
    if (!step1)
        return fail("no registration");
    app->click(step1->ui.agreementButton);
    app->settle(0.4);
    auto *note = app->screen<ZVUserNoteViewController>();
    if (!note)
        return fail("no user agreement");
    // run() has switched the placeholder off. If the page still came up without the engine, the
    // engine figures would describe nothing, so the tour stops.
    if (!note->mainWebView()->usesEngine())
        return fail("the agreement page does not use the web engine");
    app->waitFor([note] { return !note->mainWebView()->isLoading(); }, 60000);
    // A condition that never holds turns waitFor() into a plain wait for its whole timeout, here
    // one second after loading. The same form is used for the other fixed waits.
    app->waitFor([] { return false; }, 1000);
    app->snapshot(QStringLiteral("agreement"));
    // Taken while the agreement page is still open, so the engine processes serving it are
    // counted.
    const EngineMemory engine = engineMemory();
    std::printf("agreement client_rss_kb=%ld engine_processes=%d engine_rss_kb=%ld engine_pss_kb=%ld\n", selfRssKb(),
        engine.processes, engine.rssKb, engine.pssKb);
    app->click(note->ui.backButton);
    app->settle(0.4);
    app->click(step1->ui.backButton);
    app->settle(0.6);

    // Login, with a refusal first.
    app->click(app->screen<ZVWelcomeViewController>()->ui.loginButton);
    app->settle(0.4);
    auto *login = app->screen<ZVLoginEntreIdentityViewController>();
    if (!login)
        return fail("no login");
    app->snapshot(QStringLiteral("login"));
    app->type(login->ui.phoneTextField, number);
    app->type(login->ui.pwTextField, QStringLiteral("wrong-password"));
    app->click(login->ui.loginButton);
    app->waitForIdle();
    // The refused login may leave a panel over the page; it has to go before the password can be
    // typed again.
    closePanels();
    app->type(login->ui.pwTextField, QStringLiteral("secret123"));
    app->click(login->ui.loginButton);
    if (!app->waitFor([] { return ZVSettings::isLoggedIn(); }))
        return fail("the login did not go through");
    app->settle(0.8);
    // When the home screen exists the right side is not evaluated; otherwise fail() prints the
    // reason and supplies the false.
    return home() != nullptr || fail("no home after login");
}

bool Tour::peopleTab()
{
    if (!app->waitFor([this] { return app->find<ZVPersonListViewController>() != nullptr; }))
        return fail("no people list");
    app->settle(0.4);
    app->waitForIdle();
    auto *list = app->find<ZVPersonListViewController>();
    // Going to the end and back makes the table show rows beyond the first screenful, so their
    // cost is part of the figure. The return to the top also brings row 0 back for the tap below.
    ZVTest::scrollToBottom(list->tableView());
    app->settle(0.3);
    app->waitForIdle();
    list->tableView()->setContentOffset(QPointF(0, 0));
    app->settle(0.3);
    app->waitFor([] { return false; }, 500);
    app->snapshot(QStringLiteral("people"));
    if (!ZVTest::tapRow(list->tableView(), Platform::IndexPath(0, 0)))
        return fail("no person row");
    app->settle(0.5);
    auto *details = app->screen<ZVPersonInfoViewController>();
    if (!details)
        return fail("no person details");
    app->waitForIdle();
    app->snapshot(QStringLiteral("details"));
    // The profile, the picture viewer and the appointment form are optional here: if one does not
    // open, the tour goes on without it. Each back() pairs with one opened page, so the details
    // page is on top again when its next button is clicked.
    if (auto *profile = pushedAfter<ZVMyProfileViewController>(details->ui.profileButton)) {
        // The person's album strip and one picture at full size.
        app->waitFor([profile] { return !profile->photoButtons().isEmpty(); }, 3000);
        app->waitFor([] { return false; }, 300);
        if (!profile->photoButtons().isEmpty())
            if (pushedAfter<ZVOriginalPicViewerViewController>(profile->photoButtons().first()))
                back();
        back();
    }
    if (pushedAfter<ZVMakeAppointmentsViewController>(details->ui.makeAppointmentsButton))
        back();
    backToHome();
    return true;
}

bool Tour::appointmentsTab()
{
    selectTab(ZVHomeNavigation::AppointmentsTab);
    auto *list = app->screen<ZVAppointmentsListViewController>();
    if (!list)
        return fail("no appointments list");
    // The user is the one who was asked in prepareService(), so that appointment is expected in
    // this list, and a missing first row ends the tour.
    app->click(list->ui.datingMeButton);
    app->waitForIdle();
    if (!ZVTest::tapRow(list->tableView(), Platform::IndexPath(0, 0)))
        return fail("no appointment row");
    app->settle(0.5);
    auto *detail = app->screen<ZVAppointmentsDetailViewController>();
    if (!detail)
        return fail("no appointment detail");
    app->waitForIdle();
    app->snapshot(QStringLiteral("appointment"));
    if (!pushedAfter<ZVTalkViewController>(detail->ui.talkButton))
        return fail("no chat");
    backToHome();
    return true;
}

bool Tour::mineTab()
{
    selectTab(ZVHomeNavigation::MyHomeTab);
    auto *mine = app->screen<ZVMyHomePageViewController>();
    if (!mine)
        return fail("no own page");
    // The result is not checked: if the nickname never arrives, the tour goes on after the
    // timeout. The waits for the album and the editor's text field below work the same way.
    app->waitFor([mine] { return !mine->ui.userNicknameLabel->text().isEmpty(); });
    app->waitForIdle();
    auto *profile = pushedAfter<ZVMyProfileViewController>(mine->ui.editProfileButton);
    if (!profile)
        return fail("no own profile");
    app->waitFor([profile] { return profile->photoListItems().size() == 3; });
    if (pushedAfter<ZVOriginalPicViewerViewController>(profile->ui.userIconButton))
        back();
    if (auto *editor = pushedAfter<ZVEditMyProfileViewController>(profile->ui.editButton)) {
        app->waitFor([editor] { return !editor->ui.userNicknameTextField->text().isEmpty(); });
        app->waitFor([] { return false; }, 300);
        back();
    } else {
        return fail("no profile editing");
    }
    backToHome();
    // The casts give the braced list a single element type. These three pages are opened only for
    // their memory; what appears is not checked. The pointer "mine" is used again after each
    // return, so the own page has to stay alive beneath them.
    for (QAbstractButton *entry : { static_cast<QAbstractButton *>(mine->ui.myInfoButton),
             static_cast<QAbstractButton *>(mine->ui.myFollowButton),
             static_cast<QAbstractButton *>(mine->ui.myMsgButton) }) {
        app->click(entry);
        app->settle(0.5);
        app->waitForIdle();
        backToHome();
    }
    // isVisibleTo() asks whether the button would show whenever the page's view does, so a parent
    // hidden further up does not affect the answer.
    if (!mine->ui.myWalletButton->isVisibleTo(mine->view()))
        return fail("no wallet entry");
    auto *wallet = pushedAfter<ZVMyWalletViewController>(mine->ui.myWalletButton);
    if (!wallet)
        return fail("no wallet");
    app->click(wallet->ui.rechargeButton);
    tapSheetButton(0);
    app->waitForIdle();
    if (!app->screen<ZVRechargeOnlineViewController>())
        return fail("no online top-up");
    app->snapshot(QStringLiteral("topup"));
    backToHome();
    return true;
}

bool Tour::moreTab()
{
    selectTab(ZVHomeNavigation::MoreTab);
    auto *more = app->screen<ZVMoreViewController>();
    if (!more)
        return fail("no more menu");
    if (!pushedAfter<ZVNoticeSettingViewController>(more->ui.noticeSettingButton))
        return fail("no notification settings");
    backToHome();
    if (!pushedAfter<ZVFeedbackViewController>(more->ui.feedbackButton))
        return fail("no feedback");
    backToHome();
    app->click(more->ui.checkUpdateButton);
    app->waitForIdle();
    app->settle(0.4);
    // Whether the version check opened a panel or not, this returns with the way clear for the
    // next click.
    closePanels();
    if (!pushedAfter<ZVAboutViewController>(more->ui.aboutButton))
        return fail("no about");
    backToHome();
    app->click(more->ui.shareButton);
    tapSheetButton(0);
    app->settle(0.8);
    if (!app->find<ZVShareEditorViewController>())
        return fail("no share editor");
    app->snapshot(QStringLiteral("share"));
    backToHome();
    return true;
}

bool Tour::run()
{
    ZVTest::useFreshEnvironment();
    Platform::WebView::setUsesPlaceholder(false);
    Platform::ScriptedLocationManager::install(Platform::ScriptedLocationManager::answering(kHere, 0.2));
    Platform::WXApi::setApp(std::make_shared<Platform::ScriptedWeChatApp>());
    if (!prepareService() || !welcomeAndAccountScreens())
        return false;
    report("login");
    if (!peopleTab())
        return false;
    report("people");
    if (!appointmentsTab())
        return false;
    report("appointments");
    if (!mineTab())
        return false;
    report("mine");
    if (!moreTab())
        return false;
    // Ending on the people tab with a second to settle gives the last figure the same screen in
    // every run.
    selectTab(ZVHomeNavigation::PeopleTab);
    app->settle(1.0);
    const EngineMemory engine = engineMemory();
    if (qEnvironmentVariableIsSet("ZV_TOUR_SMAPS")) {
        // Opening for writing truncates the file, and child processes inherit the variable, so
        // after several runs it holds the mappings of the last one. A failed open only skips the
        // copy.
        QFile in(QStringLiteral("/proc/self/smaps")), out(qEnvironmentVariable("ZV_TOUR_SMAPS"));
        if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly))
            out.write(in.readAll());
    }
    std::printf("tour client_rss_kb=%ld engine_processes=%d engine_rss_kb=%ld engine_pss_kb=%ld\n", selfRssKb(),
        engine.processes, engine.rssKb, engine.pssKb);
    std::fflush(stdout);
    return true;
}

// The platform variable and the web view preparation must come before QApplication is constructed,
// because both affect how it starts. The order at the end matters too: _Exit() runs no
// destructors, so the service is stopped by hand, and then the scratch folder is removed.
int tourOnce(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Platform::WebView::prepareApplication();
    QApplication application(argc, argv);
    Tour tour;
    const bool ok = tour.run();
    tour.stopService();
    QDir(ZVTest::scratchDir()).removeRecursively();
    // The process ends here: the engine and the widgets are left to the exit.
    std::fflush(stdout);
    // _Exit() does not flush stdio buffers either, so without the flush just before it, buffered
    // figures would be lost.
    std::_Exit(ok ? 0 : 1);
}

// Takes the vector by value, so sorting leaves the caller's order alone. The median is the element
// at size / 2: the third of 5 values, and for 4 values the upper of the middle two. Dividing by
// 1024 turns kB into MB.
void summarize(const char *name, std::vector<double> v)
{
    if (v.empty())
        return;
    std::sort(v.begin(), v.end());
    std::printf("%-28s median %8.1f MB   min %8.1f   max %8.1f   (%zu runs)\n", name, v[v.size() / 2] / 1024.0,
        v.front() / 1024.0, v.back() / 1024.0, v.size());
}

} // namespace

int main(int argc, char **argv)
{
    int runs = 5;
    for (int i = 1; i < argc; ++i) {
        // Handled before the QCoreApplication below is created, because tourOnce() creates its own
        // QApplication and a process may have only one application object.
        if (std::strcmp(argv[i], "--tour") == 0)
            return tourOnce(argc, argv);
        // "--runs 0" or a word that is not a number becomes one run; "--runs" as the last argument
        // is ignored.
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
    }
    QCoreApplication application(argc, argv);
    std::map<QString, std::vector<double>> figures;
    for (int run = 0; run < runs; ++run) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--tour") });
        // A run has five minutes. A timeout, a child that could not start or a nonzero exit code
        // ends the whole benchmark with no summary, so medians never rest on fewer runs than
        // requested.
        if (!child.waitForFinished(300000) || child.exitCode() != 0) {
            std::fprintf(stderr, "run %d failed\n", run + 1);
            child.kill();
            child.waitForFinished();
            return 1;
        }
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        std::printf("run %d:\n%s", run + 1, qPrintable(out));
        for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList parts = line.split(QLatin1Char(' '));
            for (const QString &part : parts.mid(1)) {
                const QString key = part.section(QLatin1Char('='), 0, 0);
                // "agreement client_rss_kb=250000 engine_processes=3" adds 250000 under "agreement
                // client_rss_kb". The process count lacks the "_kb" ending and is left out, since
                // summarize() prints its values as MB.
                if (key.endsWith(QLatin1String("_kb")))
                    figures[parts.first() + QLatin1Char(' ') + key].push_back(
                        part.section(QLatin1Char('='), 1).toDouble());
            }
        }
    }
    // The map is ordered by key, so stages are listed alphabetically and not in the order of the
    // tour.
    for (const auto &[name, values] : figures)
        summarize(qPrintable(name), values);
    return 0;
}
