#pragma once

#include <functional>

#include <QApplication>
#include <QEvent>

// A QApplication that reports each paint of one widget once that paint has been delivered
// (event filters, the scroll area's viewport routing and the widget's own painting all done).
class PaintClockApplication final : public QApplication {
public:
    using QApplication::QApplication;

    // `painted` runs after every paint event `widget` receives; nullptr stops watching.
    void watchPaints(QObject *widget, std::function<void()> painted)
    {
        m_watched = widget;
        m_painted = std::move(painted);
    }

    bool notify(QObject *receiver, QEvent *event) override
    {
        const bool watchedPaint = receiver == m_watched && event->type() == QEvent::Paint;
        const bool handled = QApplication::notify(receiver, event);
        if (watchedPaint && m_painted)
            m_painted();
        return handled;
    }

private:
    QObject *m_watched = nullptr;
    std::function<void()> m_painted;
};
