/*
 * Ties the shared code step to the recovery layout: loading the view hands over its widgets, which
 * also requests the first SMS, and Next leads to the new-password screen.
 */
#include "ZVFindPWEntreCodeViewController.h"

#include "ZVFindPWEntrePWViewController.h"

void ZVFindPWEntreCodeViewController::viewDidLoad()
{
    ZVEntreCodeViewController::viewDidLoad();
    setUpCodeStep(ui.codeTextField, ui.resendButton, ui.countingLabel);
}

Platform::ViewController *ZVFindPWEntreCodeViewController::nextStepWithCode(const QString &code) const
{
    return new ZVFindPWEntrePWViewController(phone(), code);
}
