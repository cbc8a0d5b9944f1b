#pragma once

#include "ServiceReply.h"
#include "ServiceRequest.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

// Maps request paths to handlers. API paths match exactly, case included ("Api/user_login"
// and "api/message_push" are different words); a prefix route serves a folder of pages.
class ServiceRouter {
public:
    using Handler = std::function<ServiceReply(const ServiceRequest &)>;

    void add(const QString &path, Handler handler);
    void addPrefix(const QString &prefix, Handler handler);

    ServiceReply dispatch(const ServiceRequest &request) const;

private:
    QHash<QString, Handler> m_exact;
    QList<QPair<QString, Handler>> m_prefixes;
};
