/*
 * Runs the chat of one appointment on top of the paging table. Three kinds of request feed it:
 * history pages, a quiet fetch of page 1, and sends, which reload page 1 once accepted. Each
 * history page becomes a section placed in front of the newer ones, so the table reads from oldest
 * to newest, and message ids keep overlapping pages from showing a message twice. Live events
 * trigger the quiet fetch; while they are down and the screen is visible, a timer does so instead.
 * tableRequestStatus steers the page choice and must be set before loadData.
 */
#include "ZVTalkViewController.h"

#include "Application.h"
#include "TableView.h"
#include "ZVAppointmentsApi.h"
#include "ZVLiveEvents.h"
#include "ZVSettings.h"
#include "ZVTalkFromListTableViewCell.h"
#include "ZVTalkToListTableViewCell.h"

#include <QJsonArray>
#include <QSet>

namespace {
const QString kFromIdentifier = QStringLiteral("ZVTalkFromListTableViewCell");
const QString kToIdentifier = QStringLiteral("ZVTalkToListTableViewCell");
// The paging base tells a page's reply by this kind (a pull keeps its header state for it).
const QString kHistoryKind = QStringLiteral("page");
const QString kSendKind = QStringLiteral("send");
// Page 1 asked for quietly; its own kind, so it neither replaces a pull nor a send.
const QString kLatestKind = QStringLiteral("latest");

// A row that is not a chat message yields an empty id, which shownTalkIds leaves out.
QString talkIdOf(const ZVTableRow &row)
{
    auto item = row.itemAs<ZVTalkListRowItem>();
    return item ? item->talk.talkId : QString();
}
} // namespace

ZVTalkViewController::ZVTalkViewController(std::shared_ptr<ZVAppointments> appointments, QObject *parent)
    : ZVScreen(parent)
    , m_appointments(appointments ? std::move(appointments) : std::make_shared<ZVAppointments>())
{
    // Older messages are reached by pulling down at the top, so the table needs no row for loading
    // more at its end.
    addsLoadMoreRow = false;
}

void ZVTalkViewController::viewDidLoad()
{
    ZVBasePullTableViewController::viewDidLoad();
    if (QLabel *title = navView() ? navView()->findChild<QLabel *>(QStringLiteral("titleLabel")) : nullptr) {
        title->setTextFormat(Qt::PlainText);
        title->setText(QStringLiteral("于%1聊天中").arg(m_appointments->person.nickname));
    }
    if (ZVRefreshTableHeaderView *header = refreshHeaderView()) {
        header->setStateNormalMsg(QStringLiteral("下拉加载历史消息"));
        header->setStatePullingMsg(QStringLiteral("松手即可加载历史消息"));
    }
    // Idle makes loadData ask for page 1 and allow its panels.
    tableRequestStatus = StatusIdle;
    loadData();
    ZVLiveEvents *live = ZVLiveEvents::shared();
    live->subscribe(this, [this](const ZVLiveEvent &event) { return liveEvent(event); });
    connect(live, &ZVLiveEvents::liveChanged, this, [this] { updateFallbackPoll(); });
}

void ZVTalkViewController::viewDidAppear(bool animated)
{
    ZVScreen::viewDidAppear(animated);
    m_onScreen = true;
    updateFallbackPoll();
}

void ZVTalkViewController::viewWillDisappear(bool animated)
{
    ZVScreen::viewWillDisappear(animated);
    m_onScreen = false;
    updateFallbackPoll();
}

// Both the kind and the appointment must match; an event for another chat stays unclaimed.
bool ZVTalkViewController::liveEvent(const ZVLiveEvent &event)
{
    if (event.kind != ZVLiveEvent::Kind::Chat || event.eid != m_appointments->appointmentsId)
        return false;
    refreshSilently();
    // The message shows here; it needs no alert.
    return true;
}

// Called when the screen appears or goes and when the live connection changes; it compares the
// present conditions with the timer, so calling it again does no harm. A running timer is left
// alone, because restarting it would push the next fetch back each time.
void ZVTalkViewController::updateFallbackPoll()
{
    // Without pushes the other party's messages would show only after the next send.
    if (!m_onScreen || ZVLiveEvents::shared()->isLive()) {
        m_fallbackPoll.stop();
        return;
    }
    if (m_fallbackPoll.isActive())
        return;
    m_fallbackPoll.start(kFallbackPollInterval, true, [this] {
        // The timer keeps running while the application is inactive, but its ticks send nothing.
        if (Platform::Application::isActive())
            refreshSilently();
    });
}

