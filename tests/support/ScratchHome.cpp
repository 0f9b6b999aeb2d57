/*
 * Points HOME and the XDG folders into a temporary folder as soon as the object is constructed.
 * The process aborts if that folder, or its owner-only runtime folder, cannot be made.
 * rerunWithHome() relaunches the test executable for one test function, with a chosen HOME and
 * with the XDG variables removed, so the child has to derive its folders from HOME.
 */
#include "support/ScratchHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

// These are the same five variables the constructor sets, so rerunWithHome() strips every one of
// them.
const char *const xdgVariables[] = {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                    "XDG_STATE_HOME", "XDG_RUNTIME_DIR"};

} // namespace

ScratchHome::ScratchHome()
{
    const QString home = m_folder.path();
    const QString runtime = home + u"/run"_qs;
    // The runtime folder is made owner-only (0700), and the real folders are never used as a
    // fallback.
    if (!m_folder.isValid() || !QDir().mkpath(runtime) ||
        !QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner))
        qFatal("no scratch home for the tests: refusing to run against the real one");
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + u"/.local/share"_qs));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + u"/.config"_qs));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home + u"/.cache"_qs));
    qputenv("XDG_STATE_HOME", QFile::encodeName(home + u"/.local/state"_qs));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
}

int ScratchHome::rerunWithHome(const QString &testFunction, const QString &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : xdgVariables)
        environment.remove(QString::fromLatin1(name));
    environment.insert(u"HOME"_qs, home);
    QProcess child;
    child.setProcessEnvironment(environment);
    // The child's output is discarded, but its standard error passes through to this process, so
    // failure messages still show.
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {testFunction});
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        return -1;
    }
    // A crash gives -1, just as a timeout does, rather than a misleading exit code.
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}
