/*
 * Turns the command line or the environment into a profile folder and, for an isolated profile,
 * points the program's folders, settings file, clones root and keychain service name below that
 * folder. fromCommandLine comes first, then install, once, before anything reads those stores.
 * keychainService and instanceName give each profile its own names from a short SHA-256 digest of
 * the absolute folder, so two runs of one profile share them.
 */
#include "core/platform/AppProfile.h"

#include <optional>

#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>

#include "core/base/ClonesRoot.h"
#include "core/base/PrivateFolder.h"
#include "core/platform/AppFolders.h"
#include "core/platform/KeychainStore.h"
#include "core/platform/ProfileAppFolders.h"
#include "core/platform/QSettingsStore.h"
#include "core/platform/SettingsStore.h"

namespace {

const QString option = u"--profile"_qs;
const QString optionWithValue = u"--profile="_qs;
const QString defaultKeychainService = u"com.kestrelory.slatebox"_qs;

QString absoluteFolder(const QString &folder)
{
    // Empty stays empty, so isIsolated stays false for the user's own profile.
    if (folder.isEmpty())
        return {};
    // A relative folder is resolved against the current directory and cleaned, so every spelling
    // of one folder gives one digest: from /home/u, "demo/../p" becomes "/home/u/p".
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

// The folder named by the profile option, if any; the last one given wins, like most options.
std::optional<QString> folderOption(const QStringList &arguments)
{
    std::optional<QString> folder;
    // Index 0 is the program name.
    for (qsizetype index = 1; index < arguments.size(); ++index) {
        const QString &argument = arguments.at(index);
        // A trailing "--profile" with no value is ignored. For ["app", "--profile", "a",
        // "--profile=b"] the result is "b".
        if (argument == option && index + 1 < arguments.size())
            folder = arguments.at(++index);
        else if (argument.startsWith(optionWithValue))
            folder = argument.mid(optionWithValue.size());
    }
    return folder;
}

// 16 hex digits of the folder's SHA-256: short enough for a socket path, long enough that two
// profiles never meet.
QString folderDigest(const QString &folder)
{
    const QByteArray digest =
        QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QString::fromLatin1(digest.left(16));
}

} // namespace

AppProfile AppProfile::fromCommandLine(const QStringList &arguments,
                                       const QProcessEnvironment &environment)
{
    const std::optional<QString> fromOption = folderOption(arguments);
    // An option given with an empty value, as in "--profile=", still wins over the environment and
    // selects the user's own profile.
    const QString folder =
        fromOption ? *fromOption : environment.value(QString::fromLatin1(environmentVariable));
    return {absoluteFolder(folder)};
}

QStringList AppProfile::openArguments(const QStringList &arguments)
{
    QStringList open;
    for (qsizetype index = 1; index < arguments.size(); ++index) {
        const QString &argument = arguments.at(index);
        // The value after "--profile" is skipped with it, even when none follows. For ["app",
        // "--profile", "p", "x.sb"] only "x.sb" is left.
        if (argument == option)
            ++index; // and its value
        else if (!argument.startsWith(optionWithValue))
            open.append(argument);
    }
    return open;
}

void AppProfile::install() const
{
    if (!isIsolated())
        return;
    // The profile holds settings, chats, cached takes and clones: its owner's alone.
    const QString parent = QFileInfo(folder).path();
    for (const QString &child : {u"config"_qs, u"data"_qs, u"cache"_qs, u"Slatebox"_qs})
        PrivateFolder::make(folder + u'/' + child, parent);
    AppFolders::setCurrent(std::make_shared<ProfileAppFolders>(folder));
    SettingsStore::setCurrent(
        std::make_shared<QSettingsStore>(folder + u"/config/Slatebox/Slatebox.conf"));
    // Clones live directly in the profile's "Slatebox" folder, the one just made above.
    ClonesRoot::setPath(folder + u"/Slatebox");
    KeychainStore::setServiceName(keychainService());
}

QString AppProfile::keychainService() const
{
    if (!isIsolated())
        return defaultKeychainService;
    // For example "com.kestrelory.slatebox.profile-" followed by 16 hex digits, so an isolated
    // profile never reads or deletes the user's token.
    return defaultKeychainService + u".profile-" + folderDigest(folder);
}

QString AppProfile::instanceName() const
{
    const QString profile = isIsolated() ? folderDigest(folder) : u"default"_qs;
    // The user id keeps two users of one machine apart. With uid 1000 and no profile, the name is
    // "slatebox-1000-default".
    return u"slatebox-"_qs + QString::number(::getuid()) + u'-' + profile;
}
