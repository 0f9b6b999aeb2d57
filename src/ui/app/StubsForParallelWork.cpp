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
#include "ui/app/SettingsWindow.h"
#include "ui/app/UpdaterController.h"
#include "ui/app/WelcomeWindow.h"

// STUB core/app (helper: core)
QList<AppearancePreference> AppearancePreferences::all() { return {AppearancePreference::System, AppearancePreference::Light, AppearancePreference::Dark}; }
QString AppearancePreferences::rawValue(AppearancePreference) { return {}; }
QString AppearancePreferences::label(AppearancePreference) { return {}; }
AppearancePreference AppearancePreferences::stored(const SettingsStore &) { return AppearancePreference::Dark; }
AppUpdater::AppUpdater(bool start, QString currentVersion, QObject *parent) : QObject(parent), m_started(start), m_currentVersion(std::move(currentVersion)) {}
bool AppUpdater::canCheckForUpdates() const { return false; }
bool AppUpdater::automaticallyChecksForUpdates() const { return true; }
void AppUpdater::setAutomaticallyChecksForUpdates(bool) {}
void AppUpdater::checkForUpdates() {}
void AppUpdater::checkInBackground() {}
UpdaterModel &UpdaterModel::shared() { static UpdaterModel *model = new UpdaterModel(shouldStartUpdater()); return *model; }
bool UpdaterModel::shouldStartUpdater() { return qEnvironmentVariable("SLATEBOX_TESTING") != u"1"; }
UpdaterModel::UpdaterModel(bool start, QObject *parent) : QObject(parent), m_updater(new AppUpdater(start, QString(), this)) {}
void UpdaterModel::setAutomaticallyChecksForUpdates(bool) {}
void UpdaterModel::checkForUpdates() {}
void UpdaterModel::setCanCheckForUpdates(bool) {}
QString AccountMenuTitles::signOutSuffix(const std::optional<AccountUser> &) { return {}; }
QString AccountMenuTitles::signOutTitle(const std::optional<AccountUser> &) { return QStringLiteral("Sign Out…"); }
// STUB core/platform (helper: core)
AppProfile AppProfile::fromCommandLine(const QStringList &, const QProcessEnvironment &) { return {}; }
QStringList AppProfile::openArguments(const QStringList &arguments) { return arguments.mid(1); }
void AppProfile::install() const {}
QString AppProfile::keychainService() const { return {}; }
QString AppProfile::instanceName() const { return QStringLiteral("slatebox-stub"); }
SingleInstance::SingleInstance(QString name, QObject *parent) : QObject(parent), m_name(std::move(name)) {}
bool SingleInstance::handOff(const QString &, const QList<QUrl> &, int) { return false; }
bool SingleInstance::listen() { return true; }
// STUB core/app slug (helper: new project sheet)
QString ProjectSlug::slugify(const QString &text) { return text; }
// STUB ui (helper: welcome)
WelcomeWindow::WelcomeWindow(AccountSession &, AppState &, AppWindows &, QWidget *parent) : QMainWindow(parent) { setObjectName(QStringLiteral("welcome")); }
WelcomeWindow::~WelcomeWindow() = default;
