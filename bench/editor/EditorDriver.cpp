// The editor benchmark's driver (run offscreen). Builds a 50,000-line markdown file whose
// text differs from its baseline in 500 lines, shows it in a SourceEditor (markdown colours,
// gutter with change marks) and in a bare QPlainTextEdit, types one character at 21 places
// spread through the file (after 3 untimed ones) in each, and prints
//   "ours_line=<ms> ours_marks=<ms> peer=<ms>"
// medians from sending the key press to: the end of the repaint of the text and the gutter
// (ours_line), the end of the gutter's repaint after the diff of the new text is in place
// (ours_marks, which includes the gutter's debounce), and the end of the bare view's repaint;
// also the time the key press itself takes in ours (ours_press), before anything is painted,
// and how long the last repaints of ours' text and gutter took (text_paint, gutter_paint).
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>

#include "MarkdownCorpus.h"
#include "PaintTimesApplication.h"
#include "core/editor/SyntaxLanguage.h"
#include "ui/editor/CodeTextView.h"
#include "ui/editor/LineNumberGutterView.h"
#include "ui/editor/SourceEditor.h"

namespace {

constexpr qsizetype LineCount = 50'000;
constexpr qsizetype ChangedLines = 500;
constexpr int WarmUps = 3;
constexpr int Presses = 21;
constexpr int Width = 900;
constexpr int Height = 700;
constexpr qint64 TimeoutNs = 10'000'000'000;

PaintTimesApplication *app()
{
    return static_cast<PaintTimesApplication *>(QCoreApplication::instance());
}

// Runs the event loop until `done` holds; false after the time-out.
bool runUntil(const std::function<bool()> &done)
{
    const qint64 deadline = app()->now() + TimeoutNs;
    while (!done()) {
        if (app()->now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void settle(int ms)
{
    const qint64 until = app()->now() + qint64(ms) * 1'000'000;
    runUntil([until] { return app()->now() >= until; });
}

void pressKey(QWidget *target)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, u"x"_qs);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, u"x"_qs);
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::sendEvent(target, &release);
}

void placeCaretAtLine(QPlainTextEdit *view, int line)
{
    QTextCursor cursor(view->document()->findBlockByNumber(line));
    cursor.movePosition(QTextCursor::EndOfBlock);
    view->setTextCursor(cursor);
    view->centerCursor();
}

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int lineOfPress(int i)
{
    return int(LineCount / (WarmUps + Presses + 1) * (i + 1));
}

struct OursTimes {
    std::vector<double> press;
    std::vector<double> textPaint;
    std::vector<double> gutterPaint;
    std::vector<double> line;
    std::vector<double> marks;
};

OursTimes timeOurs(const QString &base, const QString &current)
{
    SourceEditor editor;
    editor.resize(Width, Height);
    editor.setLanguage(SyntaxLanguage::Markdown);
    editor.setBaseline(base);
    editor.setText(current);
    editor.show();
    CodeTextView *view = editor.textView();
    LineNumberGutterView *gutter = editor.gutter();
    app()->watch(view->viewport());
    app()->watch(gutter);
    qint64 diffAt = -1;
    QObject::connect(gutter, &LineNumberGutterView::diffChanged, [&] { diffAt = app()->now(); });

    OursTimes times;
    for (int i = 0; i < WarmUps + Presses; ++i) {
        placeCaretAtLine(view, lineOfPress(i));
        runUntil([&] { return !gutter->isDiffPending(); });
        settle(30);
        const qint64 start = app()->now();
        pressKey(view);
        const qint64 pressed = app()->now();
        const bool painted = runUntil([&] {
            return app()->lastPaint(view->viewport()) > start && app()->lastPaint(gutter) > start;
        });
        const qint64 lineDone =
            std::max(app()->lastPaint(view->viewport()), app()->lastPaint(gutter));
        const bool marked =
            runUntil([&] { return diffAt > start && app()->lastPaint(gutter) > diffAt; });
        if (!painted || !marked || !gutter->isDiffOf(editor.text())) {
            std::fprintf(stderr, "press %d: no repaint or no diff of the new text\n", i);
            std::exit(1);
        }
        if (i >= WarmUps) {
            times.press.push_back(ms(pressed - start));
            times.line.push_back(ms(lineDone - start));
            times.textPaint.push_back(ms(app()->lastPaintLength(view->viewport())));
            times.gutterPaint.push_back(ms(app()->lastPaintLength(gutter)));
            times.marks.push_back(ms(app()->lastPaint(gutter) - start));
        }
    }
    return times;
}

std::vector<double> timePeer(const QString &current)
{
    QPlainTextEdit view;
    view.resize(Width, Height);
    view.setPlainText(current);
    view.show();
    app()->watch(view.viewport());
    std::vector<double> times;
    for (int i = 0; i < WarmUps + Presses; ++i) {
        placeCaretAtLine(&view, lineOfPress(i));
        settle(30);
        const qint64 start = app()->now();
        pressKey(&view);
        if (!runUntil([&] { return app()->lastPaint(view.viewport()) > start; })) {
            std::fprintf(stderr, "peer press %d: no repaint\n", i);
            std::exit(1);
        }
        if (i >= WarmUps)
            times.push_back(ms(app()->lastPaint(view.viewport()) - start));
    }
    return times;
}

} // namespace

int main(int argc, char **argv)
{
    PaintTimesApplication application(argc, argv);
    const QStringList baseLines = MarkdownCorpus::lines(LineCount);
    const QString base = baseLines.join(u'\n') + u'\n';
    const QString current =
        MarkdownCorpus::withChangedLines(baseLines, ChangedLines).join(u'\n') + u'\n';

    const std::vector<double> peer = timePeer(current);
    const OursTimes ours = timeOurs(base, current);
    std::printf("ours_line=%.3f ours_marks=%.3f peer=%.3f marks_delay=%d ours_press=%.3f "
                "text_paint=%.3f gutter_paint=%.3f\n",
                median(ours.line), median(ours.marks), median(peer),
                LineNumberGutterView::EditDelay, median(ours.press), median(ours.textPaint),
                median(ours.gutterPaint));
    return 0;
}
