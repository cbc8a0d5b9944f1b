#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariant>

class QAbstractButton;
class QWidget;
class ZVHTTPRequest;

namespace Platform {
class ScrollView;
}

// What the launch and account screens share: the validation tip, the reply object of a
// request, the service address of an endpoint and the push token the sign-in calls send.
class ZVAccountSupport {
public:
    ZVAccountSupport() = delete;

    // Length as the user sees it: characters, not UTF-16 units.
    static qsizetype characterCount(const QString &text) { return text.toUcs4().size(); }

    // The validation panel: tip kind, the single button "确定", no delegate.
    static void showTip(QWidget *view, const QString &text);

    // A choice button once chosen: its title, in grey.
    static void showChosen(QAbstractButton *button, const QString &title);

    // Makes the scroll view place (and scroll) the widgets its layout put into it, and sizes
    // its content to hold them, or to `contentHeight` when that is larger.
    static void adoptContent(Platform::ScrollView *scrollView, int contentHeight = 0);

    // The reply body of the request's last transfer as a JSON object (empty when it is not one).
    static QJsonObject replyObject(const ZVHTTPRequest *request);

    // A new request for an endpoint path under the API base.
    static ZVHTTPRequest *requestForEndpoint(QLatin1StringView path);

    // The device's push token as login sends it: the bytes under pToken, else those under
    // TTpToken, else the empty text.
    static QVariant loginPushToken();
    // As registration sends it: the bytes under pToken, else the empty text.
    static QVariant registrationPushToken();
};
