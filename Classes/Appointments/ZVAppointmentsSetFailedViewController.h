#pragma once

#include "ZVAppointments.h"
#include "ZVBaseViewController.h"
#include "ZVPickerView.h"
#include "ui_ZVAppointmentsSetFailedViewController.h"

#include <memory>

// The asker declares the appointment failed: whose fault, why, and how many of the paid coins
// to ask back (none to all); the rest goes to the receiver.
class ZVAppointmentsSetFailedViewController : public ZVScreen<Ui::ZVAppointmentsSetFailedViewController>,
                                              public ZVPickerViewDelegate {
    Q_OBJECT
public:
    // The slider moves in hundredths of a coin; the refund is its value cut to a whole coin.
    static constexpr int kSliderSteps = 100;

    explicit ZVAppointmentsSetFailedViewController(
        std::shared_ptr<ZVAppointments> appointments, QObject *parent = nullptr);

    const std::shared_ptr<ZVAppointments> &appointments() const { return m_appointments; }
    // The price (the record's coins as a whole number) and the refund chosen on the slider.
    int price() const;
    int refund() const;
    // Sets the slider in coins (a fraction is kept as the slider's value).
    void setSliderValue(double coins);

    void viewDidLoad() override;
    void loadValue();
    void loadData() override;
    void pickerViewDidSelectedString(ZVPickerView *pickerView, const QString &string) override;

public Q_SLOTS:
    void doSelectFailType();
    void doChangedCoins();
    void doSend();

private:
    std::shared_ptr<ZVAppointments> m_appointments;
};
