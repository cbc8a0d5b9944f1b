#pragma once

#include "WeakRef.h"
#include "ZVBaseViewController.h"
#include "ZVHomeNavigation.h"
#include "ui_ZVMoreViewController.h"

// The fourth home tab: notification settings, feedback, the update check, sharing, about and
// logout. Its panels are shown over the home screen so that they cover the tab bar too.
class ZVMoreViewController : public ZVScreen<Ui::ZVMoreViewController> {
    Q_OBJECT
public:
    static constexpr int kLogoutTag = 110;

    explicit ZVMoreViewController(ZVHomeNavigation *homeViewControllerDelegate, QObject *parent = nullptr);

    ZVHomeNavigation *homeViewControllerDelegate() const { return m_homeViewControllerDelegate.get(); }

    void warningViewDidSelectedButtonAtIndex(ZVWarningView *warningView, unsigned index) override;

public Q_SLOTS:
    void doGoNoticeSetting();
    void doGoFeedback();
    void doCheckUpdate();
    void doShare();
    void doGoAbout();
    void doLogout();

private:
    // Where panels go: the home screen's view, else this screen's own.
    QWidget *panelHost();

    Platform::WeakRef<ZVHomeNavigation> m_homeViewControllerDelegate;
};
