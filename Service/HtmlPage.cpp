/*
 * Wraps a title and ready markup in one fixed HTML document and adds headers that limit caching,
 * referrers, scripts and framing. render() escapes the title itself but places the body as it is,
 * so callers must pass outside text through escape() while building the body.
 */
#include "HtmlPage.h"

#include "Envelope.h"

ServiceReply HtmlPage::render(const QString &title, const QString &bodyHtml, int httpStatus)
{
    // Both texts go in with a single two-argument arg() call, which substitutes in one pass: a %2
    // inside the title stays as typed. Two chained calls would replace it with the body.
    const QString html
        = QStringLiteral("<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
                         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                         "<title>%1</title><style>"
                         "body{margin:0;padding:16px;font-family:sans-serif;background:#f2f2f2;color:#333}"
                         "h1{font-size:18px;color:#20bcb5}"
                         "ul{list-style:none;padding:0}"
                         "li{background:#fff;margin:8px 0;padding:12px;border-radius:6px;display:flex;"
                         "justify-content:space-between}"
                         "input[type=text]{width:100%;box-sizing:border-box;padding:8px;font-size:16px}"
                         "button{margin:12px 8px 0 0;padding:8px 20px;font-size:16px}"
                         ".error{color:#c00}"
                         "</style></head><body>%2</body></html>\n")
              .arg(escape(title), bodyHtml);
    ServiceReply reply = Envelope::page("text/html; charset=utf-8", html.toUtf8(), httpStatus);
    // These pages may name the user; keep them out of caches.
    reply.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("no-store")));
    reply.headers.append(qMakePair(QByteArray("Referrer-Policy"), QByteArray("no-referrer")));
    // No scripts, no framing by other sites, forms only back to this site.
    reply.headers.append(qMakePair(QByteArray("Content-Security-Policy"),
        QByteArray("default-src 'none'; style-src 'unsafe-inline'; img-src 'self'; form-action 'self'; "
                   "frame-ancestors 'none'")));
    return reply;
}

QString HtmlPage::escape(const QString &text)
{
    QString out = text.toHtmlEscaped();
    // toHtmlEscaped() leaves the single quote alone, so it is replaced here. This must come
    // second, or the ampersand of the new entity would itself be escaped: it's becomes it&#39;s,
    // not it&amp;#39;s.
    out.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
    return out;
}
