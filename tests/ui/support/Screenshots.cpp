#include "ui/support/Screenshots.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QStringList>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QWidget>

#include "ui/widgets/AppPalette.h"

using namespace Qt::StringLiterals;

namespace {

// Records a failure of the running test at `caller` unless `written`; returns `written`. A check
// that passes is not reported, so a test that expects the helper to fail sees no other check.
bool verifyWritten(bool written, const char *check, const QString &message,
                   const std::source_location &caller)
{
    return written || QTest::qVerify(false, check, qPrintable(message), caller.file_name(),
                                     int(caller.line()));
}

bool shoot(QWidget *widget, const QString &path, const QPalette &palette,
           const std::source_location &caller)
{
    QApplication::setPalette(palette);
    widget->ensurePolished();
    widget->update();
    QTest::qWait(20); // let layouts and pending paints settle under the new palette
    const QPixmap grab = widget->grab();
    if (!verifyWritten(!grab.isNull(), "!grab.isNull()",
                       u"The screenshot is empty, so it was not written: "_s + path, caller))
        return false;
    return verifyWritten(grab.save(path), "grab.save(path)",
                         u"The screenshot could not be written: "_s + path, caller);
}

} // namespace

namespace Screenshots {

QString folder()
{
    return QStringLiteral(SLATEBOX_SCREENSHOT_DIR);
}

QStringList save(QWidget *widget, const QString &name, std::source_location caller)
{
    QDir().mkpath(folder());
    if (QApplication::style()->name() != u"fusion")
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QPalette before = QApplication::palette();
    const QList<std::pair<QString, QPalette>> looks = {
        {folder() + u'/' + name + u"-light.png", AppPalette::light()},
        {folder() + u'/' + name + u"-dark.png", AppPalette::dark()},
    };
    QStringList written;
    for (const auto &[path, palette] : looks) {
        if (!shoot(widget, path, palette, caller))
            break;
        written << path;
    }
    QApplication::setPalette(before);
    return written;
}

} // namespace Screenshots
