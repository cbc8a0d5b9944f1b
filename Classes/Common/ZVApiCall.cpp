/*
 * Collects the parts of one request through setters that return the call itself, so they can be
 * chained, and makeRequest() passes them to a new ZVHTTPRequest without changing the call, which
 * can therefore make further requests.
 */
#include "ZVApiCall.h"

#include "ZVConfig.h"
#include "ZVHTTPRequest.h"

ZVApiCall::ZVApiCall(QLatin1StringView endpoint)
    : m_endpoint(endpoint)
    , m_url(ZVConfig::apiUrl(m_endpoint))
{
}

// m_endpoint stays empty, which makes endpoint() answer with the address.
ZVApiCall ZVApiCall::withURL(const QString &url)
{
    ZVApiCall call;
    call.m_url = url;
    return call;
}

// A repeated key keeps its first place and takes the new value: a=1, b=2, a=3 gives a=3, b=2.
ZVApiCall &ZVApiCall::param(const QString &key, const QVariant &value)
{
    for (auto &entry : m_params) {
        if (entry.first == key) {
            entry.second = value;
            return *this;
        }
    }
    m_params.append({ key, value });
    return *this;
}

ZVApiCall &ZVApiCall::upload(const QByteArray &jpeg)
{
    m_jpeg = jpeg;
    return *this;
}

ZVApiCall &ZVApiCall::withoutEnvelope()
{
    m_checksEnvelope = false;
    return *this;
}

QVariant ZVApiCall::value(const QString &key) const
{
    for (const auto &entry : m_params) {
        if (entry.first == key)
            return entry.second;
    }
    // An invalid QVariant marks a key that was not set.
    return {};
}

ZVHTTPRequest *ZVApiCall::makeRequest(QObject *parent) const
{
    ZVHTTPRequest *request = ZVHTTPRequest::requestWithURL(m_url, parent);
    request->setPostValues(m_params);
    if (!m_jpeg.isEmpty())
        request->setUploadData(m_jpeg);
    request->setDoNotCheckResponseErr(!m_checksEnvelope);
    return request;
}
