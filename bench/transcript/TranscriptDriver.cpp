// The transcript benchmark's driver (run offscreen):
//   events FILE  writes the streamed reply, a 1,000,000-character markdown reply cut into
//                200,000 five-character `data: {"delta":"…"}` lines
//   stream URL   streams that reply from URL through SlateboxAPI::agentChat into the last message
//                of a 500-message conversation shown in a TranscriptTextView, and prints
//                "first=<ms> last=<ms> paints=<n> final=<ms>": milliseconds per 1,000 deltas over
//                the first and the last 10 % of the deltas, the view's paints meanwhile, and the
//                time to render and paint what was still pending after the last delta
//   switch       two 500-message conversations, each in its own view of the pane's transcript stack
//   (TranscriptTabs); prints
//                "median=<ms> best=<ms>" from setCurrentWidget to the end of the first paint of the
//                view brought forward, over 21 switches
//   tool-event   a 500-message conversation whose last reply is streaming, shown in a
//                TranscriptTextView; prints "tool=<ms> delta=<ms>": the medians, over 21 of each,
//                from a tool event (a note appended to the reply and a tool call stored on it, as
//                the agent turn does) and from a reply delta to the end of the first paint after it
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUrl>

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include "PaintClockApplication.h"
#include "TranscriptCorpus.h"
#include "core/agent/AgentConversation.h"
#include "core/base/UserFacingError.h"
#include "core/service/AgentChatHandle.h"
#include "core/service/SlateboxAPI.h"
#include "ui/agent/TranscriptTabs.h"
#include "ui/agent/TranscriptTextView.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype ReplyCharacters = 1'000'000;
constexpr qsizetype DeltaCount = 200'000;
constexpr qsizetype DeltasPerTenth = DeltaCount / 10;
constexpr int HistoryMessages = 500;
constexpr int Switches = 21;
constexpr int Events = 21;
constexpr int WindowWidth = 900;
constexpr int WindowHeight = 700;

PaintClockApplication *paintClock()
{
    return static_cast<PaintClockApplication *>(QCoreApplication::instance());
}

// Runs the event loop until `widget` has painted once (or five seconds have passed).
bool waitForPaint(QWidget *widget)
{
    QEventLoop loop;
    bool painted = false;
    paintClock()->watchPaints(widget, [&] {
        painted = true;
        loop.quit();
    });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    paintClock()->watchPaints(nullptr, {});
    return painted;
}

int writeEvents(const QString &path)
{
    SeededRandom random(0x7A5C12197ULL);
    const QString reply = TranscriptCorpus::reply(random, ReplyCharacters);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    const qsizetype size = ReplyCharacters / DeltaCount;
    for (qsizetype at = 0; at < reply.size(); at += size) {
        const QJsonObject event{{u"delta"_s, reply.mid(at, size)}};
        file.write("data: " + QJsonDocument(event).toJson(QJsonDocument::Compact) + '\n');
    }
    return 0;
}

struct StreamTimes {
    qint64 firstTenth = 0; // ns
    qint64 lastTenth = 0;  // ns
    qsizetype deltas = 0;
    QString error;
};

QCoro::Task<StreamTimes> streamReply(SlateboxAPI api, AgentConversation *conversation)
{
    AgentChatBody body;
    body.model = u"auto"_s;
    body.mode = u"ask"_s;
    body.messages = {AgentChatBody::Message{u"user"_s, u"Go"_s, {}, {}, {}}};
    body.context.title = u"Bench"_s;
    body.context.type = u"film"_s;
    const qsizetype last = conversation->messages().size() - 1;
    StreamTimes times;
    QElapsedTimer clock;
    qint64 lastTenthStart = 0;
    try {
        auto stream = api.agentChat(body, AgentChatHandle());
        for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it) {
            if ((*it).kind != AgentChatEvent::Kind::Delta)
                continue;
            if (times.deltas == 0)
                clock.start();
            if (times.deltas == DeltaCount - DeltasPerTenth)
                lastTenthStart = clock.nsecsElapsed();
            conversation->appendToMessageText(last, (*it).text);
            if (++times.deltas == DeltasPerTenth)
                times.firstTenth = clock.nsecsElapsed();
            // agentChat hands out every line already buffered without returning to the event
            // loop, and on loopback the whole reply is soon buffered: back to the loop after
            // each delta, as when deltas arrive one by one, so the view renders and paints as
            // it goes.
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        }
        times.lastTenth = clock.nsecsElapsed() - lastTenthStart;
    } catch (const UserFacingError &error) {
        times.error = error.message();
    }
    co_return times;
}

double msPerThousand(qint64 nanoseconds)
{
    return double(nanoseconds) / 1e6 / (double(DeltasPerTenth) / 1000.0);
}

