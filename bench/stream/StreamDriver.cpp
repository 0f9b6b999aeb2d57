// Reads one agent turn from URL with SlateboxAPI::agentChat, decoding every event, and prints
// how many events arrived. Exits 1 when the stream failed.
#include <cstdio>

#include <QCoreApplication>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include "core/base/UserFacingError.h"
#include "core/service/AgentChatHandle.h"
#include "core/service/SlateboxAPI.h"

namespace {

// A non-empty error marks the run as failed; main then ignores the counts.
struct Count {
    long events = 0;
    long characters = 0;
    QString error;
};

// The API is taken by value, so the coroutine frame holds its own copy across every suspension.
QCoro::Task<Count> countEvents(SlateboxAPI api)
{
    AgentChatBody body;
    body.model = u"auto"_qs;
    body.mode = u"ask"_qs;
    body.messages = {AgentChatBody::Message{u"user"_qs, u"Go"_qs, {}, {}, {}}};
    body.context.title = u"Bench"_qs;
    body.context.type = u"film"_qs;
    Count count;
    try {
        auto stream = api.agentChat(body, AgentChatHandle());
        // Each co_await suspends until the next decoded event or the end of the stream.
        for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it) {
            ++count.events;
            // Counts UTF-16 code units of each event's text, not bytes received.
            count.characters += (*it).text.size();
        }
    } catch (const UserFacingError &error) {
        count.error = error.message();
    }
    co_return count;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s URL\n", argv[0]);
        return 2;
    }
    // waitFor runs an event loop until the task finishes, so the stream's network work proceeds
    // here.
    const Count count =
        QCoro::waitFor(countEvents(SlateboxAPI(QUrl(QString::fromUtf8(argv[1])), std::nullopt)));
    if (!count.error.isEmpty()) {
        std::fprintf(stderr, "stream failed: %s\n", qPrintable(count.error));
        return 1;
    }
    // Output is printed only for a stream that ended without a caught error.
    std::printf("%ld events, %ld characters\n", count.events, count.characters);
    return 0;
}
