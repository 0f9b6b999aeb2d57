#pragma once

#include <functional>

#include <QObject>
#include <QPointer>

class QMessageBox;
class QUrl;
class QWidget;
class UpdateAvailableDialog;
class UpdaterModel;
struct AppUpdate;

// The updater's windows: "no update" for a check the user asked for, and for any check that
// finds one, the new version with its notes and a button that opens the download page.
class UpdaterController final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdaterController)

public:
    // Shows a URL in the user's browser; QDesktopServices::openUrl unless a test passes its own.
    using BrowserOpener = std::function<void(const QUrl &)>;

    explicit UpdaterController(UpdaterModel &model, QObject *parent = nullptr);
    UpdaterController(UpdaterModel &model, BrowserOpener openBrowser, QObject *parent = nullptr);
    ~UpdaterController() override;

private:
    void showUpdate(const AppUpdate &update);
    void showNoUpdate();
    void showFailure(const QString &message);
    void showMessage(QMessageBox *box);

    BrowserOpener m_openBrowser;
    // One window of each at a time: a later result replaces what an earlier one showed.
    QPointer<UpdateAvailableDialog> m_updateDialog;
    QPointer<QMessageBox> m_messageBox;
};
