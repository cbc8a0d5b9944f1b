#pragma once

#include "ZVBaseViewController.h"
#include "ZVPerson.h"
#include "ui_ZVPersonInfoViewController.h"

// One person as someone to make an appointment with: their facts, charm stars and dating
// terms, shown from the record as it came; the service is asked only whether the user follows
// them. From here the user follows or unfollows, reports, opens the profile page or asks for
// an appointment.
class ZVPersonInfoViewController : public ZVScreen<Ui::ZVPersonInfoViewController> {
    Q_OBJECT
public:
    explicit ZVPersonInfoViewController(const ZVPerson &person, QObject *parent = nullptr);

    const ZVPerson &person() const { return m_person; }
    // The follow state lives in the button: selected = followed.
    bool isFocusButtonSelected() const { return m_focusSelected; }

    void viewDidLoad() override;
    // Fills the views from the person, then asks for the follow state.
    void loadUserInfo();
    // Asks whether the user follows the person.
    void loadData() override;
    void loadDataAddFocus();
    void loadDataDelFocus();
    void setFocusButtonStatus(bool followed);

    // The screens the two entries open: the person's profile page, and the appointment request
    // screen (appointments), which answers nothing until it exists.
    virtual Platform::ViewController *makeAppointmentsViewController();
    virtual Platform::ViewController *userProfileViewController();

    // The texts of the time and price rows, and the note's, for a profile.
    static QString timeText(const ZVProfile &profile);
    static QString descText(const ZVProfile &profile);

public Q_SLOTS:
    void doSwitchFocus();
    void doMakeAppointments();
    void doUserProfile();
    void doReportUser();

private:
    // Follow, unfollow and report show their own refusal: the service's text or
    // "网络请求失败", "确定" only, nothing changed.
    ZVSendOptions actionOptions(const QString &loadingText);

    ZVPerson m_person;
    bool m_focusSelected = false;
};
