/*
 * Checks addresses against a short list of schemes, then hands those that pass to the desktop or,
 * while recording, writes them down. canOpenURL() is the gate for both forms of openURL(). The
 * form with a callback also asks xdg-mime about schemes other than web ones, so its answer may
 * come within the call or later from the process's signals. The recording state is shared by the
 * whole process and lasts until it is changed.
 */
#include "UrlOpener.h"

#include <QDebug>
#include <QDesktopServices>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

namespace Platform {

namespace {
struct State {
    bool recording = false;
    QList<QUrl> opened;
    QStringList withoutHandler;
};

State &state()
{
    static State s;
    return s;
}

bool isWeb(const QString &scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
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
    if (isWeb(scheme) && url.host().isEmpty())
        return false;
    // The number goes in the path ("tel:4008001234"); one in the host part ("tel://...") has
    // already been read as an address and no longer is the number.
    if (scheme == QLatin1String("tel") && (!url.host().isEmpty() || url.path().isEmpty()))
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
    // Tested after the gate, so a refused address is never written down, just as it would never be
    // opened.
    if (s.recording) {
        s.opened << url;
        return true;
    }
    return QDesktopServices::openUrl(url);
}

void UrlOpener::openURL(const QUrl &url, QObject *context, std::function<void(bool opened)> done)
{
    // With a null `context`, or one destroyed meanwhile, `done` is not called at all.
    QPointer<QObject> guard(context);
    auto answer = [guard, done = std::move(done)](bool opened) {
        if (guard && done)
            done(opened);
    };
    if (!canOpenURL(url)) {
        openURL(url); // says why
        answer(false);
        return;
    }
    const QString scheme = url.scheme().toLower();
    State &s = state();
    if (s.recording) {
        // The scheme is tested first, so an address without a handler is answered with false and
        // is not recorded as opened.
        answer(!s.withoutHandler.contains(scheme) && openURL(url));
        return;
    }
    if (isWeb(scheme)) {
        answer(openURL(url));
        return;
    }
    // xdg-open hands an address it has no handler for to a browser or nothing at all, and says
    // so only in its exit code after the fact; the desktop's default handler is asked first.
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    // With no way to ask, the answer is no, and the caller can show the address instead.
    if (query.isEmpty()) {
        answer(false);
        return;
    }
    // It has no parent, because it must outlive this call; whichever of the two handlers below
    // ends the query deletes it.
    auto *process = new QProcess;
    process->setProgram(query);
    process->setArguments(
        { QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/") + scheme });
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(
        process, &QProcess::finished, process, [process, url, answer](int code, QProcess::ExitStatus status) {
            // xdg-mime prints the handler's desktop entry. Output is required as well as exit code
            // 0, since having no handler can show as empty output alone.
            const bool handled
                = status == QProcess::NormalExit && code == 0 && !process->readAllStandardOutput().trimmed().isEmpty();
            process->deleteLater();
            answer(handled && openURL(url));
        });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, answer](QProcess::ProcessError error) {
        // A process that never started sends no finished(), so it is answered here. Answering
        // other errors too would call `done` twice.
        if (error != QProcess::FailedToStart)
            return; // a crash or a time-out still ends in finished()
        process->deleteLater();
        answer(false);
    });
    process->start();
}

QUrl UrlOpener::telURL(const QString &number)
{
    QString digits;
    // "+86 400-800" becomes "+86400800". A plus after the first kept character, a letter or a
    // non-ASCII digit makes the whole number invalid rather than being dropped.
    for (const QChar c : number) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c == QLatin1Char('+') && digits.isEmpty()))
            digits += c;
        else if (c != QLatin1Char(' ') && c != QLatin1Char('-'))
            return QUrl(); // not a number
    }
    if (digits.isEmpty())
        return QUrl();
    QUrl url;
    url.setScheme(QStringLiteral("tel"));
    url.setPath(digits);
    return url;
}

void UrlOpener::setRecording(bool recording)
{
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

void UrlOpener::setRecordedSchemesWithoutHandler(const QStringList &schemes)
{
    state().withoutHandler = schemes;
}

} // namespace Platform
