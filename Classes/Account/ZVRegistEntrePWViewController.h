#pragma once

#include "ZVBaseViewController.h"
#include "ZVPickerView.h"
#include "ui_ZVRegistEntrePWViewController.h"

#include <memory>

// Registration, step 3: sex and password. Creating the account logs the user in; the root
// then shows the home tabs with the profile step on top.
class ZVRegistEntrePWViewController : public ZVScreen<Ui::ZVRegistEntrePWViewController>, public ZVPickerViewDelegate {
    Q_OBJECT
public:
    ZVRegistEntrePWViewController(const QString &phone, const QString &code, QObject *parent = nullptr);
    ~ZVRegistEntrePWViewController() override;

    QString phone() const { return m_phone; }
    QString code() const { return m_code; }
    // "男" or "女" once chosen, else empty.
    QString sex() const { return m_sex; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void loadData() override;
    void pickerViewDidSelectedString(ZVPickerView *pickerView, const QString &string) override;

public Q_SLOTS:
    void doChooseSex();
    void doNext();
    void textFieldShouldReturn(QObject *sender);

private:
    void resignFields();

    QString m_phone;
    QString m_code;
    QString m_sex;
};