// Fetches page 1 without panels. During a pull it only leaves a note in m_refreshPending, which
// showHistory picks up once the pull's page is in the table.
void ZVTalkViewController::refreshSilently()
{
    // A pull's header belongs to its own reply: ending another request meanwhile would close it.
    if (tableRequestStatus == StatusRefreshing) {
        m_refreshPending = true;
        return;
    }
    m_refreshPending = false;
    ZVSendOptions options;
    options.kind = kLatestKind;
    options.panels = false;
    send(
        ZVAppointmentsApi::chatInfo(m_appointments->appointmentsId, ZVSettings::uid(), 1, pageSize),
        [this](const QList<ZVTalk> &talks) { showLatest(talks); }, std::move(options));
}

// The slack counts a position slightly above the end as the bottom, so a small offset does not
// stop new messages from scrolling into view.
bool ZVTalkViewController::isAtBottom() const
{
    const Platform::TableView *table = tableView();
    return table->contentOffset().y() >= table->maximumContentOffset().y() - kBottomSlack;
}

void ZVTalkViewController::scrollToBottom()
{
    Platform::TableView *table = tableView();
    const QSizeF size = table->contentSize();
    // Brings a small square at the very end into view: with a content height of 500 it spans 490
    // to 500. The jump is not animated.
    table->scrollRectToVisible(QRectF(0, size.height() - 10, 10, 10), false);
    setNewMessageTipShown(false);
}

void ZVTalkViewController::setNewMessageTipShown(bool shown)
{
    // isVisibleTo reads the tip's own state relative to this view; isVisible would also be false
    // while the whole screen is hidden.
    if (ui.newMessageTip->isVisibleTo(view()) == shown)
        return;
    ui.newMessageTip->setVisible(shown);
    if (shown)
        ui.newMessageTip->raise();
}

void ZVTalkViewController::doShowNewMessages()
{
    scrollToBottom();
}

void ZVTalkViewController::scrollViewDidScroll(Platform::ScrollView *scrollView)
{
    ZVScreen::scrollViewDidScroll(scrollView);
    // Reaching the end by hand has shown the new messages, so the tip has done its work.
    if (scrollView == tableView() && ui.newMessageTip->isVisibleTo(view()) && isAtBottom())
        setNewMessageTipShown(false);
}

void ZVTalkViewController::viewDidLayoutSubviews()
{
    ZVBasePullTableViewController::viewDidLayoutSubviews();
    // The list over the input bar, together filling the content area.
    const QRect area = contentView() ? contentView()->rect() : view()->rect();
    // In an area of 320 by 480 with a bar of 44, the list gets a height of 436 and the bar starts
    // at 436. A tip of 100 by 24 is centred at x 110 and sits 10 above the bar, at y 402.
    const int bar = ui.inputView->height();
    ui.talkContentView->setGeometry(area);
    tableView()->setGeometry(0, 0, area.width(), area.height() - bar);
    ui.inputView->setGeometry(0, area.height() - bar, area.width(), bar);
    const QSize tip = ui.newMessageTip->size();
    ui.newMessageTip->move((area.width() - tip.width()) / 2, area.height() - bar - tip.height() - 10);
}

void ZVTalkViewController::reloadTableViewDataSource()
{
    // The status must change first: loadData reads it to ask for the next older page instead of
    // page 1.
    tableRequestStatus = StatusRefreshing;
    loadData();
}

void ZVTalkViewController::loadData()
{
    page = tableRequestStatus == StatusRefreshing ? page + 1 : 1;
    // The page number travels with the request, because page may be set back to 1 before the reply
    // arrives.
    const quint32 asked = page;
    ZVSendOptions options;
    options.kind = kHistoryKind;
    options.panels = tableRequestStatus == StatusIdle;
    send(
        ZVAppointmentsApi::chatInfo(m_appointments->appointmentsId, ZVSettings::uid(), asked, pageSize),
        [this, asked](const QList<ZVTalk> &talks) { showHistory(talks, asked); }, std::move(options));
}

std::shared_ptr<ZVBaseTableSectionItem> ZVTalkViewController::pageSection(const QList<ZVTalk> &talks) const
{
    const QString self = ZVSettings::uid();
    auto section = ZVBaseTableSectionItem::sectionItem();
    // Newest first on the wire: each message goes in front, so the page reads oldest first.
    for (const ZVTalk &talk : talks) {
        if (talk.uid_from == self)
            section->items.prepend(ZVTalkFromListRowItem::itemWithTalk(talk, m_appointments->person));
        else
            section->items.prepend(ZVTalkToListRowItem::itemWithTalk(talk));
    }
    return section;
}

