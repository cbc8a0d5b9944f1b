#pragma once

#include "ZVBaseViewController.h"
#include "ZVHTTPRequest.h"
#include "ZVResendCountdown.h"
#include "ui_ZVRegistEntreCodeViewController.h"

#include <memory>

// Registration, step 2: the SMS code. The code is asked for as soon as the screen loads (and
// again with the resend button); the service judges it only when the account is made.
class ZVRegistEntreCodeViewController : public ZVBaseViewController {
    Q_OBJECT
    ZV_SCREEN(ZVRegistEntreCodeViewController)
public:
    explicit ZVRegistEntreCodeViewController(const QString &phone, QObject *parent = nullptr);
    ~ZVRegistEntreCodeViewController() override;

    QString phone() const { return m_phone; }
    unsigned counting() const { return m_countdown ? m_countdown->counting() : 0; }
    ZVResendCountdown *countdown() const { return m_countdown; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Asks the service to send the code.
    void loadData() override;
    void requestDidFinished(ZVHTTPRequest *request) override;

public Q_SLOTS:
    void doResend();
    void doNext();
    void textFieldShouldReturn(QObject *sender);

private:
    QString m_phone;
    ZVResendCountdown *m_countdown = nullptr;
};
