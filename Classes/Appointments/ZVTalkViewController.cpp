/*
 * Loads, shows and sends the messages of one appointment. loadData() reads tableRequestStatus to
 * choose between page 1 and the next page, and showHistory() turns the reply into a section of
 * `items`. doSend() posts the input text and, on success, starts again from page 1. Set
 * tableRequestStatus before calling loadData(), because both the page number and the send options
 * depend on it. The table callbacks then tell the row items apart by type to pick a cell and a
 * height.
 */
#include "ZVTalkViewController.h"

#include "TableView.h"
#include "ZVAppointmentsApi.h"
#include "ZVSettings.h"
#include "ZVTalkFromListTableViewCell.h"
#include "ZVTalkToListTableViewCell.h"

#include <QJsonArray>

namespace {
// Each identifier belongs to one cell class; the static casts in tableViewCellForRowAtIndexPath()
// rely on that.
const QString kFromIdentifier = QStringLiteral("ZVTalkFromListTableViewCell");
const QString kToIdentifier = QStringLiteral("ZVTalkToListTableViewCell");
// The paging base tells a page's reply by this kind (a pull keeps its header state for it).
const QString kHistoryKind = QStringLiteral("page");
// Differs from kHistoryKind, so the reply to a send is not taken for a page.
const QString kSendKind = QStringLiteral("send");
} // namespace

// A null appointment is replaced by an empty one, so the other methods dereference m_appointments
// without a check.
ZVTalkViewController::ZVTalkViewController(std::shared_ptr<ZVAppointments> appointments, QObject *parent)
    : ZVScreen(parent)
    , m_appointments(appointments ? std::move(appointments) : std::make_shared<ZVAppointments>())
{
    addsLoadMoreRow = false;
}

void ZVTalkViewController::viewDidLoad()
{
    ZVBasePullTableViewController::viewDidLoad();
    if (QLabel *title = navView() ? navView()->findChild<QLabel *>(QStringLiteral("titleLabel")) : nullptr) {
        // The nickname goes into the title; with QLabel's automatic format one such as "<b>x</b>"
        // would be rendered as markup.
        title->setTextFormat(Qt::PlainText);
        title->setText(QStringLiteral("于%1聊天中").arg(m_appointments->person.nickname));
    }
    if (ZVRefreshTableHeaderView *header = refreshHeaderView()) {
        header->setStateNormalMsg(QStringLiteral("下拉加载历史消息"));
        header->setStatePullingMsg(QStringLiteral("松手即可加载历史消息"));
    }
    // The idle status makes loadData() ask for page 1 and turn on options.panels.
    tableRequestStatus = StatusIdle;
    loadData();
}

void ZVTalkViewController::viewDidLayoutSubviews()
{
    ZVBasePullTableViewController::viewDidLayoutSubviews();
    // The list over the input bar, together filling the content area.
    const QRect area = contentView() ? contentView()->rect() : view()->rect();
    // The bar keeps its height and the table gets the rest: in an area 600 high, a bar of 50
    // leaves the table 0 to 550 and starts at 550.
    const int bar = ui.inputView->height();
    ui.talkContentView->setGeometry(area);
    tableView()->setGeometry(0, 0, area.width(), area.height() - bar);
    ui.inputView->setGeometry(0, area.height() - bar, area.width(), bar);
}

void ZVTalkViewController::reloadTableViewDataSource()
{
    tableRequestStatus = StatusRefreshing;
    loadData();
}

void ZVTalkViewController::loadData()
{
    // A pull with page 2 loaded asks for page 3; any other status goes back to 1. The number is
    // copied to `asked` so that the reply is placed by the page it was requested for, even if
    // `page` has moved on by then.
    page = tableRequestStatus == StatusRefreshing ? page + 1 : 1;
    const quint32 asked = page;
    ZVSendOptions options;
    options.kind = kHistoryKind;
    options.panels = tableRequestStatus == StatusIdle;
    send(
        ZVAppointmentsApi::chatInfo(
            m_appointments->appointmentsId, ZVSettings::stringForKey(ZVSettings::ZVUID), asked, pageSize),
        [this, asked](const ZVReply &reply) { showHistory(reply, asked); }, std::move(options));
}

