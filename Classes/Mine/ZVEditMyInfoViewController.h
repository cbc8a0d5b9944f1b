#pragma once

#include "ZVBaseViewController.h"
#include "ZVMineApi.h"
#include "ZVPerson.h"
#include "ZVPickerView.h"
#include "ui_ZVEditMyInfoViewController.h"

#include <QLabel>
#include <QList>

// The signed-in user's dating preferences: wanted city and sex, the appointment items and
// places offered, the daily hours, the price, a comment and whether the profile is hidden,
// with the user's charm stars. Loaded once on opening, sent whole on save.
class ZVEditMyInfoViewController : public ZVScreen<Ui::ZVEditMyInfoViewController>, public ZVPickerViewDelegate {
    Q_OBJECT
public:
    enum PickerTag { CityPicker = 401, SexPicker = 402, BeginTimePicker = 403, EndTimePicker = 404 };
    static constexpr int kSectionGap = 9;
    static inline const QString kSaveKind = QStringLiteral("save");

    // The requests always name the signed-in user; `person` is only kept.
    explicit ZVEditMyInfoViewController(const ZVPerson &person, QObject *parent = nullptr);
    static ZVEditMyInfoViewController *initFromUserInfoWithPerson(const ZVPerson &person);

    const ZVPerson &person() const { return m_person; }
    bool showUserInfo() const { return m_showUserInfo; }
    ZVHTTPRequest *saveRequest() const { return sentRequest(kSaveKind); }
    QList<QLabel *> starImageViews() const;

    // "0:00:00", "0:30:00", ... "23:30:00".
    static QStringList timeOptions();
    // The price field's text as it is saved: a whole number, "0" for anything else.
    static QString normalisedPrice(const QString &text);

    void viewDidLoad() override;
    void loadData() override;

    // Fills the screen from the page of Api/event_info.
    void showPreferences(const ZVMineApi::DatingPage &page);

    void pickerViewDidSelectedString(ZVPickerView *pickerView, const QString &string) override;

public Q_SLOTS:
    void doChooseCity();
    void doChooseSex();
    void doChooseBeginTime();
    void doChooseEndTime();
    void doSwitchShowUserInfo();
    void doSaveMyInfo();
    void doEndEditing();

private:
    void setShowUserInfo(bool show);
    void layoutSections();
    void showPicker(int tag, const QStringList &items);

    ZVPerson m_person;
    bool m_showUserInfo = true;
};
