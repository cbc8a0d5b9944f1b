/*
 * Lists the people near the user, fetching a position before the first page and passing it with
 * the current filter to ZVPeopleApi::userNear. loadData is the gate: without a position it runs
 * locate, whose success handler stores one and calls loadData again, this time reaching the base
 * class's paging. The filter buttons open a tagged picker, and its answer comes back to
 * pickerViewDidSelectedString, which updates m_filter and reloads from page 1. Tapping a row opens
 * the person's details through the home's navigation.
 */
#include "ZVPersonListViewController.h"

#include "Animation.h"
#include "Clock.h"
#include "ZVCityPickerView.h"
#include "ZVPersonInfoViewController.h"
#include "ZVPersonListRowItem.h"
#include "ZVPersonListTableViewCell.h"

ZVPersonListViewController::ZVPersonListViewController(ZVHomeNavigation *homeViewControllerDelegate, QObject *parent)
    : ZVScreen(parent)
    , m_homeViewControllerDelegate(homeViewControllerDelegate)
    , m_location(new ZVLocation(this))
{
}

// The picker may sit in the home's view rather than in this one and so outlive the screen;
// clearing its delegate keeps it from calling back into a destroyed object. m_picker is a QPointer
// and is null if the picker went first.
ZVPersonListViewController::~ZVPersonListViewController()
{
    if (m_picker)
        m_picker->setDelegate(nullptr);
}

// The order is part of the request: the index of the chosen text is sent as the sex, 0 for the
// first entry and 1 for the second. The last entry must stay last, because openOptionPicker
// preselects it.
const QStringList &ZVPersonListViewController::sexChoices()
{
    static const QStringList choices = { QStringLiteral("女"), QStringLiteral("男"), QStringLiteral("不限性别") };
    return choices;
}

// Indexes 0 to 3 are sent as the age area and index 4 means "any". Adding or moving an entry also
// affects the limit tested in pickerViewDidSelectedString.
const QStringList &ZVPersonListViewController::ageChoices()
{
    static const QStringList choices = { QStringLiteral("18岁以下"), QStringLiteral("18-35岁"),
        QStringLiteral("35-45岁"), QStringLiteral("45岁以上"), QStringLiteral("不限年龄") };
    return choices;
}

const QStringList &ZVPersonListViewController::timeChoices()
{
    static const QStringList choices = { QStringLiteral("1-2小时"), QStringLiteral("3-5小时"),
        QStringLiteral("6-8小时"), QStringLiteral("8小时以上"), QStringLiteral("不限时长") };
    return choices;
}

void ZVPersonListViewController::viewDidLoad()
{
    ZVBasePullTableViewController::viewDidLoad();
    // The filter panel waits out of sight above the list.
    QWidget *panel = ui.filterView;
    // A panel 120 high goes to y -120, just above the visible area. doSwitchFilterView reads this
    // y to tell whether the panel is open, so 0 must mean open and nothing else.
    panel->move(panel->x(), -panel->height());
    panel->raise();
    loadData();
    ui.titleLabel->setText(QStringLiteral("Zelvo"));
}

void ZVPersonListViewController::loadData()
{
    // A missing position turns the load into a location request; the page load then follows from
    // the success handler, not from here.
    if (m_curPosition.isNull()) {
        locate();
        return;
    }
    ZVBasePullTableViewController::loadData();
}

void ZVPersonListViewController::locate()
{
    dataLoadDidStarted(QStringLiteral("正在定位"));
    m_location->doGetLocationWithSuccess(
        [this](double latitude, double longitude) {
            dataLoadDidFinished();
            // Single precision is coarser than double: for longitudes between 64 and 128 degrees
            // neighbouring values lie about 0.0000076 degrees apart. The position has to be stored
            // before loadData runs below, or that call would start locating again.
            m_curPosition = QPointF(float(latitude), float(longitude));
            doneLoadingTableViewData(tableView());
            loadData();
        },
        [this](const Platform::Error &error) {
            // Location services being switched off gets its own text, since the user can change
            // that in the system settings. In both branches m_curPosition stays unset.
            if (error.code == ZVLocation::kErrorServicesOff) {
                dataLoadDidFailed(QStringLiteral("定位失败,请开启系统定位服务后重试"), false);
                Platform::Clock::instance().schedule(
                    0.1, [this] { doneLoadingTableViewData(tableView()); }, this);
            } else {
                dataLoadDidFailed(QStringLiteral("定位失败,无法获取您当前的位置"), false);
                doneLoadingTableViewData(tableView());
            }
        });
}

// Reads the position and filter at the time of the call, so a changed filter takes effect with the
// next page requested.
ZVApiCall ZVPersonListViewController::pageCall(quint32 page, quint32 limit)
{
    return ZVPeopleApi::userNear(page, limit, m_curPosition, m_filter);
}

QList<ZVTableRow> ZVPersonListViewController::rowsFromPage(const ZVReply &reply)
{
    QList<ZVTableRow> rows;
    for (const ZVPerson &person : ZVPeopleApi::peopleFromNearReply(reply))
        rows << ZVPersonListRowItem::itemWithPerson(person);
    return rows;
}

