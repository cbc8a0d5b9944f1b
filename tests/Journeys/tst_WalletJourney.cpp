// The wallet as a user goes through it: the balance each time it shows, the online top-up
// with its price line, checks and confirmation, the payment page and back to the wallet with
// the coins credited, the exchange page opened with the login in a POST body, and the
// in-app purchase with each answer of the store.
#include "DialogPaymentStore.h"
#include "ImageView.h"
#include "NavigationController.h"
#include "PaymentQueue.h"
#include "ScriptedPaymentStore.h"
#include "ServiceFixture.h"
#include "SystemAlert.h"
#include "TTWebViewController.h"
#include "TestEnvironment.h"
#include "WebView.h"
#include "ZVActionSheet.h"
#include "ZVAliPayViewController.h"
#include "ZVAppDelegate.h"
#include "ZVAppDriver.h"
#include "ZVHomeViewController.h"
#include "ZVMyHomePageViewController.h"
#include "ZVMyWalletViewController.h"
#include "ZVRechargeAppStoreViewController.h"
#include "ZVRechargeOnlineViewController.h"
#include "ZVSettings.h"
#include "ZVSignedInJourney.h"
#include "ZVWalletApi.h"
#include "ZVWarningView.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QUrlQuery>

using ZVTest::ZVAppDriver;
using ZVTest::ZVSignedInJourney;

// Walks one signed-in app through the wallet and checks what its screens show against the balances
// the service itself holds. openWallet() leads to the wallet and chooseTopUp() from there to one
// of the two ways to buy; web pages are only recorded, and the test plays the user's part on them
// by sending the requests to the service directly. Balances are not reset between tests, so each
// test that expects a credit first reads the balance and then looks for the difference. The
// payment queue's store is shared by the whole process, and each App Store test sets the one it
// needs.
class tst_WalletJourney : public QObject {
    Q_OBJECT

private:
    // Holds the service and the app driver that the plain pointers below refer to; they end with
    // it in cleanupTestCase().
    std::unique_ptr<ZVSignedInJourney> journey;
    // The journey's service and client.
    ZVServiceFixture *service = nullptr;
    ZVAppDriver *app = nullptr;
    ZVServiceFixture::Account me;
    // Never signed in to the app. It receives a top-up paid for by `me`, which shows that the
    // coins go to the account typed in and not to the payer.
    ZVServiceFixture::Account friendAccount;
    const QString number = QStringLiteral("13855550001");
    const QString friendNumber = QStringLiteral("13855550002");

    int serviceCoins(const ZVServiceFixture::Account &account)
    {
        // Asks the service with the account's own token, past the app, so the result is
        // independent of what the wallet label shows. A reply of {"data":{"coins":40}} gives 40;
        // if "data" or "coins" is missing, the empty JSON values fall through to -1, which can't
        // be mistaken for an empty wallet's 0.
        return service
            ->post(QStringLiteral("Api/coins_by_uid"), { { QStringLiteral("uid"), account.uid } }, account.token)
            .value(QStringLiteral("data"))
            .toObject()
            .value(QStringLiteral("coins"))
            .toInt(-1);
    }

    // Through the my-home tab's wallet entry.
    ZVMyWalletViewController *openWallet()
    {
        auto *home = app->find<ZVHomeViewController>();
        if (!home)
            return nullptr;
        home->selectTab(ZVHomeNavigation::MyHomeTab);
        app->waitForIdle();
        app->settle(0.3);
        auto *mine = app->screen<ZVMyHomePageViewController>();
        // The tab can be in front before its wallet button is visible, so the button is waited
        // for; a click before that would not reach it.
        if (!mine || !app->waitFor([mine] { return mine->ui.myWalletButton->isVisible(); }))
            return nullptr;
        app->click(mine->ui.myWalletButton);
        app->settle(0.5);
        // Idle is awaited before the wallet is handed out, so that its balance has been loaded
        // when a test reads the label.
        app->waitForIdle();
        return app->screen<ZVMyWalletViewController>();
    }