QSet<QString> ZVTalkViewController::shownTalkIds() const
{
    QSet<QString> ids;
    for (const auto &section : items) {
        for (const ZVTableRow &row : section->items)
            ids.insert(talkIdOf(row));
    }
    // Messages without an id must not count as shown, or one of them would hide all others without
    // an id.
    ids.remove(QString());
    return ids;
}

// Page 1 replaces the whole table and scrolls to its end; a later page goes in front and leaves
// the scroll position to the table.
void ZVTalkViewController::showHistory(const QList<ZVTalk> &talks, quint32 asked)
{
    auto section = pageSection(talks);
    if (asked > 1) {
        // Messages that came in since page 1 moved older ones down a page: shown ones stay once.
        const QSet<QString> shown = shownTalkIds();
        // With pages of three, page 1 showed 9, 8, 7. After 10 and 11 arrive, page 2 holds 8, 7,
        // 6, and only 6 is kept.
        section->items.removeIf([&](const ZVTableRow &row) { return shown.contains(talkIdOf(row)); });
    }
    ZVTableSections sections = asked > 1 ? items : ZVTableSections();
    sections.prepend(section);
    items = sections;
    tableView()->reloadData();
    if (asked == 1)
        scrollToBottom();
    if (m_refreshPending)
        refreshSilently();
}

// Whether the user is at the bottom is asked before the rows change, since a reload alters the
// content height. At the bottom, the older pages are dropped and page returns to 1, so the next
// pull asks for page 2 again.
void ZVTalkViewController::showLatest(const QList<ZVTalk> &talks)
{
    auto section = pageSection(talks);
    if (isAtBottom()) {
        // Reading the newest: page 1 alone, as after a send, and down to its end.
        page = 1;
        items = { section };
        tableView()->reloadData();
        scrollToBottom();
        return;
    }
    // Reading older messages: they stay where they are; the new ones go below.
    const QSet<QString> shown = shownTalkIds();
    QList<ZVTableRow> fresh;
    // With 7, 8, 9 shown and 8, 9, 10 received, only 10 is added. It goes into the last section,
    // which holds the newest messages.
    for (const ZVTableRow &row : section->items) {
        if (!shown.contains(talkIdOf(row)))
            fresh.append(row);
    }
    // Nothing new means no reload and no tip, which is the usual outcome of a timed fetch in a
    // quiet chat.
    if (fresh.isEmpty())
        return;
    if (items.isEmpty())
        items.append(ZVBaseTableSectionItem::sectionItem());
    items.last()->items.append(fresh);
    tableView()->reloadData();
    setNewMessageTipShown(true);
}

void ZVTalkViewController::doSendMsg()
{
    doSend();
}

void ZVTalkViewController::doSend()
{
    const QString text = ui.inputTextField->text();
    if (text.isEmpty())
        return;
    ZVSendOptions options;
    options.kind = kSendKind;
    options.loadingText = QStringLiteral("正在发送");
    // A failed send keeps the text and offers no retry.
    options.onFailure = failureWithoutRetry(QStringLiteral("网络错误"));
    const ZVAppointments &a = *m_appointments;
    send(
        ZVAppointmentsApi::chat(a.appointmentsId, ZVSettings::uid(), a.person.personId, text),
        [this](const ZVReply &) {
            ui.inputTextField->clear();
            // Idle turns the reload into a request for page 1, so the sent message appears as the
            // service returns it and the table scrolls down to it.
            tableRequestStatus = StatusIdle;
            loadData();
        },
        std::move(options));
}

Platform::TableViewCell *ZVTalkViewController::tableViewCellForRowAtIndexPath(
    Platform::TableView *table, const Platform::IndexPath &indexPath)
{
    const ZVTableRow row = tableViewRowItemForRowAtIndexPath(table, indexPath);
    // The two row types use separate identifiers, so a reused cell has the class it is cast to.
    // Other rows are left to the paging base.
    if (row.itemAs<ZVTalkToListRowItem>()) {
        auto *cell = static_cast<ZVTalkToListTableViewCell *>(table->dequeueReusableCellWithIdentifier(kToIdentifier));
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
    // Asks for the shared base type, so one test covers both kinds of message; the height was
    // stored when the row was made and is not measured again here.
    if (auto item = tableViewRowItemForRowAtIndexPath(table, indexPath).itemAs<ZVTalkListRowItem>())
        return item->rowHeight;
    return ZVBasePullTableViewController::tableViewHeightForRowAtIndexPath(table, indexPath);
}
