#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// multipart/form-data bodies, split into their parts. Pure (Qt Core only), so the test
// support's scripted peer reads uploads with the very same rules.
class MultipartParser {
public:
    struct Part {
        QString name;
        QString fileName; // empty for plain fields
        QByteArray contentType;
        QByteArray body;
    };

    // The parts up to the closing delimiter; a part cut short ends the list.
    static QList<Part> parse(const QByteArray &body, const QByteArray &contentType);

    // One parameter of a header such as Content-Type or Content-Disposition, quoted or not:
    // boundary="x", name=file.
    static QByteArray headerParameter(const QByteArray &header, const QByteArray &name);
};
