/*
 * Sends a complaint about the other party of an appointment, or offers to dial customer service
 * after a confirmation. doSend requires a text, works out both ids from the shared record and the
 * stored user, and goes back once the success panel is answered. The record is only read.
 */
#include "ZVAppointmentsComplainUserViewController.h"

#include "UrlOpener.h"
#include "ZVAppointmentsApi.h"
#include "ZVConfig.h"
#include "ZVSettings.h"

// A null record is replaced by an empty one, so the methods can dereference m_appointments without
// a test.
ZVAppointmentsComplainUserViewController::ZVAppointmentsComplainUserViewController(
    std::shared_ptr<ZVAppointments> appointments, QObject *parent)
    : ZVScreen(parent)
    , m_appointments(appointments ? std::move(appointments) : std::make_shared<ZVAppointments>())
{
}

void ZVAppointmentsComplainUserViewController::viewDidLoad()
{
    ZVBaseViewController::viewDidLoad();
    // The nickname is text from outside, and a QLabel left to detect the format would render it as
    // rich text if it looked like markup.
    ui.userNameLabel->setTextFormat(Qt::PlainText);
    ui.userNameLabel->setText(m_appointments->person.nickname);
}

void ZVAppointmentsComplainUserViewController::doSend()
{
    ui.contentTextField->clearFocus();
    const QString text = ui.contentTextField->text();
    if (text.isEmpty()) {
        showTip(QStringLiteral("请填写投诉原因"));
        return;
    }
    const ZVAppointments &a = *m_appointments;
    const QString uid = ZVSettings::uid();
    // The complaint names the other party, whichever role the user has.
    const QString other = uid == a.uid_ask ? a.uid_recv : a.uid_ask;
    ZVSendOptions options;
    // Both buttons of the failure panel only close it.
    options.retry = [] {};
    send(
        ZVAppointmentsApi::complainUser(a.appointmentsId, uid, text, other),
        [this](const ZVReply &) {
            showWarning(ZVWarningView::Plain, QStringLiteral("成功投诉该用户"), { QStringLiteral("知道了") },
                [this](unsigned) { doBack(); });
        },
        std::move(options));
}

void ZVAppointmentsComplainUserViewController::doContact()
{
    ui.contentTextField->clearFocus();
    const QString phone = ZVConfig::customerServicePhone();
    showWarning(ZVWarningView::Plain, QStringLiteral("拨打Zelvo客服电话%1").arg(phone),
        { QStringLiteral("取消"), QStringLiteral("拨打") }, [this, phone](unsigned index) {
            // The index follows the order of the button list: 0 is "取消" and 1 is "拨打", so
            // reordering the buttons means changing this test.
            if (index != 1)
                return;
            // A desktop without a dialler: the number stays readable so the user can dial it.
            Platform::UrlOpener::openURL(Platform::UrlOpener::telURL(phone), this, [this, phone](bool opened) {
                if (!opened)
                    showWarning(ZVWarningView::Plain, QStringLiteral("请拨打Zelvo客服电话%1").arg(phone));
            });
        });
}