Platform::TableViewCell *ZVPersonListViewController::tableViewCellForRowAtIndexPath(
    Platform::TableView *table, const Platform::IndexPath &indexPath)
{
    const ZVTableRow row = tableViewRowItemForRowAtIndexPath(table, indexPath);
    if (row.itemAs<ZVPersonListRowItem>()) {
        // The cast relies on this reuse identifier being used for ZVPersonListTableViewCell alone.
        // The queue gives null when it has no cell to reuse, and a new one is made.
        auto *cell = static_cast<ZVPersonListTableViewCell *>(
            table->dequeueReusableCellWithIdentifier(ZVPersonListTableViewCell::kReuseIdentifier));
        if (!cell)
            cell = new ZVPersonListTableViewCell();
        cell->setRowItem(row);
        return cell;
    }
    return ZVBasePullTableViewController::tableViewCellForRowAtIndexPath(table, indexPath);
}

void ZVPersonListViewController::tableViewDidSelectRowAtIndexPath(
    Platform::TableView *table, const Platform::IndexPath &indexPath)
{
    ZVBasePullTableViewController::tableViewDidSelectRowAtIndexPath(table, indexPath);
    const auto item = tableViewRowItemForRowAtIndexPath(table, indexPath).itemAs<ZVPersonListRowItem>();
    ZVHomeNavigation *home = homeViewControllerDelegate();
    // Rows that are not people open nothing, and neither does a tap once the home is gone, as it
    // is held by a weak reference.
    if (!item || !home)
        return;
    home->pushViewController(new ZVPersonInfoViewController(item->person), true);
}

QWidget *ZVPersonListViewController::pickerHost()
{
    // Over the whole home, tab bar included, when the screen sits in it.
    if (ZVHomeNavigation *home = homeViewControllerDelegate(); home && home->homeView())
        return home->homeView();
    return view();
}

// The choices must not be empty: the preselected row is size minus one, which would wrap round to
// a huge number. sexChoices has three entries, so row 2 is selected. The tag is what later tells
// the shared callback which filter was answered.
void ZVPersonListViewController::openOptionPicker(PickerTag tag, const QStringList &choices)
{
    // Always on the last row, the "any" entry, whatever was chosen before.
    ZVPickerView *picker = ZVPickerView::pickerViewWithDelegate(this, choices, quint32(choices.size() - 1));
    picker->setTag(tag);
    picker->showInView(pickerHost());
    m_picker = picker;
}

void ZVPersonListViewController::doSelectedCity()
{
    ZVCityPickerView *picker = ZVCityPickerView::cityPickerViewWithDelegate(this);
    picker->setTag(CityPicker);
    picker->showInView(pickerHost());
    m_picker = picker;
}

void ZVPersonListViewController::doSelectedSex()
{
    openOptionPicker(SexPicker, sexChoices());
}

void ZVPersonListViewController::doSelectedAge()
{
    openOptionPicker(AgePicker, ageChoices());
}

void ZVPersonListViewController::doSelectedTime()
{
    openOptionPicker(TimePicker, timeChoices());
}

void ZVPersonListViewController::pickerViewDidSelectedString(ZVPickerView *pickerView, const QString &string)
{
    switch (pickerView->tag()) {
    case CityPicker:
        ui.cityButton->setText(string);
        // "Any city" is stored as an empty city, and the title returns to its default instead of
        // showing the picker's text.
        if (string == ZVCityPickerView::kAnyCityName) {
            m_filter.city.clear();
            ui.titleLabel->setText(QStringLiteral("Zelvo"));
        } else {
            m_filter.city = string;
            ui.titleLabel->setText(string);
        }
        break;
    case SexPicker:
        ui.sexButton->setText(string);
        m_filter.sex = qint32(sexChoices().indexOf(string));
        // The first two choices are sent as 0 and 1. Index 2, "any", becomes -1, which userNear
        // sends as an empty text; a text not in the list already gives -1 from indexOf.
        if (m_filter.sex > 1)
            m_filter.sex = -1;
        break;
    case AgePicker:
        ui.ageButton->setText(string);
        m_filter.ageArea = qint32(ageChoices().indexOf(string));
        if (m_filter.ageArea > 3)
            m_filter.ageArea = -1;
        break;
    case TimePicker:
        // The duration only names itself: how it maps onto start_time / end_time is not settled.
        ui.timeButton->setText(string);
        break;
    default:
        // An unknown tag changes no filter, so the reload below is skipped.
        return;
    }
    // Results under a changed filter must start over; continuing from the current page number
    // would skip the first matches.
    page = 1;
    loadData();
}

void ZVPersonListViewController::doSwitchFilterView()
{
    QWidget *panel = ui.filterView;
    const double from = panel->y();
    // Any y other than 0 counts as closed. With a height of 120, -120 leads to 0 and 0 leads to
    // -120; a tap while the panel is still moving at -40 sends it to 0.
    const double to = panel->y() != 0 ? 0.0 : -double(panel->height());
    // The open panel lies over the list's top: the list makes room so its first row can show
    // in full, and a list resting at its top slides down with the panel.
    tableView()->setSafeAreaInsets(QMarginsF(0, to == 0.0 ? panel->height() : 0.0, 0, 0), kFilterAnimationDuration);
    // Starting from the current y rather than a fixed end avoids a jump when the panel is caught
    // midway. From -120 to 0, the halfway value 0.5 puts it at -60.
    Platform::Animation::animate(this, QStringLiteral("filterView"), kFilterAnimationDuration,
        Platform::AnimationCurve::EaseInEaseOut,
        [panel, from, to](double t) { panel->move(panel->x(), qRound(Platform::Animation::lerp(from, to, t))); });
}
