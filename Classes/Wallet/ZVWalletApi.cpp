/*
 * Builds the wallet's one service call, paired with the function that reads its reply, and the
 * addresses and form body for its web pages. The values given by callers are encoded before they
 * are joined, so an & or = inside one cannot start another field.
 */
#include "ZVWalletApi.h"

#include "ZVConfig.h"
#include "ZVEndpoints.h"
#include "ZVReply.h"

namespace {
QByteArray encoded(const QString &value)
{
    // A plus sign becomes %2B, which keeps a form decoder from reading it as a space.
    return QUrl::toPercentEncoding(value);
}
} // namespace

ZVTypedCall<int> ZVWalletApi::coinsByUid(const QString &uid)
{
    return { ZVApiCall(ZVEndpoints::coins_by_uid).param(QStringLiteral("uid"), uid), &ZVWalletApi::coinsFromReply };
}

int ZVWalletApi::coinsFromReply(const ZVReply &reply)
{
    return reply.dataDic().getValidIntValueFromDic("coins", 0);
}

QUrl ZVWalletApi::payPageUrl(const QString &uid, int coins, const QString &username)
{
    const QByteArray query = "uid=" + encoded(uid) + "&coins=" + QByteArray::number(coins)
        + "&username=" + encoded(username) + "&type=" + encoded(kPayType);
    QUrl url(ZVConfig::apiUrl(ZVEndpoints::pay));
    // The query is already encoded, so StrictMode takes it as it stands instead of trying to
    // correct it.
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

QUrl ZVWalletApi::exchangePageUrl()
{
    return QUrl(ZVConfig::webUrl(QStringLiteral("duihuan/index.php?m=zelvo&act=exchage_list")));
}

QByteArray ZVWalletApi::exchangePageBody(const QString &uid, const QString &token)
{
    return "uid=" + encoded(uid) + "&token=" + encoded(token);
}
