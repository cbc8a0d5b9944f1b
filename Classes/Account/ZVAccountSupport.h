#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariant>

class QAbstractButton;
class QWidget;
class ZVBaseViewController;
class ZVReply;

// What the launch and account screens share: the validation tip, the number check, storing a
// sign-in reply and the push token the sign-in calls send.
class ZVAccountSupport {
public:
    ZVAccountSupport() = delete;

    // Length as the user sees it: characters, not UTF-16 units.
    static qsizetype characterCount(const QString &text) { return text.toUcs4().size(); }

    // The validation panel: tip kind, the single button "确定", no delegate.
    static void showTip(QWidget *view, const QString &text);

    // The mobile number is judged by its length alone: more than 7 characters. Otherwise shows
    // "请输入正确的手机号" over the view and answers false.
    static bool checkPhone(QWidget *view, const QString &phone);
    // A login or sign-up reply: when its data carries a uid, stores the login in the fixed order
    // (the user name is `username`, or the reply's own when that is empty), tells the
    // application delegate that `sender` finished and answers true; otherwise stores nothing.
    static bool signInWithReply(ZVBaseViewController *sender, const ZVReply &reply, const QString &username = {});

    // A choice button once chosen: its title, in grey.
    static void showChosen(QAbstractButton *button, const QString &title);

    // The device's push token as login sends it: the bytes under pToken, else those under
    // TTpToken, else the empty text.
    static QVariant loginPushToken();
    // As registration sends it: the bytes under pToken, else the empty text.
    static QVariant registrationPushToken();
};
