#pragma once

#include "ZVBaseViewController.h"
#include "ZVResendCountdown.h"

#include <QPointer>

class QAbstractButton;
class QLabel;
class QLineEdit;

// The SMS-code step that registration and password recovery share, rule for rule: the code is
// asked for as soon as the screen loads and again with the resend button, a successful ask
// starts the 60-second resend countdown, and Next hands the number and the code as entered to
// the following step. The client never judges the code; the service does in that next step.
class ZVEntreCodeViewController : public ZVBaseViewController {
    Q_OBJECT
public:
    explicit ZVEntreCodeViewController(const QString &phone, QObject *parent = nullptr);
    ~ZVEntreCodeViewController() override;

    QString phone() const { return m_phone; }
    unsigned counting() const { return m_countdown ? m_countdown->counting() : 0; }
    ZVResendCountdown *countdown() const { return m_countdown; }

    void viewWillAppear(bool animated) override;
    // Asks the service to send the code.
    void loadData() override;

public Q_SLOTS:
    void doResend();
    void doNext();
    void textFieldShouldReturn(QObject *sender);

protected:
    // Called by each step's viewDidLoad with the widgets of its layout; then asks for the code.
    void setUpCodeStep(QLineEdit *codeTextField, QAbstractButton *resendButton, QLabel *countingLabel);
    // The step that follows once a code has been entered.
    virtual Platform::ViewController *nextStepWithCode(const QString &code) const = 0;

private:
    QString m_phone;
    QPointer<QLineEdit> m_codeTextField;
    ZVResendCountdown *m_countdown = nullptr;
};
