/*
 * Gives transfers one shared network manager and watches all their deadlines with a single
 * scheduled check. watch() adds a transfer and makes sure a check comes no later than its
 * deadline; checkDeadlines() times out those that are due and sets the next check for the rest.
 */
#include "HttpClient.h"

#include "HttpTransfer.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>

#include <algorithm>

namespace Platform {

HttpClient &HttpClient::shared()
{
    static HttpClient *client = new HttpClient;
    return *client;
}

QNetworkAccessManager *HttpClient::manager()
{
    if (!m_manager) {
        m_manager = new QNetworkAccessManager(QCoreApplication::instance());
        // No cache of its own: pictures bring theirs (ImageLoader); transfers never use it.
        m_manager->setCache(nullptr);
        m_manager->setAutoDeleteReplies(false);
    }
    return m_manager;
}

HttpTransfer *HttpClient::transferWithURL(const QUrl &url, QObject *parent)
{
    return new HttpTransfer(url, parent);
}

int HttpClient::transfersAwaitingStart() const
{
    return int(std::count_if(m_watched.begin(), m_watched.end(),
        [](const QPointer<HttpTransfer> &t) { return t && t->isExecuting() && !t->m_startedDelivered; }));
}

void HttpClient::watch(HttpTransfer *transfer)
{
    // Finished and deleted transfers are swept out once the list reaches 32; running ones stay, so
    // it can grow beyond that.
    if (m_watched.size() >= 32) {
        std::erase_if(m_watched, [](const QPointer<HttpTransfer> &t) { return !t || !t->isExecuting(); });
    }
    m_watched.emplace_back(transfer);
    ensureCheckBy(transfer->deadline());
}

void HttpClient::ensureCheckBy(double deadline)
{
    Clock &clock = Clock::instance();
    // An earlier check is enough, since it sets the next one itself. With a check at 5, a deadline
    // of 8 changes nothing, while one of 3 replaces it.
    if (m_check != 0 && clock.isScheduled(m_check) && m_checkAt <= deadline)
        return;
    clock.cancel(m_check);
    m_checkAt = deadline;
    m_check = clock.schedule(deadline - clock.elapsed(), [this] {
        m_check = 0;
        checkDeadlines();
    });
}

void HttpClient::checkDeadlines()
{
    // The small margin keeps a check that fires a hair early from missing the deadline it was set
    // for.
    const double now = Clock::instance().elapsed() + 1e-6;
    std::vector<QPointer<HttpTransfer>> due;
    std::vector<QPointer<HttpTransfer>> waiting;
    double earliest = 0;
    for (const QPointer<HttpTransfer> &t : m_watched) {
        if (!t || !t->isExecuting())
            continue;
        if (t->deadline() <= now) {
            due.push_back(t);
        } else {
            earliest = waiting.empty() ? t->deadline() : std::min(earliest, t->deadline());
            waiting.push_back(t);
        }
    }
    m_watched = std::move(waiting);
    if (!m_watched.empty())
        ensureCheckBy(earliest);
    // Last: a failing transfer's listeners may start or end others.
    for (const QPointer<HttpTransfer> &t : due) {
        // Tested again because a listener called earlier in this loop may have ended or deleted
        // this transfer, or moved its deadline.
        if (t && t->isExecuting() && t->deadline() <= now)
            t->timedOut();
    }
}

} // namespace Platform
