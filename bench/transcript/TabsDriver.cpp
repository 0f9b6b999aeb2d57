// The transcript-tabs benchmark's driver (run offscreen): ten agent tabs of 200 messages each.
//   ours  one conversation per tab in the agent pane's transcript stack (TranscriptTabs)
//   peer  a QStackedWidget of ten bare QTextBrowsers, each given the same conversation's
//         messages as one markdown text on its first show
// Each tab but the first is shown once (open), then the tabs are switched through three times
// (switch) and each tab is scrolled top to bottom in 10 jumps (scroll). Frames are timed from the
// input to the end of the last paint it brought about. Prints one line of "<name>_median=…
// <name>_p95=… <name>_worst=…", "stall_<phase>=<ms>" (the longest single pass of the event loop in
// that phase; stall_<phase>_by names the receiver class and event type of the longest delivery in
// it) and "rss=<MB>", the resident memory at the end.
#include <cstdio>
#include <functional>
#include <string>

#include <QFile>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextBrowser>

#include "../common/FrameClockApplication.h"
#include "../common/FrameReport.h"
#include "../common/FrameTimes.h"
#include "TranscriptCorpus.h"
#include "core/agent/AgentConversation.h"
#include "ui/agent/TranscriptTabs.h"
#include "ui/agent/TranscriptTextView.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int Tabs = 10;
constexpr int MessagesPerTab = 200;
constexpr int Rounds = 3;
constexpr int Jumps = 10;
constexpr int Width = 900;
constexpr int Height = 700;

FrameClockApplication *app()
{
    return FrameClockApplication::instance();
}

FrameReport report("transcript-tabs");

// The resident memory of this process, in MB, from /proc.
double residentMb()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

QList<QList<AgentMessage>> conversations()
{
    SeededRandom random(0x7AB5ULL);
    QList<QList<AgentMessage>> all;
    for (int i = 0; i < Tabs; ++i)
        all.append(TranscriptCorpus::conversation(random, MessagesPerTab));
    return all;
}

// The switches and scrolls shared by ours and the peer: `show(i)` brings tab i forward and
// `viewOf(i)` is its scroll area.
void timeTabs(const std::function<void(int)> &show,
              const std::function<QAbstractScrollArea *(int)> &viewOf)
{
    // Tab 0 is shown with the window; the others are made on their first show.
    app()->runUntil([&] { return app()->lastPaint(viewOf(0)->viewport()) > 0; });
    FrameTimes opened;
    for (int i = 1; i < Tabs; ++i)
        opened.add(report.frame(nullptr, [&] { show(i); }));
    report.note("open", opened);
    report.noteStall("open");

    FrameTimes switched;
    for (int round = 0; round < Rounds; ++round) {
        for (int i = 0; i < Tabs; ++i)
            switched.add(report.frame(viewOf(i)->viewport(), [&] { show(i); }));
    }
    report.note("switch", switched);
    report.noteStall("switch");

    FrameTimes scrolled;
    for (int i = 0; i < Tabs; ++i) {
        show(i);
        app()->settle(50);
        QScrollBar *bar = viewOf(i)->verticalScrollBar();
        bar->setValue(0);
        app()->settle(20);
        for (int jump = 1; jump <= Jumps; ++jump) {
            const int value = int(qint64(bar->maximum()) * jump / Jumps);
            scrolled.add(report.frame(viewOf(i)->viewport(), [&] { bar->setValue(value); }));
        }
    }
    report.note("scroll", scrolled);
    report.noteStall("scroll");
}

int runOurs()
{
    QList<AgentConversation *> open;
    for (const QList<AgentMessage> &messages : conversations())
        open.append(
            new AgentConversation(QUuid::createUuid(), std::nullopt, std::nullopt, messages, qApp));
    TranscriptTabs stack;
    stack.resize(Width, Height);
    stack.showConversation(open, open.first());
    stack.show();
    timeTabs([&](int i) { stack.showConversation(open, open.at(i)); },
             [&](int i) { return stack.viewFor(open.at(i)->id()); });
    return 0;
}

QString markdownOf(const QList<AgentMessage> &messages)
{
    QString text;
    for (const AgentMessage &message : messages)
        text += (message.isUser() ? u"**You:** "_s : QString()) + message.text + u"\n\n"_s;
    return text;
}

// Each browser gets its markdown on its first show, as ours renders a conversation then.
int runPeer()
{
    const QList<QList<AgentMessage>> all = conversations();
    QStackedWidget stack;
    stack.resize(Width, Height);
    QList<QTextBrowser *> views;
    for (qsizetype i = 0; i < all.size(); ++i) {
        auto *view = new QTextBrowser(&stack);
        stack.addWidget(view);
        views.append(view);
    }
    const auto show = [&](int i) {
        if (views.at(i)->document()->isEmpty())
            views.at(i)->setMarkdown(markdownOf(all.at(i)));
        stack.setCurrentWidget(views.at(i));
    };
    show(0);
    stack.show();
    timeTabs(show, [&](int i) { return views.at(i); });
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    FrameClockApplication application(argc, argv);
    const QStringList args = application.arguments();
    int status = 2;
    if (args.size() == 2 && args.at(1) == u"ours")
        status = runOurs();
    else if (args.size() == 2 && args.at(1) == u"peer")
        status = runPeer();
    else
        std::fprintf(stderr, "usage: %s ours | peer\n", argv[0]);
    if (status == 0) {
        report.noteValue("rss", residentMb());
        std::printf("%s\n", report.fields().c_str() + 1);
    }
    std::fflush(stdout);
    // The figures are out; tearing the views down is no part of them.
    std::_Exit(status);
}