int runStream(const QUrl &url)
{
    SeededRandom random(0x51A7EB0ULL);
    QList<AgentMessage> messages = TranscriptCorpus::conversation(random, HistoryMessages);
    messages.append(AgentMessage::user(u"Write it all out."_s));
    messages.append(AgentMessage::assistant());
    AgentConversation conversation(QUuid::createUuid(), std::nullopt, std::nullopt, messages);
    TranscriptTextView view;
    view.resize(WindowWidth, WindowHeight);
    view.setConversation(&conversation);
    view.show();
    if (!waitForPaint(view.viewport())) {
        std::fprintf(stderr, "the view never painted\n");
        return 1;
    }

    // The stream is timed on the whole conversation, as before it opened last screenful first.
    view.finishFilling();
    int paints = 0;
    paintClock()->watchPaints(view.viewport(), [&] { ++paints; });
    const StreamTimes times =
        QCoro::waitFor(streamReply(SlateboxAPI(url, std::nullopt), &conversation));
    QElapsedTimer settle;
    settle.start();
    view.flush();
    view.viewport()->repaint();
    const qint64 finalNs = settle.nsecsElapsed();
    paintClock()->watchPaints(nullptr, {});

    const qsizetype received = conversation.messages().constLast().text.size();
    if (!times.error.isEmpty() || times.deltas != DeltaCount || received != ReplyCharacters) {
        std::fprintf(stderr, "stream failed after %lld deltas, %lld characters: %s\n",
                     qlonglong(times.deltas), qlonglong(received), qPrintable(times.error));
        return 1;
    }
    std::printf("first=%.2f last=%.2f paints=%d final=%.1f\n", msPerThousand(times.firstTenth),
                msPerThousand(times.lastTenth), paints, double(finalNs) / 1e6);
    return 0;
}

int runSwitch()
{
    SeededRandom random(0xC0FFEEULL);
    AgentConversation first(QUuid::createUuid(), std::nullopt, std::nullopt,
                            TranscriptCorpus::conversation(random, HistoryMessages));
    AgentConversation second(QUuid::createUuid(), std::nullopt, std::nullopt,
                             TranscriptCorpus::conversation(random, HistoryMessages));
    // The agent pane's transcript stack: one view per open conversation.
    const QList<AgentConversation *> open{&first, &second};
    TranscriptTabs stack;
    stack.resize(WindowWidth, WindowHeight);
    stack.showConversation(open, &first);
    stack.show();
    TranscriptTextView *firstView = stack.currentView();
    // Both rendered and shown once before any switch is timed.
    bool shown = waitForPaint(firstView->viewport());
    stack.showConversation(open, &second);
    TranscriptTextView *secondView = stack.currentView();
    shown = waitForPaint(secondView->viewport()) && shown;
    firstView->finishFilling();
    secondView->finishFilling();
    if (!shown) {
        std::fprintf(stderr, "a view never painted\n");
        return 1;
    }

    std::vector<double> times;
    for (int i = 0; i < Switches; ++i) {
        AgentConversation *conversation = i % 2 == 0 ? &first : &second;
        TranscriptTextView *next = i % 2 == 0 ? firstView : secondView;
        QElapsedTimer clock;
        clock.start();
        stack.showConversation(open, conversation);
        if (!waitForPaint(next->viewport())) {
            std::fprintf(stderr, "switch %d never painted\n", i);
            return 1;
        }
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("median=%.2f best=%.2f\n", times[times.size() / 2], times.front());
    return 0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Milliseconds from `input` to the end of the first paint of `widget` after it; -1 without one.
double msToPaint(QWidget *widget, const std::function<void()> &input)
{
    QElapsedTimer clock;
    clock.start();
    input();
    return waitForPaint(widget) ? double(clock.nsecsElapsed()) / 1e6 : -1;
}

int runToolEvent()
{
    SeededRandom random(0x70013EULL);
    QList<AgentMessage> messages = TranscriptCorpus::conversation(random, HistoryMessages);
    messages.append(AgentMessage::user(u"Read the scenes and fix the shot list."_s));
    messages.append(AgentMessage::assistant(TranscriptCorpus::reply(random, 2'000)));
    AgentConversation conversation(QUuid::createUuid(), std::nullopt, std::nullopt, messages);
    const qsizetype last = messages.size() - 1;
    TranscriptTextView view;
    view.resize(WindowWidth, WindowHeight);
    view.setConversation(&conversation);
    view.show();
    if (!waitForPaint(view.viewport())) {
        std::fprintf(stderr, "the view never painted\n");
        return 1;
    }
    view.finishFilling();
    waitForPaint(view.viewport());

    std::vector<double> tool;
    std::vector<double> delta;
    for (int i = 0; i < Events; ++i) {
        tool.push_back(msToPaint(view.viewport(), [&] {
            conversation.appendToMessageText(last, u"\n\u00B7 Read: scene-%1.fountain\n"_s.arg(i));
            conversation.updateMessage(last, [i](AgentMessage &message) {
                if (!message.toolCalls)
                    message.toolCalls = QList<AgentToolCall>();
                message.toolCalls->append(AgentToolCall{
                    u"read_file"_s, u"{\"path\":\"scene-%1.fountain\"}"_s.arg(i), u"ok"_s});
            });
        }));
        delta.push_back(msToPaint(view.viewport(), [&] {
            conversation.appendToMessageText(last, u"The next words of the reply. "_s);
        }));
        if (tool.back() < 0 || delta.back() < 0) {
            std::fprintf(stderr, "event %d never painted\n", i);
            return 1;
        }
    }
    std::printf("tool=%.2f delta=%.2f\n", median(tool), median(delta));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    PaintClockApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == u"events")
        return writeEvents(args.at(2));
    if (args.size() == 3 && args.at(1) == u"stream")
        return runStream(QUrl(args.at(2)));
    if (args.size() == 2 && args.at(1) == u"switch")
        return runSwitch();
    if (args.size() == 2 && args.at(1) == u"tool-event")
        return runToolEvent();
    std::fprintf(stderr, "usage: %s events FILE | stream URL | switch | tool-event\n", argv[0]);
    return 2;
}
