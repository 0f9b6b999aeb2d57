// Where a run keeps its things: the profile option, and what an isolated profile moves.
#include <memory>

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "core/base/ClonesRoot.h"
#include "core/platform/AppFolders.h"
#include "core/platform/AppProfile.h"
#include "core/platform/KeychainStore.h"
#include "core/platform/MemorySecretStore.h"
#include "core/platform/SettingsStore.h"
#include "core/project/ProjectRef.h"
#include "core/session/ChatStore.h"
#include "support/FileMode.h"
#include "support/ScratchHome.h"

namespace {

// Created before any test runs, so home-based defaults such as the clones root resolve inside this
// scratch folder; clonesRootDefaultsToHomeAndResets checks that prefix.
const ScratchHome scratchHome;

// A null profile leaves the variable unset, while an empty string sets it to an empty value; the
// "empty environment" row relies on this difference.
QProcessEnvironment environmentWith(const QString &profile)
{
    QProcessEnvironment environment;
    if (!profile.isNull())
        environment.insert(QString::fromLatin1(AppProfile::environmentVariable), profile);
    return environment;
}

} // namespace

class tst_AppProfile : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void commandLine_data();
    void commandLine();
    void installMovesEverythingIntoTheFolder();
    void installMakesTheProfileOwnerOnly();
    void namesDifferPerProfile();
    void clonesRootDefaultsToHomeAndResets();
    void legacyTokenIsOnlyMigratedUnderTheDefaultName_data();
    void legacyTokenIsOnlyMigratedUnderTheDefaultName();
};

// Each of these is process-wide and install() changes them, so they are reset after every test to
// keep one profile from leaking into the next.
void tst_AppProfile::cleanup()
{
    AppFolders::setCurrent(nullptr);
    SettingsStore::setCurrent(nullptr);
    ClonesRoot::setPath({});
    KeychainStore::setServiceName({});
}

void tst_AppProfile::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("environment"); // null: the variable is not set
    QTest::addColumn<QString>("folder");      // relative ones are below the current folder
    QTest::addColumn<QStringList>("open");

    const QString url = u"slatebox://auth?code=x"_qs;
    // openArguments drops the program name and the profile option with its value, and passes the
    // rest, such as the URL, through unchanged.
    QTest::newRow("no profile") << QStringList{u"slatebox"_qs, url} << QString() << QString()
                                << QStringList{url};
    QTest::newRow("option with separate value")
        << QStringList{u"slatebox"_qs, u"--profile"_qs, u"/tmp/demo"_qs, url} << QString()
        << u"/tmp/demo"_qs << QStringList{url};
    // The option may come after the URL, and the trailing slash is gone from the expected folder
    // because the test compares cleaned paths.
    QTest::newRow("option with equals")
        << QStringList{u"slatebox"_qs, url, u"--profile=/tmp/demo/"_qs} << QString()
        << u"/tmp/demo"_qs << QStringList{url};
    QTest::newRow("environment") << QStringList{u"slatebox"_qs} << u"/tmp/env"_qs << u"/tmp/env"_qs
                                 << QStringList{};
    // When both are given, the command-line option takes precedence over the environment variable.
    QTest::newRow("option wins over environment")
        << QStringList{u"slatebox"_qs, u"--profile=/tmp/opt"_qs} << u"/tmp/env"_qs << u"/tmp/opt"_qs
        << QStringList{};
    QTest::newRow("relative folder made absolute")
        << QStringList{u"slatebox"_qs, u"--profile"_qs, u"demo/run"_qs} << QString()
        << u"demo/run"_qs << QStringList{};
    QTest::newRow("relative environment made absolute")
        << QStringList{u"slatebox"_qs} << u"env-run"_qs << u"env-run"_qs << QStringList{};
    // An empty environment value counts as unset: there is no folder and the profile is not
    // isolated.
    QTest::newRow("empty environment: own profile")
        << QStringList{u"slatebox"_qs} << u""_qs << QString() << QStringList{};
    // A --profile with no value after it sets no folder and is left out of the open arguments.
    QTest::newRow("option without value is dropped")
        << QStringList{u"slatebox"_qs, url, u"--profile"_qs} << QString() << QString()
        << QStringList{url};
    QTest::newRow("program name alone")
        << QStringList{u"slatebox"_qs} << QString() << QString() << QStringList{};
}

void tst_AppProfile::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, environment);
    QFETCH(QString, folder);
    QFETCH(QStringList, open);

    const AppProfile profile = AppProfile::fromCommandLine(arguments, environmentWith(environment));
    // Relative folders are resolved against the current working directory and cleaned; an empty
    // expected folder means the profile is not isolated.
    const QString expected =
        folder.isEmpty() ? QString() : QDir::cleanPath(QDir::current().absoluteFilePath(folder));
    QCOMPARE(profile.folder, expected);
    QCOMPARE(profile.isIsolated(), !expected.isEmpty());
    QCOMPARE(AppProfile::openArguments(arguments), open);
}

