/*
 * Binds this screen's field, button and label to the code step inherited from
 * ZVEntreCodeViewController, and supplies the password screen, given number and code, as the next
 * step.
 */
#include "ZVRegistEntreCodeViewController.h"

#include "ZVRegistEntrePWViewController.h"

void ZVRegistEntreCodeViewController::viewDidLoad()
{
    ZVEntreCodeViewController::viewDidLoad();
    ui.infoLabel->setText(QStringLiteral("  验证码短信已发送到:%1").arg(phone()));
    setUpCodeStep(ui.codeTextField, ui.resendButton, ui.countingLabel);
}

Platform::ViewController *ZVRegistEntreCodeViewController::nextStepWithCode(const QString &code) const
{
    return new ZVRegistEntrePWViewController(phone(), code);
}