    // "充值", then the way in the sheet: 0 online, 1 the App Store.
    template <class Screen> Screen *chooseTopUp(ZVMyWalletViewController *wallet, int way)
    {
        // A null wallet is passed on as a null screen. This lets tests nest the calls, as in
        // openTopUp(openWallet()), and check only the final result.
        if (!wallet)
            return nullptr;
        app->click(wallet->ui.rechargeButton);
        app->settle(0.6);
        auto *sheet = app->window()->findChild<ZVActionSheet *>();
        if (!sheet)
            return nullptr;
        app->click(sheet->buttonAtIndex(way));
        app->settle(0.8);
        // Gives null when a screen of another type came up, so the wrong choice in the sheet shows
        // as a failed check in the test.
        return app->screen<Screen>();
    }
    ZVRechargeOnlineViewController *openTopUp(ZVMyWalletViewController *wallet)
    {
        return chooseTopUp<ZVRechargeOnlineViewController>(wallet, 0);
    }
    ZVRechargeAppStoreViewController *openAppStore(ZVMyWalletViewController *wallet)
    {
        return chooseTopUp<ZVRechargeAppStoreViewController>(wallet, 1);
    }

    // Back to the home with nothing above it.
    void backHome()
    {
        auto *home = app->find<ZVHomeViewController>();
        if (Platform::NavigationController *nav = home ? home->navigationController() : nullptr)
            nav->popToRootViewControllerAnimated(true);
        // Limited to three rounds, since a panel without a "确定" button would otherwise keep the
        // loop going.
        for (int i = 0; i < 3 && app->panel(); ++i)
            app->tapPanelButton(QStringLiteral("确定"));
        app->settle(1.0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        ZVTest::useFreshEnvironment();
        // With the placeholder on, the web view records the address and body of each page it is
        // asked for. The payment and exchange tests read these records to see what the app would
        // have opened.
        Platform::WebView::setUsesPlaceholder(true);
        journey = std::make_unique<ZVSignedInJourney>(QStringLiteral("wallet"));
        service = journey->service();
        app = journey->app();
        QVERIFY(service->isRunning());
        QVERIFY(journey->signUp(number));
        // Copied only after signUp(), which is what fills in the journey's account; the uid and
        // token are used from here on for direct calls to the service.
        me = journey->me;
        friendAccount = journey->registerAccount(friendNumber);
        QVERIFY(me.isValid() && friendAccount.isValid());
        QVERIFY(journey->launchSignedIn(0.5));
        QVERIFY(app->screen<ZVHomeViewController>());
    }

    // Runs after each data row as well, so openWallet() always starts from the home. It leaves the
    // coins as they are.
    void cleanup() { backHome(); }

    void cleanupTestCase() { journey.reset(); }

    void balanceOnEachShowing()
    {
        auto *wallet = openWallet();
        QVERIFY(wallet);
        const int before = serviceCoins(me);
        // Rules out the -1 that serviceCoins() gives for an unusable reply, before the value is
        // used in sums.
        QVERIFY(before >= 0);
        QCOMPARE(wallet->ui.coinCountLabel->text(), QStringLiteral("%1个").arg(before));
        app->snapshot(QStringLiteral("wallet"));

        // Coins arrive while a screen covers the wallet; it shows them when it comes back.
        auto *topUp = openTopUp(wallet);
        QVERIFY(topUp);
        // Credited at the service, behind the app's back. The label can reach before + 40 only if
        // the wallet asks for its balance again when it returns to the front.
        QVERIFY(service->creditCoins(me.uid, 40));
        topUp->doBack();
        app->settle(0.6);
        QVERIFY(app->waitForIdle());
        QCOMPARE(app->screen<ZVMyWalletViewController>(), wallet);
        QCOMPARE(wallet->ui.coinCountLabel->text(), QStringLiteral("%1个").arg(before + 40));
    }

    void priceLine_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("line");
        // A coin costs 0.1 yuan and the price has one decimal: 25 coins give 2.5, 12 give 1.2.
        // Only leading digits count, so "12ab" is 12, while "abc" and an empty field are 0 coins
        // and 0.0 yuan.
        QTest::newRow("25") << "25" << QStringLiteral("您充值25个Zelvo币=2.5元");
        QTest::newRow("1") << "1" << QStringLiteral("您充值1个Zelvo币=0.1元");
        QTest::newRow("empty") << "" << QStringLiteral("您充值0个Zelvo币=0.0元");
        QTest::newRow("letters") << "abc" << QStringLiteral("您充值0个Zelvo币=0.0元");
        QTest::newRow("leading digits") << "12ab" << QStringLiteral("您充值12个Zelvo币=1.2元");
    }
    void priceLine()
    {
        QFETCH(QString, typed);
        QFETCH(QString, line);
        auto *topUp = openTopUp(openWallet());
        QVERIFY(topUp);
        QCOMPARE(topUp->ui.accountTextField->text(), number);
        // A "9" goes in first so that the empty row is a change of the field too: the line then
        // has to go from 9 coins back to 0. type() replaces what was there, or the first row would
        // read 925.
        app->type(topUp->ui.coinsTextField, QStringLiteral("9"));
        app->type(topUp->ui.coinsTextField, typed);
        QCOMPARE(topUp->ui.coinsLabel->text(), line);
    }

