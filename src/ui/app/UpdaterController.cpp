/*
 * Turns AppUpdater's three results into windows: a found update, no update, and a failed check.
 * showUpdate keeps at most one UpdateAvailableDialog and showMessage at most one message box, each
 * made without a parent and deleted on close. The QPointers become null when a window closes
 * itself, and the destructor deletes whatever is still open.
 */
#include "ui/app/UpdaterController.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMessageBox>

#include "core/app/AppUpdater.h"
#include "core/app/UpdaterModel.h"
#include "ui/app/UpdateAvailableDialog.h"
#include "ui/widgets/LiteralText.h"

// Delegates to the full constructor with an opener that uses QDesktopServices.
UpdaterController::UpdaterController(UpdaterModel &model, QObject *parent)
    : UpdaterController(
          model, [](const QUrl &url) { QDesktopServices::openUrl(url); }, parent)
{
}

UpdaterController::UpdaterController(UpdaterModel &model, BrowserOpener openBrowser,
                                     QObject *parent)
    : QObject(parent)
    , m_openBrowser(std::move(openBrowser))
{
    AppUpdater &updater = model.updater();
    // Silent checks only ever report a found update, so every result here is worth a window.
    connect(&updater, &AppUpdater::updateFound, this,
            [this](const AppUpdate &update, bool) { showUpdate(update); });
    connect(&updater, &AppUpdater::noUpdateFound, this, &UpdaterController::showNoUpdate);
    connect(&updater, &AppUpdater::checkFailed, this, &UpdaterController::showFailure);
}

UpdaterController::~UpdaterController()
{
    // The windows have no parent widget; they must not outlive the controller.
    delete m_updateDialog;
    delete m_messageBox;
}

void UpdaterController::showUpdate(const AppUpdate &update)
{
    // The same update again brings the open dialog forward instead of stacking a second one; a
    // different update replaces it.
    if (m_updateDialog && m_updateDialog->update() == update) {
        m_updateDialog->raise();
        m_updateDialog->activateWindow();
        return;
    }
    // Deleting a null QPointer does nothing, so this covers the first dialog and one already
    // closed.
    delete m_updateDialog;
    m_updateDialog = new UpdateAvailableDialog(update, m_openBrowser);
    // Freed when closed, which also nulls m_updateDialog.
    m_updateDialog->setAttribute(Qt::WA_DeleteOnClose);
    m_updateDialog->show();
}

void UpdaterController::showNoUpdate()
{
    QMessageBox *box = LiteralText::messageBox(
        QMessageBox::Information, tr("Software Update"), tr("Slatebox is up to date"),
        tr("Version %1 is the newest version.").arg(QCoreApplication::applicationVersion()),
        QMessageBox::Ok, nullptr);
    box->setObjectName(QStringLiteral("update-none"));
    showMessage(box);
}

void UpdaterController::showFailure(const QString &message)
{
    QMessageBox *box = LiteralText::messageBox(QMessageBox::Warning, tr("Software Update"),
                                               u"Slatebox couldn’t check for updates"_qs, message,
                                               QMessageBox::Ok, nullptr);
    box->setObjectName(QStringLiteral("update-failed"));
    showMessage(box);
}

void UpdaterController::showMessage(QMessageBox *box)
{
    // A newer message replaces the older box rather than opening beside it.
    delete m_messageBox;
    m_messageBox = box;
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}