void ZVTalkViewController::showHistory(const ZVReply &reply, quint32 asked)
{
    // The user's own id decides the row type: messages sent from it become From rows, all others
    // To rows.
    const QString self = ZVSettings::stringForKey(ZVSettings::ZVUID);
    auto section = ZVBaseTableSectionItem::sectionItem();
    // Newest first on the wire: each message goes in front, so the page reads oldest first.
    for (const QJsonValue &value : reply.dic().getValidArrayValueFromDic("chats")) {
        if (!value.isObject())
            continue;
        const ZVTalk talk = ZVTalk::modelWithDictionary(value);
        if (talk.uid_from == self)
            section->items.prepend(ZVTalkFromListRowItem::itemWithTalk(talk, m_appointments->person));
        else
            section->items.prepend(ZVTalkToListRowItem::itemWithTalk(talk));
    }
    // Page 1 starts from an empty list and so drops the sections shown before. A later page goes
    // in front of them: page 3 on top of [2, 1] gives [3, 2, 1].
    ZVTableSections sections = asked > 1 ? items : ZVTableSections();
    sections.prepend(section);
    items = sections;
    Platform::TableView *table = tableView();
    table->reloadData();
    // Only page 1 jumps to the newest message. The content size is read after reloadData() so that
    // it covers the new rows; at a height of 900 the strip from 890 to 900 is scrolled into view.
    if (asked == 1) {
        const QSizeF size = table->contentSize();
        table->scrollRectToVisible(QRectF(0, size.height() - 10, 10, 10), false);
    }
}

void ZVTalkViewController::doSendMsg()
{
    doSend();
}

void ZVTalkViewController::doSend()
{
    const QString text = ui.inputTextField->text();
    // Only a text of no characters is held back; one made of spaces is sent.
    if (text.isEmpty())
        return;
    ZVSendOptions options;
    options.kind = kSendKind;
    options.loadingText = QStringLiteral("正在发送");
    // A failed send keeps the text and offers no retry.
    options.onFailure = [this](const ZVReply &reply) {
        // The reply's own message is preferred, with a general network error text when it has
        // none.
        const QString info = reply.info();
        showWarning(ZVWarningView::Error, info.isEmpty() ? QStringLiteral("网络错误") : info);
        return true;
    };
    const ZVAppointments &a = *m_appointments;
    send(
        ZVAppointmentsApi::chat(a.appointmentsId, ZVSettings::stringForKey(ZVSettings::ZVUID), a.person.personId, text),
        [this](const ZVReply &) {
            // The field is cleared only once the send has succeeded. The idle status then reloads
            // page 1, so older pages pulled in earlier leave the list.
            ui.inputTextField->clear();
            tableRequestStatus = StatusIdle;
            loadData();
        },
        std::move(options));
}

Platform::TableViewCell *ZVTalkViewController::tableViewCellForRowAtIndexPath(
    Platform::TableView *table, const Platform::IndexPath &indexPath)
{
    const ZVTableRow row = tableViewRowItemForRowAtIndexPath(table, indexPath);
    if (row.itemAs<ZVTalkToListRowItem>()) {
        auto *cell = static_cast<ZVTalkToListTableViewCell *>(table->dequeueReusableCellWithIdentifier(kToIdentifier));
        // Nothing to reuse yet: a new cell is made under the same identifier, so that later
        // dequeues can find it.
        if (!cell)
            cell = new ZVTalkToListTableViewCell(kToIdentifier);
        cell->setRowItem(row);
        return cell;
    }
    if (row.itemAs<ZVTalkFromListRowItem>()) {
        auto *cell
            = static_cast<ZVTalkFromListTableViewCell *>(table->dequeueReusableCellWithIdentifier(kFromIdentifier));
        if (!cell)
            cell = new ZVTalkFromListTableViewCell(kFromIdentifier);
        cell->setRowItem(row);
        return cell;
    }
    return ZVBasePullTableViewController::tableViewCellForRowAtIndexPath(table, indexPath);
}

double ZVTalkViewController::tableViewHeightForRowAtIndexPath(
    Platform::TableView *table, const Platform::IndexPath &indexPath)
{
    // The height is stored in the row item, so no cell has to be built to answer; rows of other
    // types get the base class's height.
    if (auto item = tableViewRowItemForRowAtIndexPath(table, indexPath).itemAs<ZVTalkListRowItem>())
        return item->rowHeight;
    return ZVBasePullTableViewController::tableViewHeightForRowAtIndexPath(table, indexPath);
}
