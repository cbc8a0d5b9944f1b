#pragma once

#include "ZVBaseViewController.h"
#include "ui_ZVMoreViewController.h"

class ZVHomeViewController;

// The fourth home tab: notification settings, feedback, the update check, sharing, about and
// logout. Its panels are shown over the home screen so that they cover the tab bar too.
class ZVMoreViewController : public ZVBaseViewController {
    Q_OBJECT
    ZV_SCREEN(ZVMoreViewController)
public:
    static constexpr int kLogoutTag = 110;

    explicit ZVMoreViewController(ZVHomeViewController *homeViewControllerDelegate, QObject *parent = nullptr);

    ZVHomeViewController *homeViewControllerDelegate() const { return m_homeViewControllerDelegate; }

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

    QPointer<ZVHomeViewController> m_homeViewControllerDelegate;
};