    void buyChecks_data()
    {
        QTest::addColumn<QString>("coins");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("tip");
        QTest::newRow("letters") << "abc" << number << QStringLiteral("请输入充值Zelvo币数量");
        // With both fields wrong the tip is about the coins, which fixes the order of the checks:
        // amount first, account second.
        QTest::newRow("no coins, no account") << ""
                                              << "" << QStringLiteral("请输入充值Zelvo币数量");
        QTest::newRow("no account") << "25"
                                    << "" << QStringLiteral("请输入充值的账号");
    }
    void buyChecks()
    {
        QFETCH(QString, coins);
        QFETCH(QString, account);
        QFETCH(QString, tip);
        auto *topUp = openTopUp(openWallet());
        QVERIFY(topUp);
        app->type(topUp->ui.coinsTextField, coins);
        // The field opens filled with the user's own number, so the empty row has to clear it to
        // reach the account check.
        app->type(topUp->ui.accountTextField, account);
        app->click(topUp->ui.buyButton);
        app->settle(0.4);
        QCOMPARE(app->panelText(), tip);
        QCOMPARE(app->panel()->type(), int(ZVWarningView::Tip));
        QVERIFY(app->tapPanelButton(QStringLiteral("确定")));
        QVERIFY(!app->screen<ZVAliPayViewController>());
    }

    void cancelInTheConfirmationStays()
    {
        auto *topUp = openTopUp(openWallet());
        QVERIFY(topUp);
        app->type(topUp->ui.coinsTextField, QStringLiteral("25"));
        app->click(topUp->ui.buyButton);
        app->settle(0.4);
        // The question names the account and the amount, here the prefilled own number and 25, so
        // a wrong entry can be noticed before anything is opened.
        QCOMPARE(app->panelText(), QStringLiteral("确定为%1账号充值25Zelvo币?").arg(number));
        QVERIFY(app->tapPanelButton(QStringLiteral("取消")));
        app->settle(0.6);
        QVERIFY(!app->panel());
        // The very same screen must be in front, not a new one, and find() below also rules out a
        // payment page hidden beneath it.
        QCOMPARE(app->screen<ZVRechargeOnlineViewController>(), topUp);
        QVERIFY(!app->find<ZVAliPayViewController>());
    }

