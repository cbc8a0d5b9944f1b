/*
 * Lazily creates one process-wide network manager, which lives as long as the application object,
 * and makes transfers owned by the given parent.
 */
#include "HttpClient.h"

#include "HttpTransfer.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>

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
        // Replies are cached nowhere: every transfer goes to the network.
        m_manager->setCache(nullptr);
        // Finished replies stay alive until whoever took them deletes them.
        m_manager->setAutoDeleteReplies(false);
    }
    return m_manager;
}

HttpTransfer *HttpClient::transferWithURL(const QUrl &url, QObject *parent)
{
    return new HttpTransfer(url, parent);
}

} // namespace Platform
