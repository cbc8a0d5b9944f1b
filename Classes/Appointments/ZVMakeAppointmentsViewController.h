#pragma once

#include "ZVBaseViewController.h"
#include "ZVPerson.h"
#include "ZVPickerView.h"
#include "ui_ZVMakeAppointmentsViewController.h"

#include <QDateTime>
#include <QStringList>

// Asking a person for an appointment on their terms: one of three days, the meeting address
// and an optional message. The service takes the price from the asker's coins.
class ZVMakeAppointmentsViewController : public ZVScreen<Ui::ZVMakeAppointmentsViewController>,
                                         public ZVPickerViewDelegate {
    Q_OBJECT
public:
    explicit ZVMakeAppointmentsViewController(const ZVPerson &person, QObject *parent = nullptr);

    const ZVPerson &person() const { return m_person; }
    const QStringList &dateItems() const { return m_dateItems; }

    // The three days offered at `now` for a daily start of `startTime` (H:mm:ss), as
    // yyyy-MM-dd in Shanghai time whatever the device's zone: today while the hours have not
    // begun, else from tomorrow.
    static QStringList dateItemsFor(const QDateTime &now, const QString &startTime);

    void viewDidLoad() override;
    void loadDateItems();
    // Validates the address and sends the request.
    void loadData() override;
    void pickerViewDidSelectedString(ZVPickerView *pickerView, const QString &string) override;
    // Opens the wallet to buy coins.
    void buyCoins();

public Q_SLOTS:
    void doChooseDate();
    void doMakeAppointments();

private:
    // Back to the home tabs, on the appointments tab.
    void showAppointments();

    ZVPerson m_person;
    QStringList m_dateItems;
};
