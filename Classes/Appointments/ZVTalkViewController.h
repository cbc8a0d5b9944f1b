#pragma once

#include "Clock.h"
#include "ZVAppointments.h"
#include "ZVBasePullTableViewController.h"
#include "ZVLiveEvent.h"
#include "ZVTalk.h"
#include "ui_ZVTalkViewController.h"

#include <QSet>

#include <memory>

// The chat of one appointment: newest message at the bottom, older pages pulled in from the
// top (each page its own section, stacked above), one line to send. The other party's messages
// come in while the screen is open: a live chat event reloads page 1 quietly (or, while the user
// reads older messages, adds the new ones below and shows the "新消息" tip); without a live
// channel page 1 is asked for every kFallbackPollInterval seconds while the window is active.
class ZVTalkViewController : public ZVScreen<Ui::ZVTalkViewController, ZVBasePullTableViewController> {
    Q_OBJECT
public:
    explicit ZVTalkViewController(std::shared_ptr<ZVAppointments> appointments, QObject *parent = nullptr);

    const std::shared_ptr<ZVAppointments> &appointments() const { return m_appointments; }

    static constexpr double kFallbackPollInterval = 10.0;
    // How close to the end of the list still counts as reading the newest message.
    static constexpr double kBottomSlack = 20.0;

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void scrollViewDidScroll(Platform::ScrollView *scrollView) override;
    // One page of history: page 1, or the next older one for a pull.
    void loadData() override;
    void reloadTableViewDataSource() override;

    Platform::TableViewCell *tableViewCellForRowAtIndexPath(
        Platform::TableView *tableView, const Platform::IndexPath &indexPath) override;
    double tableViewHeightForRowAtIndexPath(
        Platform::TableView *tableView, const Platform::IndexPath &indexPath) override;

    // Asks for page 1 without any panel and shows what is new (a live event, the fallback poll).
    void refreshSilently();
    // Whether the newest message is in view (or the list fits).
    bool isAtBottom() const;
    bool isPollingForMessages() const { return m_fallbackPoll.isActive(); }

public Q_SLOTS:
    void doSendMsg();
    void doSend();
    // The "新消息" tip: down to the newest message.
    void doShowNewMessages();

protected:
    // One page of history in place: page 1 alone, a later page above those shown.
    void showHistory(const QList<ZVTalk> &talks, quint32 page);
    // Page 1 that came in quietly: shown alone at the bottom, or its new messages added below.
    void showLatest(const QList<ZVTalk> &talks);

private:
    std::shared_ptr<ZVBaseTableSectionItem> pageSection(const QList<ZVTalk> &talks) const;
    QSet<QString> shownTalkIds() const;
    bool liveEvent(const ZVLiveEvent &event);
    void updateFallbackPoll();
    void scrollToBottom();
    void setNewMessageTipShown(bool shown);

    std::shared_ptr<ZVAppointments> m_appointments;
    Platform::Timer m_fallbackPoll;
    bool m_onScreen = false;
    // A live refresh waits while a pull fetches an older page.
    bool m_refreshPending = false;
};
