#pragma once

#include "ZVNavigator.h"

// The navigation between subsystems: makes each subsystem's screens for the others and hands
// the root screen's phases to the application delegate.
class ZVAppNavigator : public ZVNavigator {
public:
    // Makes the one navigator the shared one (launch, and the tests and gallery that show
    // screens without launching).
    static void install();

    Platform::ViewController *profileScreen(const ZVPerson &person, bool fromPersonInfo) override;
    Platform::ViewController *personInfoScreen(const ZVPerson &person) override;
    Platform::ViewController *makeAppointmentScreen(const ZVPerson &person) override;
    Platform::ViewController *focusListScreen() override;
    Platform::ViewController *walletScreen() override;
    Platform::ViewController *userAgreementScreen() override;
    Platform::ViewController *noticeSettingScreen() override;
    Platform::ViewController *shareEditorScreen(const QString &text, ShareTarget target) override;

    void showLogin() override;
    void showRegistration() override;
    void signedIn(QObject *sender) override;
    void signedOut() override;
    QMetaObject::Connection whenUrlOpens(QObject *context, std::function<void(const QUrl &)> handler) override;
};
