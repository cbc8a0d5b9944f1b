#include "ZVAccountSupport.h"

#include "ZVBaseViewController.h"
#include "ZVDictionary.h"
#include "ZVNavigator.h"
#include "ZVReply.h"
#include "ZVSettings.h"
#include "ZVWarningView.h"

#include <QAbstractButton>
#include <QStyle>

void ZVAccountSupport::showTip(QWidget *view, const QString &text)
{
    ZVWarningView::showInView(view, ZVWarningView::Tip, text, { QStringLiteral("确定") });
}

bool ZVAccountSupport::checkPhone(QWidget *view, const QString &phone)
{
    // Seven characters fail and eight pass; spaces and letters count like digits.
    if (characterCount(phone) > 7)
        return true;
    showTip(view, QStringLiteral("请输入正确的手机号"));
    return false;
}

bool ZVAccountSupport::signInWithReply(ZVBaseViewController *sender, const ZVReply &reply, const QString &username)
{
    const ZVDictionary data = reply.dataDic();
    const QString uid = data.getValidStringValueFromDic("uid");
    if (uid.isEmpty())
        return false;
    ZVSettings::storeLogin(uid, data.getValidStringValueFromDic("usertoken"),
        username.isEmpty() ? data.getValidStringValueFromDic("username") : username);
    ZVNavigator::shared().signedIn(sender);
    return true;
}

QVariant ZVAccountSupport::loginPushToken()
{
    // pToken outranks TTpToken. A failed registration blanks only TTpToken, so a pToken from an
    // earlier success is still sent.
    if (ZVSettings::isData(ZVSettings::pToken) && !ZVSettings::dataForKey(ZVSettings::pToken).isEmpty())
        return ZVSettings::dataForKey(ZVSettings::pToken);
    if (ZVSettings::isData(ZVSettings::TTpToken) && !ZVSettings::dataForKey(ZVSettings::TTpToken).isEmpty())
        return ZVSettings::dataForKey(ZVSettings::TTpToken);
    return QString();
}

QVariant ZVAccountSupport::registrationPushToken()
{
    if (ZVSettings::isData(ZVSettings::pToken) && !ZVSettings::dataForKey(ZVSettings::pToken).isEmpty())
        return ZVSettings::dataForKey(ZVSettings::pToken);
    return QString();
}

void ZVAccountSupport::showChosen(QAbstractButton *button, const QString &title)
{
    button->setText(title);
    // The picker's text darkens once something is chosen; a changed style property needs a repolish.
    button->setProperty("chosen", true);
    button->style()->unpolish(button);
    button->style()->polish(button);
    button->update();
}