void tst_AppProfile::installMovesEverythingIntoTheFolder()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString root = QDir::cleanPath(folder.path());
    const AppProfile profile =
        AppProfile::fromCommandLine({u"slatebox"_qs, u"--profile"_qs, root}, QProcessEnvironment());
    // install() repoints the process-wide folders, settings and keychain service; the checks below
    // read them through those global accessors.
    profile.install();

    // The config, data and cache roots, and the clones folder, are all created under the profile
    // folder.
    for (const QString &child : {u"config"_qs, u"data"_qs, u"cache"_qs, u"Slatebox"_qs})
        QVERIFY2(QFileInfo(root + u'/' + child).isDir(), qPrintable(child));
    QCOMPARE(AppFolders::current()->cacheHome(), root + u"/cache");
    QCOMPARE((ProjectRef{u"alice"_qs, u"harbour"_qs}.localURL()),
             root + u"/Slatebox/alice/harbour");
    QCOMPARE(ChatStore::chatFile(u"alice"_qs, u"harbour"_qs),
             root + u"/data/Slatebox/Chats/alice/harbour.json");
    QCOMPARE(KeychainStore::service(), profile.keychainService());

    // A setting written after install() lands in the profile's INI file, and the default QSettings
    // location never sees it.
    SettingsStore::current()->setValue(u"apiBaseURL"_qs, u"http://127.0.0.1:9/"_qs);
    const QString file = root + u"/config/Slatebox/Slatebox.conf";
    QCOMPARE(QSettings(file, QSettings::IniFormat).value(u"apiBaseURL"_qs),
             QVariant(u"http://127.0.0.1:9/"_qs));
    QVERIFY(!QSettings().contains(u"apiBaseURL"_qs));
}

// A profile holds settings, chats, cached takes and clones: with a umask that lets everyone
// read, its folders are still its owner's alone, and a folder left open before is closed.
void tst_AppProfile::installMakesTheProfileOwnerOnly()
{
    // With umask 022, new folders come out as 755, as the data folder made before install() shows;
    // install() still has to end with 700.
    const UmaskScope umask(022);
    QTemporaryDir parent;
    QVERIFY(parent.isValid());
    QVERIFY(QDir(parent.path()).mkpath(u"profile/data"_qs));
    const QString root = parent.filePath(u"profile"_qs);
    QCOMPARE(QString::number(fileMode(root + u"/data"_qs), 8), u"755"_qs);
    const int parentMode = fileMode(parent.path());
    AppProfile::fromCommandLine({u"slatebox"_qs, u"--profile"_qs, root}, QProcessEnvironment())
        .install();

    for (const QString &folder :
         {QString(), u"/config"_qs, u"/data"_qs, u"/cache"_qs, u"/Slatebox"_qs})
        QCOMPARE(QString::number(fileMode(root + folder), 8) + folder, u"700"_qs + folder);
    // The parent's mode is unchanged: only the profile folder and the folders below it are
    // tightened.
    QCOMPARE(fileMode(parent.path()), parentMode);
}

void tst_AppProfile::namesDifferPerProfile()
{
    const AppProfile own;
    const AppProfile first{u"/tmp/profile-one"_qs};
    const AppProfile second{u"/tmp/profile-two"_qs};

    QCOMPARE(own.keychainService(), u"com.kestrelory.slatebox"_qs);
    QVERIFY(first.keychainService().startsWith(u"com.kestrelory.slatebox.profile-"_qs));
    // The extra 9 characters are ".profile-", and the 16 after them are the profile's digest.
    QCOMPARE(first.keychainService().size(), own.keychainService().size() + 9 + 16);
    QVERIFY(first.keychainService() != second.keychainService());

    // The user id is part of the instance name, so two users on one machine get different names.
    const QString user = QString::number(::getuid());
    QCOMPARE(own.instanceName(), u"slatebox-"_qs + user + u"-default"_qs);
    QVERIFY(first.instanceName() != second.instanceName());
    QVERIFY(first.instanceName() != own.instanceName());
    // The profile's digest is shared by both names; the socket path stays well under 108 bytes.
    QCOMPARE(first.instanceName().section(u'-', 2), first.keychainService().section(u'-', 1));
    QVERIFY(first.instanceName().size() <= 48);
}

void tst_AppProfile::clonesRootDefaultsToHomeAndResets()
{
    QCOMPARE(ClonesRoot::path(), QDir::homePath() + u"/Slatebox");
    QVERIFY(ClonesRoot::path().startsWith(scratchHome.path()));

    // setPath cleans the path it is given, dropping the "." segment and the trailing slash; an
    // empty path brings back the home default.
    ClonesRoot::setPath(u"/tmp/clones/./here/"_qs);
    QCOMPARE(ClonesRoot::path(), u"/tmp/clones/here"_qs);
    ClonesRoot::setPath({});
    QCOMPARE(ClonesRoot::path(), QDir::homePath() + u"/Slatebox");
}

void tst_AppProfile::legacyTokenIsOnlyMigratedUnderTheDefaultName_data()
{
    QTest::addColumn<QString>("service"); // empty: the default name
    QTest::addColumn<bool>("migrated");

    QTest::newRow("default name") << QString() << true;
    QTest::newRow("profile's name")
        << AppProfile{u"/tmp/profile-one"_qs}.keychainService() << false;
}

void tst_AppProfile::legacyTokenIsOnlyMigratedUnderTheDefaultName()
{
    QFETCH(QString, service);
    QFETCH(bool, migrated);
    const QString account = u"device-token"_qs;
    // The legacy service name differs from the default one only in letter case.
    const QString legacy = u"com.kestrelory.Slatebox"_qs;
    auto store = std::make_shared<MemorySecretStore>();
    store->write(legacy, account, "tok-legacy");
    KeychainStore::setSecretStore(store);
    KeychainStore::setServiceName(service);

    // Under the default name, reading the token moves it out of the legacy entry. Under a
    // profile's name, the legacy entry is neither read nor removed, and deleteDeviceToken leaves
    // it as well.
    QCOMPARE(KeychainStore::deviceToken().has_value(), migrated);
    QCOMPARE(store->read(legacy, account).has_value(), !migrated);
    KeychainStore::deleteDeviceToken();
    QCOMPARE(store->read(legacy, account).has_value(), !migrated);
}

QTEST_GUILESS_MAIN(tst_AppProfile)
#include "tst_AppProfile.moc"
