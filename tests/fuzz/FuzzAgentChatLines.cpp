#include "fuzz/FuzzTargets.h"

#include <algorithm>
#include <functional>
#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QTextBoundaryFinder>

#include "core/service/AgentChatEvent.h"
#include "core/service/AgentChatLine.h"
#include "core/service/AgentChatLineBuffer.h"
#include "fuzz/FuzzSupport.h"

using FuzzSupport::require;

namespace {

// What a whole body delivers, read the way the stream reads it: lines in order, stopping at an
// error or `done`, and the unterminated rest once the body ends.
struct Outcome {
    QList<AgentChatEvent> events;
    std::optional<QString> error;
    bool done = false;

    bool operator==(const Outcome &) const = default;
};

qsizetype graphemeCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

// The plain-delta shortcut and the JSON decoder must agree: a space after the prefix is still
// the same event, but only the full decoder takes it.
void checkLine(QByteArrayView line, const AgentChatLine::Decoded &decoded)
{
    require(!line.contains('\n') && !line.contains('\r'), "a line holds no terminator");
    require(!decoded.error || (decoded.events.isEmpty() && !decoded.done),
            "an error line delivers nothing else");
    for (const AgentChatEvent &event : decoded.events) {
        if (event.kind != AgentChatEvent::Kind::Dropped)
            continue;
        require(decoded.events.size() == 1, "a dropped line is one event");
        const QString whole = QString::fromUtf8(line);
        require(whole.startsWith(event.text), "a dropped line keeps the line's beginning");
        require(graphemeCount(event.text) <= AgentChatLine::droppedLineLength,
                "a dropped line keeps at most 200 characters");
    }
    if (!line.startsWith("data: "))
        return;
    const QByteArray spaced = "data:  " + line.sliced(6).toByteArray();
    const AgentChatLine::Decoded viaDocument = AgentChatLine::decode(spaced);
    const bool dropped =
        decoded.events.size() == 1 && decoded.events.first().kind == AgentChatEvent::Kind::Dropped;
    if (dropped) {
        require(viaDocument.events.size() == 1 &&
                    viaDocument.events.first().kind == AgentChatEvent::Kind::Dropped,
                "a dropped line stays dropped with a leading space");
    } else {
        require(viaDocument == decoded, "the plain-delta shortcut decodes as the JSON decoder");
    }
}

// Feeds `body` in the pieces `nextPiece` cuts (a length for the bytes still to come).
Outcome read(QByteArrayView body, const std::function<qsizetype(qsizetype)> &nextPiece)
{
    Outcome outcome;
    auto deliver = [&](QByteArrayView line) {
        const AgentChatLine::Decoded decoded = AgentChatLine::decode(line);
        checkLine(line, decoded);
        if (decoded.error) {
            outcome.error = decoded.error;
            return false;
        }
        outcome.events << decoded.events;
        outcome.done = decoded.done;
        return !decoded.done;
    };
    AgentChatLineBuffer lines;
    qsizetype offset = 0;
    while (offset < body.size()) {
        const qsizetype length =
            std::clamp<qsizetype>(nextPiece(body.size() - offset), 1, body.size() - offset);
        lines.append(body.sliced(offset, length));
        offset += length;
        QByteArrayView line;
        while (lines.nextLine(line)) {
            if (!deliver(line))
                return outcome;
        }
    }
    QByteArray rest;
    if (lines.takeRest(rest))
        deliver(rest);
    return outcome;
}

} // namespace

namespace FuzzTargets {

int agentChatLines(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte seeds where the body is cut; the rest is the body.
    const unsigned seed = data[0];
    const QByteArrayView body(data + 1, qsizetype(size - 1));

    const Outcome whole = read(body, [](qsizetype left) { return left; });
    const Outcome bytewise = read(body, [](qsizetype) { return 1; });
    require(bytewise == whole, "a body fed byte by byte gives the events of the whole body");

    unsigned state = seed * 2654435761u + 1;
    const Outcome pieces = read(body, [&state](qsizetype) {
        state = state * 1103515245u + 12345u;
        return qsizetype(1 + (state >> 16) % 23);
    });
    require(pieces == whole, "a body fed in any pieces gives the events of the whole body");

    // Cut right after every carriage return, where a CRLF pair is split between two pieces.
    const Outcome afterCarriageReturns = read(body, [&body](qsizetype left) {
        const qsizetype start = body.size() - left;
        const qsizetype cr = body.indexOf('\r', start);
        return cr < 0 ? left : cr - start + 1;
    });
    require(afterCarriageReturns == whole,
            "a CRLF split between two pieces ends one line, not two");
    return 0;
}

} // namespace FuzzTargets
