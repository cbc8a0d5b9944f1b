/*
 * Turns the typed text into a number of coins, shows its price live, and opens the payment page
 * after the input checks and a confirmation. The coin field is read through coinCount each time,
 * so the price line, the checks and the payment page agree on what a given text means.
 */
#include "ZVRechargeOnlineViewController.h"

#include "NavigationController.h"
#include "ScrollView.h"
#include "ZVAliPayViewController.h"
#include "ZVScrollContent.h"
#include "ZVSettings.h"
#include "ZVWalletApi.h"

#include <limits>

void ZVRechargeOnlineViewController::viewDidLoad()
{
    ZVBaseViewController::viewDidLoad();
    ZVScrollContent::adopt(ui.mainScrollView);
    ui.accountTextField->setText(ZVSettings::username());
    // textChanged fires only on a change, so the line for an untouched field is written by hand,
    // as for 0 coins.
    ui.coinsLabel->setText(priceLine(0));
    connect(ui.coinsTextField, &QLineEdit::textChanged, this,
        [this](const QString &text) { ui.coinsLabel->setText(priceLine(coinCount(text))); });
}

int ZVRechargeOnlineViewController::coinCount(const QString &text)
{
    // Only the leading digits count; a sign or other text reads as nothing, and a number too
    // large for the field's integer stops at the largest one.
    qint64 n = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        // Limiting n at every digit keeps the next n * 10 + 9 far inside 64 bits, however long the
        // text is. "12a5" stops at the letter and gives 12.
        n = std::min<qint64>(n * 10 + (c.unicode() - '0'), std::numeric_limits<int>::max());
    }
    return int(n);
}

QString ZVRechargeOnlineViewController::priceLine(int coins)
{
    // The division is done in floating point because an integer one would drop the tenths: 25
    // coins cost 2.5 yuan, not 2.
    const float yuan = float(coins) / float(ZVWalletApi::kCoinsPerYuan);
    return QString::asprintf("您充值%d个Zelvo币=%.1f元", coins, double(yuan));
}

void ZVRechargeOnlineViewController::endEditing()
{
    ui.coinsTextField->clearFocus();
    ui.accountTextField->clearFocus();
}

void ZVRechargeOnlineViewController::textFieldShouldReturn()
{
    endEditing();
}

bool ZVRechargeOnlineViewController::checkInput(int coins, const QString &account)
{
    // Zero stands for an empty field, a leading sign or letter, and a typed 0 alike; coinCount
    // cannot return a negative number.
    if (coins == 0) {
        showTip(QStringLiteral("请输入充值Zelvo币数量"));
        return false;
    }
    if (account.isEmpty()) {
        showTip(QStringLiteral("请输入充值的账号"));
        return false;
    }
    return true;
}

void ZVRechargeOnlineViewController::doBuy()
{
    endEditing();
    const int coins = coinCount(ui.coinsTextField->text());
    const QString account = ui.accountTextField->text();
    if (!checkInput(coins, account))
        return;
    confirm(
        QStringLiteral("确定为%1账号充值%2Zelvo币?").arg(account).arg(coins),
        [this] {
            // The fields may have changed behind the panel: both checks again.
            const int n = coinCount(ui.coinsTextField->text());
            const QString to = ui.accountTextField->text();
            if (!checkInput(n, to))
                return;
            pushScreen<ZVAliPayViewController>(n, to);
        },
        ZVWarningView::Tip);
}
