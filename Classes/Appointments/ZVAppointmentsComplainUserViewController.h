#pragma once

#include "ZVAppointments.h"
#include "ZVBaseViewController.h"
#include "ui_ZVAppointmentsComplainUserViewController.h"

#include <memory>

// Either party complains about the other, or calls customer service. The state is left alone.
class ZVAppointmentsComplainUserViewController : public ZVScreen<Ui::ZVAppointmentsComplainUserViewController> {
    Q_OBJECT
public:
    explicit ZVAppointmentsComplainUserViewController(
        std::shared_ptr<ZVAppointments> appointments, QObject *parent = nullptr);

    const std::shared_ptr<ZVAppointments> &appointments() const { return m_appointments; }

    void viewDidLoad() override;

public Q_SLOTS:
    void doSend();
    void doContact();

private:
    std::shared_ptr<ZVAppointments> m_appointments;
};
