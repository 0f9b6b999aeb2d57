// Placeholders so the tree links while the shell's parts are written in parallel; each part's
// owner deletes its lines here when the real implementation lands.
#include <QProcessEnvironment>

#include "core/app/AccountMenuTitles.h"
#include "core/app/AppUpdater.h"
#include "core/app/AppearancePreference.h"
#include "core/app/ProjectSlug.h"
#include "core/app/UpdaterModel.h"
#include "core/platform/AppProfile.h"
#include "core/platform/SingleInstance.h"
#include "core/service/AccountUser.h"
#include "ui/app/Appearance.h"
#include "ui/app/FirstPaintProbe.h"
#include "ui/app/NewProjectSheet.h"
#include "ui/app/SettingsWindow.h"
#include "ui/app/UpdaterController.h"

// STUB ui (helper: settings)
SettingsWindow::SettingsWindow(UpdaterModel &, QWidget *parent) : QWidget(parent) {}
void Appearance::apply(AppearancePreference) {}
void Appearance::applyStored() {}
UpdaterController::UpdaterController(UpdaterModel &, QObject *parent) : QObject(parent) {}
void FirstPaintProbe::installIfRequested() {}