    void paymentPageCreditsAndBackLandsOnTheWallet()
    {
        auto *wallet = openWallet();
        QVERIFY(wallet);
        const int before = serviceCoins(friendAccount);
        auto *topUp = openTopUp(wallet);
        QVERIFY(topUp);
        app->type(topUp->ui.coinsTextField, QStringLiteral("25"));
        app->type(topUp->ui.accountTextField, friendNumber);
        // Earlier pages are dropped just before the purchase, so the single address expected below
        // can only be this payment's.
        Platform::WebView::clearPlaceholderRequests();
        app->click(topUp->ui.buyButton);
        app->settle(0.4);
        QVERIFY(app->tapPanelButton(QStringLiteral("确定")));
        app->settle(0.8);
        auto *pay = app->screen<ZVAliPayViewController>();
        QVERIFY(pay);
        app->snapshot(QStringLiteral("pay-page"));

        const QList<QUrl> pages = Platform::WebView::placeholderRequests();
        QCOMPARE(pages.size(), 1);
        const QUrl page = pages.first();
        QCOMPARE(page.toString(QUrl::RemoveQuery), service->apiBase() + QStringLiteral("Api/pay"));
        const QUrlQuery query(page);
        // `uid` is the one who pays and `username` the one who gets the coins. They differ here,
        // so a mix-up of the two would show.
        QCOMPARE(query.queryItemValue(QStringLiteral("uid")), me.uid);
        QCOMPARE(query.queryItemValue(QStringLiteral("coins")), QStringLiteral("25"));
        QCOMPARE(query.queryItemValue(QStringLiteral("username")), friendNumber);
        QCOMPARE(query.queryItemValue(QStringLiteral("type")), QStringLiteral("zhifubao"));

        // What the user does on the page: confirm the order it shows.
        const auto shown
            = service->request("GET", QString::fromLatin1(page.toEncoded()).mid(service->apiBase().size()));
        // request() takes a path relative to the API base, like "Api/pay", so mid() cut the base
        // off the front of the address. The encoded form keeps the query as the web view would
        // send it.
        QCOMPARE(shown.httpStatus, 200);
        // The page carries the order as 32 lowercase hex digits in a form field. Without a match
        // captured(1) is an empty string, which the check after it catches.
        static const QRegularExpression orderField(QStringLiteral("name=\"order\" value=\"([0-9a-f]{32})\""));
        const QString order = orderField.match(QString::fromUtf8(shown.body)).captured(1);
        QVERIFY(!order.isEmpty());
        QCOMPARE(service
                     ->request("POST", QStringLiteral("Api/pay"), "order=" + order.toLatin1(),
                         "application/x-www-form-urlencoded")
                     .httpStatus,
            200);

        // Back goes past the top-up to the wallet.
        pay->doBack();
        app->settle(0.6);
        QVERIFY(app->waitForIdle());
        // Comparing with the pointer from the start shows that back returned to the existing
        // wallet and did not open a second one.
        QCOMPARE(app->screen<ZVMyWalletViewController>(), wallet);
        QVERIFY(!app->find<ZVRechargeOnlineViewController>());
        QCOMPARE(serviceCoins(friendAccount), before + 25);
    }

    void ownTopUpShowsTheCreditedBalance()
    {
        auto *wallet = openWallet();
        const int before = serviceCoins(me);
        auto *topUp = openTopUp(wallet);
        // The account field is left alone, so its prefilled number makes this a top-up of the
        // user's own balance.
        app->type(topUp->ui.coinsTextField, QStringLiteral("30"));
        Platform::WebView::clearPlaceholderRequests();
        app->click(topUp->ui.buyButton);
        app->settle(0.4);
        QVERIFY(app->tapPanelButton(QStringLiteral("确定")));
        app->settle(0.8);
        auto *pay = app->screen<ZVAliPayViewController>();
        QVERIFY(pay);
        // value(0) yields an empty address if nothing was recorded, where first() on an empty list
        // would be undefined.
        const QUrl page = Platform::WebView::placeholderRequests().value(0);
        const auto shown
            = service->request("GET", QString::fromLatin1(page.toEncoded()).mid(service->apiBase().size()));
        static const QRegularExpression orderField(QStringLiteral("name=\"order\" value=\"([0-9a-f]{32})\""));
        const QString order = orderField.match(QString::fromUtf8(shown.body)).captured(1);
        service->request(
            "POST", QStringLiteral("Api/pay"), "order=" + order.toLatin1(), "application/x-www-form-urlencoded");
        pay->doBack();
        app->settle(0.6);
        QVERIFY(app->waitForIdle());
        // The label is held against the earlier balance plus the 30 coins bought, so both the
        // credit and the reload on return have to work.
        QCOMPARE(wallet->ui.coinCountLabel->text(), QStringLiteral("%1个").arg(before + 30));
        app->snapshot(QStringLiteral("wallet-credited"));
    }

