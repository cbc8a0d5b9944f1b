#pragma once

#include "ZVTypedCall.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

class ZVReply;

// The wallet's service call and the addresses of its two web pages.
class ZVWalletApi {
public:
    ZVWalletApi() = delete;

    // Ten coins cost one yuan.
    static constexpr int kCoinsPerYuan = 10;
    static inline const QString kPayType = QStringLiteral("zhifubao");

    // Answers coinsFromReply.
    static ZVTypedCall<int> coinsByUid(const QString &uid);
    // "data"."coins"; 0 when missing.
    static int coinsFromReply(const ZVReply &reply);

    // The payment page for `coins` credited to `username`, each value percent-encoded.
    static QUrl payPageUrl(const QString &uid, int coins, const QString &username);

    // The exchange page is opened with a POST of the login: a token in the address would end
    // up in server logs and the page history.
    static QUrl exchangePageUrl();
    static QByteArray exchangePageBody(const QString &uid, const QString &token);
};
