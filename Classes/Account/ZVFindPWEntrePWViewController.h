#pragma once

#include "ZVBaseViewController.h"
#include "ZVHTTPRequest.h"
#include "ui_ZVFindPWEntrePWViewController.h"

#include <memory>

// Password recovery, step 3: the new password. Success returns to the login screen with the
// number filled in; nothing is stored.
class ZVFindPWEntrePWViewController : public ZVBaseViewController {
    Q_OBJECT
    ZV_SCREEN(ZVFindPWEntrePWViewController)
public:
    ZVFindPWEntrePWViewController(const QString &phone, const QString &code, QObject *parent = nullptr);
    ~ZVFindPWEntrePWViewController() override;

    QString phone() const { return m_phone; }
    QString code() const { return m_code; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void loadData() override;
    void requestDidFinished(ZVHTTPRequest *request) override;

public Q_SLOTS:
    void doFinish();
    void textFieldShouldReturn(QObject *sender);

private:
    QString m_phone;
    QString m_code;
};
