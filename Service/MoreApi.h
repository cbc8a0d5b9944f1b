#pragma once

#include "ServiceReply.h"

#include <QString>

struct ServiceContext;
class ServiceRequest;
class ServiceRouter;

// The more menu's endpoints: the version check, the feedback picture upload and feedback.
class MoreApi {
public:
    static constexpr int MaxFeedbackCharacters = 300;
    static constexpr int MaxContactCharacters = 100;

    // `latestVersion` empty: every client counts as up to date.
    MoreApi(ServiceContext &ctx, const QString &latestVersion, const QString &updateUrl);
    void registerRoutes(ServiceRouter &router);

    ServiceReply getLastVersion(const ServiceRequest &request);
    ServiceReply uploadCommonImage(qint64 caller, const ServiceRequest &request);
    ServiceReply feedback(qint64 caller, const ServiceRequest &request);

    // Characters as people count them: code points, so a character outside the BMP is one.
    static qsizetype characterCount(const QString &text);

private:
    ServiceContext &m_ctx;
    QString m_latestVersion;
    QString m_updateUrl;
};