    void payPageAddressEncodesEachValue()
    {
        // Uses characters that would break a query if left raw: "&" would end the value, "=" and
        // "+" can be misread by form decoding, and "#" would cut off the rest of the address as a
        // fragment.
        const QUrl url = ZVWalletApi::payPageUrl(QStringLiteral("7 7"), 5, QStringLiteral("a&b=c+d#e 张"));
        const QByteArray encoded = url.toEncoded();
        // The closing "&" in the pattern makes sure that the value ends there and nothing trails
        // it.
        QVERIFY(encoded.contains("uid=7%207&"));
        QVERIFY(encoded.contains("&username=a%26b%3Dc%2Bd%23e%20%E5%BC%A0&"));
        // FullyDecoded is needed for the way back, since the default decoding of QUrlQuery may
        // leave some characters percent-encoded.
        QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("username"), QUrl::FullyDecoded),
            QStringLiteral("a&b=c+d#e 张"));
    }

    void exchangePageIsPostedWithTheLogin()
    {
        auto *wallet = openWallet();
        Platform::WebView::clearPlaceholderRequests();
        app->click(wallet->ui.withdrawalButton);
        app->settle(0.6);
        QVERIFY(app->screen<TTWebViewController>());
        const QList<QUrl> pages = Platform::WebView::placeholderRequests();
        QCOMPARE(pages.size(), 1);
        // No login in the address.
        QVERIFY(!pages.first().toString().contains(me.token));
        QVERIFY(!QUrlQuery(pages.first()).hasQueryItem(QStringLiteral("token")));
        // The login has to travel in this body: the checks above keep it out of the address, and
        // those below find the uid and token here.
        const QByteArray body = Platform::WebView::placeholderRequestBodies().value(0);
        const QUrlQuery form(QString::fromLatin1(body));
        QCOMPARE(form.queryItemValue(QStringLiteral("uid")), me.uid);
        QCOMPARE(form.queryItemValue(QStringLiteral("token")), me.token);
        // The same request is what the service's page accepts.
        const auto page
            = service->request("POST", QString::fromLatin1(pages.first().toEncoded()).mid(service->apiBase().size()),
                body, "application/x-www-form-urlencoded");
        // Sending the recorded address and body as they are shows that the service takes the app's
        // request, not merely that its fields look right.
        QCOMPARE(page.httpStatus, 200);
    }

    // The desktop's own store: "购买" in its dialog goes to the store stand-in, which records the
    // purchase and has the service credit it; the wallet shows the coins when it shows again.
    void anAppStorePurchaseReachesTheWallet()
    {
        // A null store selects the desktop's own one, whose dialog is used below. A scripted store
        // left from another test would answer without showing it.
        Platform::PaymentQueue::setStore(nullptr);
        struct Heard : Platform::PaymentTransactionObserver {
            QStringList purchased;
            void paymentQueueUpdatedTransactions(
                Platform::PaymentQueue *, const QList<Platform::PaymentTransaction> &transactions) override
            {
                for (const auto &t : transactions) {
                    // A transaction can be reported in more than one state, so only the purchased
                    // one is noted. Its identifier is needed later to replay the store's
                    // notification.
                    if (t.transactionState == Platform::PaymentTransaction::Purchased)
                        purchased << t.transactionIdentifier;
                }
            }
        } heard;
        // Registered before the purchase starts, so the update that reports it as purchased can't
        // be missed.
        Platform::PaymentQueue::defaultQueue()->addTransactionObserver(&heard);
        auto *wallet = openWallet();
        QVERIFY(wallet);
        const int before = serviceCoins(me);
        QCOMPARE(wallet->ui.coinCountLabel->text(), QStringLiteral("%1个").arg(before));
        auto *screen = openAppStore(wallet);
        QVERIFY(screen);
        app->click(screen->ui.buyButton);
        app->settle(0.5);
        Platform::SystemAlert *dialog = Platform::DialogPaymentStore::confirmation();
        QVERIFY(dialog);
        app->click(dialog->buttonAtIndex(1));
        // The progress panel closes with no message once the store has confirmed.
        QVERIFY(app->waitFor([&] { return heard.purchased.size() == 1; }));
        app->settle(0.5);
        QVERIFY(!app->panel());
        QCOMPARE(serviceCoins(me), before + 60);
        QVERIFY(Platform::PaymentQueue::defaultQueue()->transactions().isEmpty());

        screen->doBack();
        app->settle(0.6);
        QVERIFY(app->waitForIdle());
        QCOMPARE(app->screen<ZVMyWalletViewController>(), wallet);
        QCOMPARE(wallet->ui.coinCountLabel->text(), QStringLiteral("%1个").arg(before + 60));

        // The store's notification of that transaction, replayed, credits nothing more.
        const QJsonObject replay = service->post(
            QStringLiteral("Api/appstore_notify"), { { QStringLiteral("transaction_id"), heard.purchased.first() } });
        // The repeated notification is answered with status 1 and not as an error, so the balance
        // has to tell: a second credit would make it before + 120.
        QCOMPARE(replay.value(QStringLiteral("status")).toInt(-1), 1);
        QCOMPARE(serviceCoins(me), before + 60);
        Platform::PaymentQueue::defaultQueue()->removeTransactionObserver(&heard);
    }

    void storeAnswers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("message");
        // An empty message means that the progress panel just closes, as for a purchased or
        // restored product; the other answers leave a panel with their text.
        QTest::newRow("purchased") << "purchased" << QString();
        QTest::newRow("failed") << "failed" << QStringLiteral("购买失败");
        QTest::newRow("cancelled") << "cancelled" << QStringLiteral("您已取消购买");
        QTest::newRow("restored") << "restored" << QString();
        QTest::newRow("no product") << "none" << QStringLiteral("无法获取产品信息，购买失败");
    }
    void storeAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(QString, message);
        auto store = std::make_shared<Platform::ScriptedPaymentStore>();
        Platform::PaymentQueue::setStore(store);
        // A new store per row starts its counts at zero. The "none" row keeps this empty product
        // list, so the purchase stops at the product request.
        store->setProducts({});
        if (answer != QLatin1String("none"))
            store->setProducts(
                { { QStringLiteral("60ZLB"), QStringLiteral("60个Zelvo币"), QString(), QStringLiteral("¥6.00") } });
        // "none" matches no branch and scripts no answer, because that row never gets as far as a
        // purchase.
        if (answer == QLatin1String("purchased"))
            store->answerPurchased();
        else if (answer == QLatin1String("failed"))
            store->answerFailed();
        else if (answer == QLatin1String("cancelled"))
            store->answerCancelled();
        else if (answer == QLatin1String("restored"))
            store->answerRestored();

        auto *wallet = openWallet();
        auto *screen = openAppStore(wallet);
        QVERIFY(screen);
        app->click(screen->ui.buyButton);
        // Read right after the click with no settling in between, since the progress text gives
        // way to the store's answer once events run on.
        QCOMPARE(app->panelText().trimmed(), QStringLiteral("正在支付..."));
        app->settle(0.5);
        QCOMPARE(store->productRequests().value(0), QStringList { QStringLiteral("60ZLB") });
        if (message.isEmpty()) {
            QVERIFY(!app->panel());
        } else {
            QCOMPARE(app->panelText(), message);
            QVERIFY(app->tapPanelButton(QStringLiteral("确定")));
        }
        // Every transaction the screen heard of is finished.
        QVERIFY(Platform::PaymentQueue::defaultQueue()->transactions().isEmpty());
        // With "none" the screen must give up before it buys, hence 0; each of the other answers
        // belongs to exactly one purchase.
        QCOMPARE(store->purchaseCount(), answer == QLatin1String("none") ? 0 : 1);
    }
};

// Defines main(), so this file builds into a test program of its own and can't be linked together
// with another that has a QTEST_MAIN.
QTEST_MAIN(tst_WalletJourney)
#include "tst_WalletJourney.moc"
