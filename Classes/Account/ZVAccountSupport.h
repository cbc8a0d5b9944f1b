#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class QAbstractButton;
class QWidget;
class ZVBaseViewController;
class ZVReply;

namespace Platform {
class ScrollView;
}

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

    // The body facts' picker choices, as registration and profile editing offer them, and the
    // row each picker opens on (20岁, 160cm, 50kg).
    static QStringList ageChoices(); // "0岁" to "99岁"
    static QStringList heightChoices(); // "120cm" to "239cm"
    static QStringList weightChoices(); // "30kg" to "99kg"
    static constexpr quint32 kAgeChoiceShown = 20;
    static constexpr quint32 kHeightChoiceShown = 40;
    static constexpr quint32 kWeightChoiceShown = 20;

    // A choice button once chosen: its title, in grey.
    static void showChosen(QAbstractButton *button, const QString &title);

    // Makes the scroll view place (and scroll) the widgets its layout put into it, and sizes
    // its content to hold them, or to `contentHeight` when that is larger.
    static void adoptContent(Platform::ScrollView *scrollView, int contentHeight = 0);

    // The device's push token as login sends it: the bytes under pToken, else those under
    // TTpToken, else the empty text.
    static QVariant loginPushToken();
    // As registration sends it: the bytes under pToken, else the empty text.
    static QVariant registrationPushToken();
};
