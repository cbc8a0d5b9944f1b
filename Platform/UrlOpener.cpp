/*
 * Checks addresses against a short list of schemes and passes accepted ones to the desktop, or to
 * a list in memory while recording. openURL() asks canOpenURL() first in both modes, so a refused
 * address is not recorded either. The recording flag and the list are shared by the whole process
 * and have no lock.
 */
#include "UrlOpener.h"

#include <QDebug>
#include <QDesktopServices>

namespace Platform {

namespace {
struct State {
    bool recording = false;
    QList<QUrl> opened;
};

State &state()
{
    static State s;
    return s;
}
} // namespace

QStringList UrlOpener::allowedSchemes()
{
    return { QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("tel"), QStringLiteral("mailto"),
        QStringLiteral("sms") };
}

bool UrlOpener::canOpenURL(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (!allowedSchemes().contains(scheme))
        return false;
    // A web address needs a host; one that has just a path is refused.
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && url.host().isEmpty())
        return false;
    // "tel://4008001234" keeps the number in the host part; "tel:4008001234" in the path.
    if (scheme == QLatin1String("tel") && url.host().isEmpty() && url.path().isEmpty())
        return false;
    return true;
}

bool UrlOpener::openURL(const QUrl &url)
{
    if (!canOpenURL(url)) {
        qInfo().noquote() << "refusing to open an address with scheme" << url.scheme();
        return false;
    }
    State &s = state();
    if (s.recording) {
        s.opened << url;
        return true;
    }
    return QDesktopServices::openUrl(url);
}

void UrlOpener::setRecording(bool recording)
{
    // Switching the mode keeps the addresses already recorded; clearOpenedUrls() is what empties
    // them.
    state().recording = recording;
}

bool UrlOpener::isRecording()
{
    return state().recording;
}

QList<QUrl> UrlOpener::openedUrls()
{
    return state().opened;
}

void UrlOpener::clearOpenedUrls()
{
    state().opened.clear();
}

} // namespace Platform
