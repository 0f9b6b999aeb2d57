#pragma once

#include <algorithm>
#include <functional>

#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QHash>

// A QApplication that notes when every widget last finished a paint, in nanoseconds of one
// clock started with the application, so a frame can be timed from the input that caused it to
// the end of the last paint it brought about. While it runs the loop it also notes the longest
// single pass of the loop: work that blocks input for that long, whether it paints or not (a
// debounced diff, a timer's refresh).
class FrameClockApplication final : public QApplication {
public:
    FrameClockApplication(int &argc, char **argv)
        : QApplication(argc, argv)
    {
        m_clock.start();
    }

    static FrameClockApplication *instance()
    {
        return static_cast<FrameClockApplication *>(QCoreApplication::instance());
    }

    qint64 now() const { return m_clock.nsecsElapsed(); }
    // When `widget` last finished painting; -1 before its first paint.
    qint64 lastPaint(const QObject *widget) const { return m_lastPaint.value(widget, -1); }
    // When any widget last finished painting.
    qint64 lastAnyPaint() const { return m_lastAnyPaint; }

    // Runs the event loop until `done` holds; false after `timeoutMs`.
    bool runUntil(const std::function<bool()> &done, int timeoutMs = 10'000)
    {
        const qint64 deadline = now() + qint64(timeoutMs) * 1'000'000;
        while (!done()) {
            if (now() > deadline)
                return false;
            const qint64 passStart = now();
            processEvents(QEventLoop::AllEvents, 5);
            m_longestPass = std::max(m_longestPass, now() - passStart);
        }
        return true;
    }

    void settle(int ms)
    {
        const qint64 until = now() + qint64(ms) * 1'000'000;
        runUntil([this, until] { return now() >= until; });
    }

    // Milliseconds from `start` to the end of the last paint that followed it, once `widget`
    // (any widget when null) has painted after `start` and the loop has run `settleMs` more;
    // -1 when it never painted.
    double frameAfter(qint64 start, const QObject *widget, int settleMs = 20)
    {
        const auto painted = [&] { return (widget ? lastPaint(widget) : m_lastAnyPaint) > start; };
        if (!runUntil(painted, 5000))
            return -1;
        settle(settleMs);
        return double(m_lastAnyPaint - start) / 1e6;
    }

    // One frame: the loop idles 10 ms, `input` runs, then the frame is timed as frameAfter does
    // from just before the input.
    double timeFrame(const QObject *painted, const std::function<void()> &input)
    {
        settle(10);
        const qint64 start = now();
        input();
        return frameAfter(start, painted);
    }

    // The longest pass of the loop since the last reset, in milliseconds.
    double longestPassMs() const { return double(m_longestPass) / 1e6; }
    void resetLongestPass()
    {
        m_longestPass = 0;
        m_longestEventNs = 0;
        m_longestEvent.clear();
    }

    // The event that took longest to deliver since the last reset: "<receiver class>/<event type>".
    QByteArray longestEvent() const { return m_longestEvent; }

    bool notify(QObject *receiver, QEvent *event) override
    {
        const bool paint = event->type() == QEvent::Paint;
        const QEvent::Type type = event->type();
        // Taken before delivery: a deferred delete destroys the receiver on its way.
        const char *receiverClass = receiver->metaObject()->className();
        const qint64 start = now();
        const bool handled = QApplication::notify(receiver, event);
        // Nested deliveries finish first, so the outermost (the whole pass's cause) wins ties.
        if (now() - start >= m_longestEventNs) {
            m_longestEventNs = now() - start;
            m_longestEvent = QByteArray(receiverClass) + '/' + QByteArray::number(int(type));
        }
        if (paint) {
            m_lastAnyPaint = now();
            m_lastPaint.insert(receiver, m_lastAnyPaint);
        }
        return handled;
    }

private:
    QElapsedTimer m_clock;
    QHash<const QObject *, qint64> m_lastPaint;
    qint64 m_lastAnyPaint = -1;
    qint64 m_longestPass = 0;
    qint64 m_longestEventNs = 0;
    QByteArray m_longestEvent;
};
