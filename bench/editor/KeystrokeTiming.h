#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>

#include "PaintTimesApplication.h"
#include "ui/editor/CodeTextView.h"
#include "ui/editor/LineNumberGutterView.h"
#include "ui/editor/SourceEditor.h"

// One key press timed as the keystroke benchmarks time it: a character typed at 21 places
// spread through the text (after 3 untimed ones), each from sending the key press to the end of
// the repaint it brings about, with the view settled before each press.
namespace KeystrokeTiming {

constexpr int WarmUps = 3;
constexpr int Presses = 21;
constexpr qint64 TimeoutNs = 10'000'000'000;

inline PaintTimesApplication *app()
{
    return static_cast<PaintTimesApplication *>(QCoreApplication::instance());
}

// Runs the event loop until `done` holds; false after the time-out.
inline bool runUntil(const std::function<bool()> &done)
{
    const qint64 deadline = app()->now() + TimeoutNs;
    while (!done()) {
        if (app()->now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

inline void settle(int ms)
{
    const qint64 until = app()->now() + qint64(ms) * 1'000'000;
    runUntil([until] { return app()->now() >= until; });
}

inline void pressKey(QWidget *target)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, u"x"_qs);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, u"x"_qs);
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::sendEvent(target, &release);
}

inline void placeCaretAtLine(QPlainTextEdit *view, int line)
{
    QTextCursor cursor(view->document()->findBlockByNumber(line));
    cursor.movePosition(QTextCursor::EndOfBlock);
    view->setTextCursor(cursor);
    view->centerCursor();
}

inline double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline int lineOfPress(const QPlainTextEdit &view, int i)
{
    return view.document()->blockCount() / (WarmUps + Presses + 1) * (i + 1);
}

struct EditorTimes {
    std::vector<double> press;
    std::vector<double> textPaint;
    std::vector<double> gutterPaint;
    std::vector<double> line;
    std::vector<double> marks;
};

// In the source editor: to the end of the repaint of the text and the gutter (line), and to
// the gutter's repaint with the change marks of the new text (marks), which the next press
// waits for.
inline EditorTimes timeEditor(SourceEditor &editor)
{
    CodeTextView *view = editor.textView();
    LineNumberGutterView *gutter = editor.gutter();
    app()->watch(view->viewport());
    app()->watch(gutter);
    qint64 diffAt = -1;
    QObject::connect(gutter, &LineNumberGutterView::diffChanged, [&] { diffAt = app()->now(); });

    EditorTimes times;
    for (int i = 0; i < WarmUps + Presses; ++i) {
        placeCaretAtLine(view, lineOfPress(*view, i));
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
    QObject::disconnect(gutter, &LineNumberGutterView::diffChanged, nullptr, nullptr);
    return times;
}

// In a bare QPlainTextEdit of `size` holding `text`: to the end of its repaint.
inline std::vector<double> timeBareView(const QString &text, QSize size)
{
    QPlainTextEdit view;
    view.resize(size);
    view.setPlainText(text);
    view.show();
    app()->watch(view.viewport());
    std::vector<double> times;
    for (int i = 0; i < WarmUps + Presses; ++i) {
        placeCaretAtLine(&view, lineOfPress(view, i));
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

} // namespace KeystrokeTiming
