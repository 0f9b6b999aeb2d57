/*
 * Reveals an item by asking the session bus's FileManager1 service, without blocking, to show it
 * selected. With no bus, or when the call fails, it opens the folder holding the item instead.
 * That goes through QDesktopServices in a GUI application and through a detached xdg-open
 * otherwise.
 */
#include "core/platform/FreedesktopFileManager.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QUrl>

namespace {

void openFolderOf(const QString &absolutePath)
{
    // The item's own folder is opened: /home/u/p/a.png opens /home/u/p.
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(absolutePath).absolutePath());
    // QDesktopServices needs the platform integration of a GUI application.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QDesktopServices::openUrl(folder);
    else
        QProcess::startDetached(QStringLiteral("xdg-open"), {folder.toLocalFile()});
}

} // namespace

void FreedesktopFileManager::reveal(const QString &absolutePath)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolderOf(absolutePath);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of file URIs and a startup id, which is left empty here.
    call << QStringList{QUrl::fromLocalFile(absolutePath).toString()} << QString();
    // The watcher belongs to the application, so it outlives this call. The lambda keeps its own
    // copy of the path, because reveal has returned before the reply comes.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [absolutePath](QDBusPendingCallWatcher *finished) {
                         if (finished->isError())
                             openFolderOf(absolutePath);
                         finished->deleteLater();
                     });
}
