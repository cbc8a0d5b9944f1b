#pragma once

#include "ZVAppointments.h"
#include "ZVAppointmentsApi.h"
#include "ZVBaseViewController.h"
#include "ui_ZVAppointmentsDetailViewController.h"

#include <memory>

// One appointment seen by its asker or its receiver, with the actions its state allows. The
// record is the list row's: a state set here after the service accepted an action is the
// state every screen showing it redraws from.
class ZVAppointmentsDetailViewController : public ZVScreen<Ui::ZVAppointmentsDetailViewController> {
    Q_OBJECT
public:
    explicit ZVAppointmentsDetailViewController(
        std::shared_ptr<ZVAppointments> appointments, QObject *parent = nullptr);

    const std::shared_ptr<ZVAppointments> &appointments() const { return m_appointments; }
    // Whether the signed-in user asked for the appointment (anyone else acts as its receiver).
    bool isAsker() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Redraws every view from the record; sends nothing.
    void loadData() override;
    void reloadAppointmentsStateViews();

public Q_SLOTS:
    void doAccept();
    void doRefusal();
    void doSetItStarted();
    void doSetItFinished();
    void doSetItFailed();
    void doAnswerFailed();
    // The receiver's answers to a failure without a reason, sent at once.
    void doAcceptFailed();
    void doRefusalFailed();
    void doTalk();
    void doComplainUser();
    // The other party's profile page.
    void doGoUserInfo();

private:
    // Confirms, then sends `call`.
    void runAction(const QString &question, const ZVAppointmentsApi::Action &call);
    // Sends `call` under `kind`; once the service accepted it, the record takes the state the
    // reply carries and the screen redraws.
    void sendAction(const QString &kind, const ZVAppointmentsApi::Action &call);
    QString otherPartyId() const;

    std::shared_ptr<ZVAppointments> m_appointments;
};
