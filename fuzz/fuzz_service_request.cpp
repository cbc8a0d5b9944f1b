// A request's query, Content-Type and body as the service reads them. The input is
// "<encoded query>\n<Content-Type>\n<body>"; missing lines are empty.
#include "ServiceRequest.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Cuts the input into the three parts of a request, parses them and aborts when a basic rule is
// broken: the body keeps its size, file data is no larger than the body, and each form field has a
// name that is also in the set of names. The form parser gets the whole input as well, so it is
// tried whatever the Content-Type says.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype first = input.indexOf('\n');
    const qsizetype second = first < 0 ? -1 : input.indexOf('\n', first + 1);
    const QByteArray query = first < 0 ? input : input.left(first);
    // For "a=1\ntext/plain\nhi" the breaks are at 3 and 14, so the type is the 10 characters from
    // 4 and the body starts at 15. Without a second break the type runs to the end.
    const QByteArray contentType
        = first < 0 ? QByteArray() : input.mid(first + 1, second < 0 ? -1 : second - first - 1);
    const QByteArray body = second < 0 ? QByteArray() : input.mid(second + 1);

    const ServiceRequest request = ServiceRequest::fromContent(query, contentType, body);
    if (request.bodySize() != body.size() || request.fileData().size() > body.size())
        std::abort();
    for (const char *name : { "uid", "usertoken", "password", "file", "imei" })
        (void)request.param(QString::fromLatin1(name));

    QSet<QString> names;
    const QHash<QString, QString> form = ServiceRequest::parseForm(input, &names);
    for (auto it = form.begin(); it != form.end(); ++it)
        if (it.key().isEmpty() || !names.contains(it.key()))
            std::abort();
    return 0;
}
