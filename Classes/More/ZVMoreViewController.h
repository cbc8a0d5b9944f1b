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
    // The menu's scrollable height.
    static constexpr int kContentHeight = 336;
    // The share sheet's editor opens once the sheet has gone.
    static constexpr double kShareEditorDelay = 0.3;
    static inline const QString kDefaultShareText
        = QStringLiteral("我在使用Zelvo，快下载Zelvo和我约会吧！来吧，开始您的约会之旅！");
    // The share sheet's buttons in order give these share targets.
    static int shareTargetForButton(int buttonIndex);

    explicit ZVMoreViewController(ZVHomeNavigation *homeViewControllerDelegate, QObject *parent = nullptr);

    ZVHomeNavigation *homeViewControllerDelegate() const { return m_homeViewControllerDelegate.get(); }
    // The newer version's address from the last version reply.
    QString updateUrl() const { return m_updateUrl; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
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
    void push(Platform::ViewController *screen);
    void showUpdateAnswer(const QString &url);

    Platform::WeakRef<ZVHomeNavigation> m_homeViewControllerDelegate;
    QString m_updateUrl;
};
