#pragma once

#include <QString>
#include <QStringList>

class QProcessEnvironment;

// Where one run of the application keeps its things. The user's own profile uses the XDG
// folders, ~/Slatebox and the default keychain name; an isolated profile (`--profile DIR` or
// SLATEBOX_PROFILE=DIR) puts settings, data, cache, the clones root and the keychain service
// name under DIR, so a demo or test run never touches the user's settings, clones or token.
struct AppProfile {
    static constexpr const char *environmentVariable = "SLATEBOX_PROFILE";

    // Absolute; empty for the user's own profile.
    QString folder;

    // `--profile DIR` or `--profile=DIR` among `arguments` (argv, program name first) wins over
    // the environment variable.
    static AppProfile fromCommandLine(const QStringList &arguments,
                                      const QProcessEnvironment &environment);
    // `arguments` without the program name and the profile option: what is left to open.
    static QStringList openArguments(const QStringList &arguments);

    bool isIsolated() const { return !folder.isEmpty(); }
    // Points AppFolders, SettingsStore, ClonesRoot and KeychainStore at this profile (creating
    // its folders). Call once at start-up, before anything reads them. Does nothing for the
    // user's own profile.
    void install() const;
    // "com.kestrelory.slatebox", or a name of this profile's own.
    QString keychainService() const;
    // The single-instance server name: per user and per profile.
    QString instanceName() const;
};
