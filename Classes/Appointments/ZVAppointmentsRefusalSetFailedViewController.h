#pragma once

#include "ZVAppointments.h"
#include "ZVBaseViewController.h"
#include "ui_ZVAppointmentsRefusalSetFailedViewController.h"

#include <memory>

// The receiver answers a declared failure: accepts the refund the asker asked for, or disputes
// it and brings in customer service, giving a reason either way.
class ZVAppointmentsRefusalSetFailedViewController : public ZVScreen<Ui::ZVAppointmentsRefusalSetFailedViewController> {
    Q_OBJECT
public:
    explicit ZVAppointmentsRefusalSetFailedViewController(
        std::shared_ptr<ZVAppointments> appointments, QObject *parent = nullptr);

    const std::shared_ptr<ZVAppointments> &appointments() const { return m_appointments; }

    void viewDidLoad() override;

public Q_SLOTS:
    void doAcceptFailed();
    void doRefusalFailed();

private:
    void answer(bool accept);

    std::shared_ptr<ZVAppointments> m_appointments;
};
