/*
 * Splits a form body by searching for the boundary named in the content type, copying each part's
 * headers and bytes into a Part. The position moves from delimiter to delimiter, and parts
 * completed before a break in the structure are still returned. headerParameter serves both the
 * boundary lookup and the names inside each part.
 */
#include "MultipartParser.h"

QByteArray MultipartParser::headerParameter(const QByteArray &header, const QByteArray &name)
{
    const QList<QByteArray> pieces = header.split(';');
    for (QByteArray piece : pieces) {
        piece = piece.trimmed();
        const qsizetype eq = piece.indexOf('=');
        // This skips pieces without a name before the equals sign, such as the leading form-data.
        if (eq <= 0)
            continue;
        if (piece.left(eq).trimmed().compare(name, Qt::CaseInsensitive) != 0)
            continue;
        QByteArray value = piece.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}

QList<MultipartParser::Part> MultipartParser::parse(const QByteArray &body, const QByteArray &contentType)
{
    QList<Part> parts;
    const QByteArray boundary = headerParameter(contentType, "boundary");
    if (boundary.isEmpty())
        return parts;
    const QByteArray delimiter = "--" + boundary;
    // Anything before the first delimiter is ignored.
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            break; // closing delimiter
        if (body.mid(pos, 2) == "\r\n")
            pos += 2;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", pos);
        if (headersEnd < 0)
            break;
        // The line break before a delimiter belongs to the delimiter, so it is left out of the
        // body. Line breaks within the content stay untouched, which keeps binary uploads intact.
        const qsizetype next = body.indexOf("\r\n" + delimiter, headersEnd + 4);
        if (next < 0)
            break;
        Part part;
        for (const QByteArray &line : body.mid(pos, headersEnd - pos).split('\n')) {
            const QByteArray trimmed = line.trimmed();
            const qsizetype colon = trimmed.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray header = trimmed.left(colon).trimmed().toLower();
            const QByteArray value = trimmed.mid(colon + 1).trimmed();
            if (header == "content-disposition") {
                part.name = QString::fromUtf8(headerParameter(value, "name"));
                part.fileName = QString::fromUtf8(headerParameter(value, "filename"));
            } else if (header == "content-type") {
                part.contentType = value;
            }
        }
        part.body = body.mid(headersEnd + 4, next - headersEnd - 4);
        parts.append(part);
        // Adding 2 steps over that line break and lands on the dashes, where the loop expects a
        // delimiter to start.
        pos = next + 2;
    }
    return parts;
}
