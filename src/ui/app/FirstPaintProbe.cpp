#include "ui/app/FirstPaintProbe.h"

#include <cstdio>

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace {

// Watches every event of the application until a window paints for the first time.
class FirstPaintWatcher final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget && widget->window()->isVisible()) {
                m_seen = true;
                // Queued, so the line follows the paint rather than preceding it.
                QMetaObject::invokeMethod(this, &FirstPaintWatcher::report, Qt::QueuedConnection);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void report()
    {
        std::fputs("first-paint\n", stdout);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }

    bool m_seen = false;
};

} // namespace

namespace FirstPaintProbe {

void installIfRequested()
{
    if (qEnvironmentVariable("SLATEBOX_FIRST_PAINT_PROBE") != u"1")
        return;
    auto *app = QCoreApplication::instance();
    app->installEventFilter(new FirstPaintWatcher(app));
}

} // namespace FirstPaintProbe
