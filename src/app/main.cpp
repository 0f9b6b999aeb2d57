// The Slatebox desktop application.

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include <QApplication>
#include <QProcessEnvironment>
#include <QStringList>
#include <QUrl>

#include "CommandLine.h"
#include "core/agent/BoundedImage.h"
#include "core/platform/AppProfile.h"
#include "core/platform/CoreDumps.h"
#include "core/platform/KeychainStore.h"
#include "core/platform/MemorySecretStore.h"
#include "core/platform/SingleInstance.h"
#include "core/service/APIEnvironment.h"
#include "core/service/MediaCache.h"
#include "core/service/SharedNetwork.h"
#include "ui/app/Appearance.h"
#include "ui/app/FirstPaintProbe.h"
#include "ui/app/SlateboxApp.h"
#include "ui/app/StartupProject.h"
#include "ui/widgets/AccessibleRole.h"

namespace {

QStringList argumentList(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// The URLs among what the launch was asked to open; anything else is not for us.
QList<QUrl> urlsToOpen(const QStringList &openArguments)
{
    QList<QUrl> urls;
    for (const QString &argument : openArguments) {
        const QUrl url(argument, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty())
            urls.append(url);
    }
    return urls;
}

// The demo hands its account's token through the environment. It is taken out of the
// environment at once, so no child process inherits it, and kept in memory for this run only:
// the demo's profile is thrown away when it ends, and a keychain that has no keyring yet would
// stop the first start on a "choose a password" prompt.
void takeDemoToken()
{
    char *value = std::getenv("SLATEBOX_DEMO_TOKEN");
    if (!value || !*value)
        return;
    const QString token = QString::fromLocal8Bit(value);
    // Unsetting only drops the pointer: the bytes stay in the block /proc/<pid>/environ shows.
    std::memset(value, 0, std::strlen(value));
    qunsetenv("SLATEBOX_DEMO_TOKEN");
    KeychainStore::setSecretStore(std::make_shared<MemorySecretStore>());
    KeychainStore::saveDeviceToken(token, APIEnvironment::configured().baseURL);
}

} // namespace

int main(int argc, char **argv)
{
    CoreDumps::forbidUnlessAllowed();
    const QStringList arguments = argumentList(argc, argv);
    // Before QApplication, which needs a display: --help and --version answer without one.
    switch (CommandLine::handle(arguments, QStringLiteral(SLATEBOX_VERSION))) {
    case CommandLine::Outcome::Printed:
        return EXIT_SUCCESS;
    case CommandLine::Outcome::UsageError:
        return CommandLine::usageErrorExitCode;
    case CommandLine::Outcome::Run:
        break;
    }
    const AppProfile profile =
        AppProfile::fromCommandLine(arguments, QProcessEnvironment::systemEnvironment());
    // Before QApplication: settings, folders and the keychain name must point at the profile
    // before anything reads them.
    profile.install();

    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Slatebox"));
    QApplication::setApplicationName(QStringLiteral("Slatebox"));
    QApplication::setApplicationVersion(QStringLiteral(SLATEBOX_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("com.kestrelory.slatebox"));
    AccessibleRole::installFactory();

    const QList<QUrl> launchURLs = urlsToOpen(AppProfile::openArguments(arguments));
    if (SingleInstance::handOff(profile.instanceName(), launchURLs))
        return 0;
    SingleInstance instance(profile.instanceName());
    instance.listen();

    FirstPaintProbe::installIfRequested();
    Appearance::applyStored();
    takeDemoToken();
    // Only the running instance of this profile downloads into its cache: what an earlier run
    // left half-written can go. At quit every call still under way is ended, media downloads
    // among them, so none stays suspended and no partial file is left.
    MediaCache::removeStalePartials();
    // Decoders that do not come through BoundedImage (Qt's own icons, pasted pixels) still stop
    // at the same limit.
    BoundedImage::applyProcessLimit();
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &SharedNetwork::abortAll);

    SlateboxApp app;
    if (const std::optional<ProjectRef> project = StartupProject::takeFromEnvironment())
        new StartupProject(*project, app, &app);
    QObject::connect(&instance, &SingleInstance::urlsReceived, &app, &SlateboxApp::openURLs);
    app.start();
    if (!launchURLs.isEmpty())
        app.openURLs(launchURLs);
    return QApplication::exec();
}
