#pragma once

#include "Clock.h"
#include "ScrollViewDelegate.h"
#include "ZVBaseViewController.h"
#include "ui_ZVWelcomeViewController.h"

// The welcome pages shown while nobody is logged in: three pages that turn every 3 seconds,
// and the login and registration buttons.
class ZVWelcomeViewController : public ZVScreen<Ui::ZVWelcomeViewController>, public Platform::ScrollViewDelegate {
    Q_OBJECT
public:
    static constexpr int kPageCount = 3;
    static constexpr double kSwitchInterval = 3.0;
    static constexpr double kDeferredPicturesDelay = 0.5;

    using ZVScreen::ZVScreen;
    ~ZVWelcomeViewController() override;

    // For a launch that will show the welcome pages: the first page's picture is decoded on a
    // worker thread meanwhile, while the window and this screen are built.
    static void prepareFirstPicture();

    Platform::ScrollView *showScrollView() const { return ui.showScrollView; }
    Platform::PageControl *showPageControl() const { return ui.showPageControl; }
    const Platform::Timer &switchTimer() const { return m_switchTimer; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    // Whether the page's picture is decoded (held) now.
    bool hasPicture(int page) const;
    void scrollViewDidScroll(Platform::ScrollView *scrollView) override;
    void scrollViewWillBeginDragging(Platform::ScrollView *scrollView) override;
    void scrollViewDidEndDragging(Platform::ScrollView *scrollView, bool willDecelerate) override;

public Q_SLOTS:
    void doLogin();
    void doRegist();
    void doSwitchWelcome();

private:
    QLabel *pageView(int page) const;
    void showPicture(int page);
    void showRemainingPictures();
    void showRemainingPicturesLater();

    Platform::Timer m_switchTimer;
    bool m_offScreen = false;
};
