#pragma once

#include "ServiceReply.h"

#include <QString>

// The stand-in's small server-made pages: a UTF-8 document for a phone screen. Everything
// that came from outside goes through escape() before it is placed in one.
class HtmlPage {
public:
    // `bodyHtml` is markup already; `title` is plain text.
    static ServiceReply render(const QString &title, const QString &bodyHtml, int httpStatus = 200);
    // Text for element content and double-quoted attribute values.
    static QString escape(const QString &text);
};
