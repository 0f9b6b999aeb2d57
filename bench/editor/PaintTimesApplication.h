#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHash>

// A QApplication that notes when each watched widget last finished a paint, in nanoseconds
// of one clock started with the application.
class PaintTimesApplication final : public QApplication {
public:
    PaintTimesApplication(int &argc, char **argv)
        : QApplication(argc, argv)
    {
        m_clock.start();
    }

    qint64 now() const { return m_clock.nsecsElapsed(); }
    void watch(QObject *widget) { m_lastPaint.insert(widget, -1); }
    // When `widget` last finished painting; -1 before its first paint.
    qint64 lastPaint(QObject *widget) const { return m_lastPaint.value(widget, -1); }
    // How long that last paint took.
    qint64 lastPaintLength(QObject *widget) const { return m_lastLength.value(widget, 0); }

    bool notify(QObject *receiver, QEvent *event) override
    {
        const bool watchedPaint = event->type() == QEvent::Paint && m_lastPaint.contains(receiver);
        const qint64 start = now();
        const bool handled = QApplication::notify(receiver, event);
        if (watchedPaint) {
            m_lastPaint[receiver] = now();
            m_lastLength[receiver] = m_lastPaint[receiver] - start;
        }
        return handled;
    }

private:
    QElapsedTimer m_clock;
    QHash<QObject *, qint64> m_lastPaint;
    QHash<QObject *, qint64> m_lastLength;
};
