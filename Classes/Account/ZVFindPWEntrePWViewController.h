#pragma once

#include "ZVBaseViewController.h"
#include "ui_ZVFindPWEntrePWViewController.h"

#include <memory>

// Password recovery, step 3: the new password. Success returns to the login screen with the
// number filled in; nothing is stored.
class ZVFindPWEntrePWViewController : public ZVScreen<Ui::ZVFindPWEntrePWViewController> {
    Q_OBJECT
public:
    ZVFindPWEntrePWViewController(const QString &phone, const QString &code, QObject *parent = nullptr);
    ~ZVFindPWEntrePWViewController() override;

    QString phone() const { return m_phone; }
    QString code() const { return m_code; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void loadData() override;

public Q_SLOTS:
    void doFinish();
    void textFieldShouldReturn(QObject *sender);

private:
    // The login screen at the bottom of the stack, with the number filled in and no password.
    void backToLogin();
    QString m_phone;
    QString m_code;
};
