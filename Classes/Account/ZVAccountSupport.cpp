/*
 * Shared steps of the account screens: checking input, turning a sign-in reply into a stored
 * login, choosing the push token and preparing choice buttons, lists and scroll content. The
 * sign-in path reads the reply, writes the settings and only then notifies the application
 * delegate, which looks at those settings. The class holds no state of its own; what lasts lives
 * in ZVSettings or in the widgets passed in.
 */
#include "ZVAccountSupport.h"

#include "ScrollView.h"
#include "ZVAppDelegate.h"
#include "ZVBaseViewController.h"
#include "ZVDictionary.h"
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
    // The uid alone decides whether the reply counts as a login.
    if (uid.isEmpty())
        return false;
    // Must come before the delegate is told: authenticationDidFinished clears its expired-session
    // mark only if the settings already show a login.
    ZVSettings::storeLogin(uid, data.getValidStringValueFromDic("usertoken"),
        username.isEmpty() ? data.getValidStringValueFromDic("username") : username);
    if (ZVAppDelegate *app = ZVAppDelegate::shared())
        app->authenticationDidFinished(sender);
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

void ZVAccountSupport::adoptContent(Platform::ScrollView *scrollView, int contentHeight)
{
    if (!scrollView)
        return;
    int bottom = contentHeight;
    // The list is a copy made before the loop, so addSubview may move widgets without upsetting
    // the iteration.
    for (QWidget *child : scrollView->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // Skips unnamed children and Qt's own parts, whose names start with "qt_", such as the
        // viewport.
        if (child->objectName().isEmpty() || child->objectName().startsWith(QLatin1String("qt_")))
            continue;
        scrollView->addSubview(child);
        // QRect::bottom() is the last row inside the rectangle, hence the + 1: y 100 with height
        // 40 gives 139, and the content must reach 140.
        bottom = std::max(bottom, child->geometry().bottom() + 1);
    }
    scrollView->setContentSize(QSizeF(scrollView->width(), bottom));
}

namespace {

QStringList numbered(int from, int to, const QString &format)
{
    QStringList items;
    // Both ends are included, so 30 to 99 makes 70 items. An item's row is its number minus
    // `from`: 50 sits in row 20, which the kShown constants in the header rely on.
    items.reserve(to - from + 1);
    for (int n = from; n <= to; ++n)
        items.append(format.arg(n));
    return items;
}

} // namespace

QStringList ZVAccountSupport::ageChoices()
{
    return numbered(0, 99, QStringLiteral("%1岁"));
}

QStringList ZVAccountSupport::heightChoices()
{
    return numbered(120, 239, QStringLiteral("%1cm"));
}

QStringList ZVAccountSupport::weightChoices()
{
    return numbered(30, 99, QStringLiteral("%1kg"));
}
