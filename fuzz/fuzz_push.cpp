// The push channel's text messages, with the payload read as the app delegate reads it, and
// the URL hand-over lines as a running client reads them from a connection. The first byte
// chooses: even, a push message; odd, hand-over bytes arriving in pieces of (byte / 2 + 1).
#include "PushRegistry.h"
#include "UrlSchemeRouter.h"
#include "ZVAppointments.h"
#include "ZVDictionary.h"
#include "ZVLiveEvent.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using Platform::PushRegistry;
using Platform::UrlSchemeRouter;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int mode = data[0];
    const QByteArray input(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    if (mode % 2 == 0) {
        const PushRegistry::ChannelMessage message = PushRegistry::readMessage(QString::fromUtf8(input));
        using Kind = PushRegistry::ChannelMessage::Kind;
        if (message.kind == Kind::Token && message.token.size() != 32)
            std::abort();
        if (message.kind == Kind::Push) {
            (void)ZVDictionary(message.payload).getValidStringValueFromDic("user_msg");
            if (const auto event = ZVLiveEvent::fromPayload(message.payload)) {
                if (event->eid.isEmpty())
                    std::abort();
                ZVAppointments record;
                record.appointmentsId = event->eid;
                if (event->applyTo(record) && record.state() != event->state)
                    std::abort();
            }
        }
        return 0;
    }

    const qsizetype piece = mode / 2 + 1;
    QByteArray buffer;
    int count = 0;
    int heard = 0;
    const auto handler = [&heard](const QUrl &url) {
        if (!url.isValid() || url.scheme().isEmpty())
            std::abort();
        ++heard;
    };
    bool open = true;
    for (qsizetype at = 0; open && at < input.size(); at += piece) {
        buffer += input.mid(at, piece);
        open = UrlSchemeRouter::takeUrls(buffer, false, count, handler);
    }
    if (open)
        UrlSchemeRouter::takeUrls(buffer, true, count, handler);
    if (heard > UrlSchemeRouter::kMaxUrlsPerConnection)
        std::abort();
    return 0;
}
