#pragma once

#include "ZVBaseViewController.h"
#include "ZVHTTPRequest.h"
#include "ZVResendCountdown.h"
#include "ui_ZVFindPWEntreCodeViewController.h"

#include <memory>

// Password recovery, step 2: the SMS code, asked for as soon as the screen loads and again
// with the resend button.
class ZVFindPWEntreCodeViewController : public ZVBaseViewController {
    Q_OBJECT
    ZV_SCREEN(ZVFindPWEntreCodeViewController)
public:
    explicit ZVFindPWEntreCodeViewController(const QString &phone, QObject *parent = nullptr);
    ~ZVFindPWEntreCodeViewController() override;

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
