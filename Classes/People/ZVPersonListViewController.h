#pragma once

#include "WeakRef.h"
#include "ZVBasePullTableViewController.h"
#include "ZVHomeNavigation.h"
#include "ZVLocation.h"
#include "ZVPeopleApi.h"
#include "ZVPickerView.h"
#include "ui_ZVPersonListViewController.h"

#include <QPointer>

// The first home tab: the people near the user, twenty a page, narrowed by the filter panel
// above the list. The position is fetched once, before the first page, and kept for every
// later page, refresh and filter; a failed fetch leaves it unset, so the next load tries again.
class ZVPersonListViewController : public ZVScreen<Ui::ZVPersonListViewController, ZVBasePullTableViewController>,
                                   public ZVPickerViewDelegate {
    Q_OBJECT
public:
    // The pickers' tags.
    enum PickerTag { CityPicker = 104, SexPicker = 105, AgePicker = 106, TimePicker = 107 };
    static constexpr double kFilterAnimationDuration = 0.3;

    explicit ZVPersonListViewController(ZVHomeNavigation *homeViewControllerDelegate, QObject *parent = nullptr);
    ~ZVPersonListViewController() override;

    ZVHomeNavigation *homeViewControllerDelegate() const { return m_homeViewControllerDelegate.get(); }
    ZVLocation *location() const { return m_location; }
    // x latitude, y longitude, each narrowed to single precision; (0, 0): no position yet.
    QPointF curPosition() const { return m_curPosition; }
    const ZVPeopleApi::NearFilter &filter() const { return m_filter; }
    // The option picker or city picker now open, if any.
    ZVPickerView *openPicker() const { return m_picker; }

    void viewDidLoad() override;
    void loadData() override;

    void pickerViewDidSelectedString(ZVPickerView *pickerView, const QString &string) override;

    Platform::TableViewCell *tableViewCellForRowAtIndexPath(
        Platform::TableView *tableView, const Platform::IndexPath &indexPath) override;
    void tableViewDidSelectRowAtIndexPath(
        Platform::TableView *tableView, const Platform::IndexPath &indexPath) override;

    // The choices of the three option pickers, the "any" entry last.
    static const QStringList &sexChoices();
    static const QStringList &ageChoices();
    static const QStringList &timeChoices();

public Q_SLOTS:
    void doSelectedCity();
    void doSelectedSex();
    void doSelectedAge();
    void doSelectedTime();
    void doSwitchFilterView();

protected:
    ZVApiCall pageCall(quint32 page, quint32 limit) override;
    QList<ZVTableRow> rowsFromPage(const ZVReply &reply) override;
    QString emptyText() const override { return QStringLiteral("暂无数据"); }

private:
    void locate();
    void openOptionPicker(PickerTag tag, const QStringList &choices);
    QWidget *pickerHost();

    Platform::WeakRef<ZVHomeNavigation> m_homeViewControllerDelegate;
    QPointer<ZVLocation> m_location;
    QPointF m_curPosition;
    ZVPeopleApi::NearFilter m_filter;
    QPointer<ZVPickerView> m_picker;
};
