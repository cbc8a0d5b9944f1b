#pragma once

#include "ZVLiveEvent.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

// The one place live events go through: the application delegate hands in each event that a
// push carries, and the open screens of an appointment (its chat, its detail, the lists)
// subscribe while they exist. A subscriber that shows the event itself takes it, so no alert
// is needed for it. The hub also knows whether the live channel is up; screens that would
// otherwise miss events (the chat) poll while it is down.
class ZVLiveEvents : public QObject {
    Q_OBJECT
public:
    // Answers true when the subscriber has shown the event itself (no alert for it).
    using Handler = std::function<bool(const ZVLiveEvent &event)>;

    static ZVLiveEvents *shared();

    // Until `owner` is destroyed or unsubscribes.
    void subscribe(QObject *owner, Handler handler);
    void unsubscribe(QObject *owner);

    // Every live subscriber hears the event; true when one of them took it.
    bool dispatch(const ZVLiveEvent &event);

    // The notice text of an event a screen took: the message poll hands out the same notice
    // again, and it needs no alert then either. At most kMaxTakenTexts are kept.
    static constexpr int kMaxTakenTexts = 20;
    void rememberTaken(const QString &noticeText);
    // True (and forgotten) when the text was taken.
    bool forgetTaken(const QString &noticeText);

    // Whether pushes reach this client now: the channel is registered and bound to the user.
    bool isLive() const { return m_live; }
    void setLive(bool live);

Q_SIGNALS:
    void liveChanged(bool live);

private:
    struct Subscriber {
        QPointer<QObject> owner;
        Handler handler;
    };
    QList<Subscriber> m_subscribers;
    QStringList m_taken;
    bool m_live = false;
};
