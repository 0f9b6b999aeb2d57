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

namespace {

QString shoot(QWidget *widget, const QString &path, const QPalette &palette)
{
    QApplication::setPalette(palette);
    widget->ensurePolished();
    widget->update();
    QTest::qWait(20); // let layouts and pending paints settle under the new palette
    widget->grab().save(path);
    return path;
}

} // namespace

namespace Screenshots {

QString folder()
{
    return QStringLiteral(SLATEBOX_SCREENSHOT_DIR);
}

QStringList save(QWidget *widget, const QString &name)
{
    QDir().mkpath(folder());
    if (QApplication::style()->name() != u"fusion")
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QPalette before = QApplication::palette();
    QStringList paths;
    paths << shoot(widget, folder() + u'/' + name + u"-light.png", AppPalette::light());
    paths << shoot(widget, folder() + u'/' + name + u"-dark.png", AppPalette::dark());
    QApplication::setPalette(before);
    return paths;
}

} // namespace Screenshots
