#pragma once

#include <functional>

#include <QDialog>

// The updater brings AppUpdate with it, wherever the record lives.
#include "core/app/AppUpdater.h"

// "Slatebox <version> is available": the release notes, "Download…" to open the download page
// and "Later" to close. It installs nothing; the package manager does.
class UpdateAvailableDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdateAvailableDialog)

public:
    UpdateAvailableDialog(AppUpdate update, std::function<void(const QUrl &)> openBrowser,
                          QWidget *parent = nullptr);

    const AppUpdate &update() const { return m_update; }

private:
    void download();

    AppUpdate m_update;
    std::function<void(const QUrl &)> m_openBrowser;
};
