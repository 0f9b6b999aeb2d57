// The process the crash driver (kill_runs.py) kills: it opens a real clone of a project of the
// reference service the way a project window does and edits, saves, autosaves, writes chats and
// runs agent turns until it is killed, announcing on stdout what reached a durability point.
//
//   CrashWorker setup  --api URL --clone DIR              create the project and clone it
//   CrashWorker run    --api URL --clone DIR --seed S --first-seq N [--ops N] [--mix S,A,C[,T]]
//   CrashWorker reopen --api URL --clone DIR --first-seq N  open, save one edit, exit
//
// Both open the clone through ProjectOpener, as a project window does, recovery journal
// included, and announce the typed files' texts as opened ("text"/"dirty" lines, see CrashLoop)
// before "ready"; a reopen also announces "recovered <files>", the count a window's banner shows.
//
// The device token comes from SLATEBOX_CRASH_TOKEN, never the command line. HOME and the XDG
// folders are the driver's scratch ones.
#include <cstdio>
#include <memory>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <qcoro/qcorotask.h>

#include "CrashLine.h"
#include "CrashLoop.h"
#include "core/base/UserFacingError.h"
#include "core/git/GitClient.h"
#include "core/git/GitThreadCheck.h"
#include "core/platform/KeychainStore.h"
#include "core/platform/MemorySecretStore.h"
#include "core/platform/SettingsStore.h"
#include "core/project/ProjectType.h"
#include "core/service/APIEnvironment.h"
#include "core/service/CreatedProject.h"
#include "core/service/SlateboxAPI.h"
#include "core/session/ProjectOpener.h"
#include "core/session/ProjectSession.h"
#include "core/session/RecoveryJournal.h"

namespace {

const QString org = QStringLiteral("crash");
const QString slug = QStringLiteral("harbour");

struct Options {
    QString mode;
    QString clone;
    quint64 seed = 1;
    qint64 firstSeq = 1;
    int ops = 1000000;
    CrashLoop::Mix mix;
};

QCoro::Task<int> setUp(QString clone)
{
    CreatedProject created;
    try {
        created = co_await SlateboxAPI::current().createProject(org, slug, u"Harbour"_qs,
                                                                ProjectType::Film);
    } catch (const UserFacingError &error) {
        announce(u"fault setup "_qs + error.message());
        co_return 1;
    }
    QDir().mkpath(QFileInfo(clone).absolutePath());
    try {
        const GitThreadCheck::AllowOnUiThread beforeAnyWindow;
        GitClient::clone(created.cloneUrl, clone);
    } catch (const UserFacingError &error) {
        announce(u"fault clone "_qs + error.message());
        co_return 1;
    }
    announce(u"ready"_qs);
    co_return 0;
}

QCoro::Task<int> openAndRun(Options options)
{
    std::unique_ptr<ProjectSession> session;
    try {
        // The project window's own opener, so a kill run checks what the app does.
        QCoro::Task<ProjectSession *> opening =
            ProjectOpener::open(options.clone, ProjectRef{org, slug});
        session.reset(co_await std::move(opening));
    } catch (const std::exception &error) {
        announce(u"fault open "_qs + UserFacingError::describe(error));
        co_return 1;
    }
    if (options.mode == u"reopen")
        announce(u"recovered "_qs + QString::number(session->recoveryJournal().recoveredCount()));
    CrashLoop::announceTypedFiles(*session);
    announce(u"ready"_qs);
    CrashLoop loop(*session, options.seed, options.firstSeq, options.mix);
    const bool ok =
        options.mode == u"reopen" ? co_await loop.saveOnce() : co_await loop.run(options.ops);
    co_return ok ? 0 : 1;
}

std::optional<Options> parse(const QCoreApplication &app)
{
    QCommandLineParser parser;
    parser.addPositionalArgument(u"mode"_qs, u"setup, run or reopen"_qs);
    parser.addOption({u"api"_qs, u"The service's origin."_qs, u"url"_qs});
    parser.addOption({u"clone"_qs, u"The clone folder."_qs, u"dir"_qs});
    parser.addOption({u"seed"_qs, u"Seed of the operation mix."_qs, u"n"_qs, u"1"_qs});
    parser.addOption({u"first-seq"_qs, u"Number of the first edit."_qs, u"n"_qs, u"1"_qs});
    parser.addOption({u"ops"_qs, u"Operations before a normal exit."_qs, u"n"_qs, u"1000000"_qs});
    parser.addOption({u"mix"_qs, u"Percent of saves, autosaves, chats writes and keystrokes."_qs,
                      u"s,a,c[,t]"_qs, u"30,25,25"_qs});
    parser.process(app);
    if (parser.positionalArguments().size() != 1 || !parser.isSet(u"clone"_qs) ||
        !parser.isSet(u"api"_qs))
        return std::nullopt;
    SettingsStore::current()->setValue(u"apiBaseURL"_qs, parser.value(u"api"_qs));
    Options options;
    options.mode = parser.positionalArguments().constFirst();
    options.clone = parser.value(u"clone"_qs);
    options.seed = parser.value(u"seed"_qs).toULongLong();
    options.firstSeq = parser.value(u"first-seq"_qs).toLongLong();
    options.ops = parser.value(u"ops"_qs).toInt();
    const QStringList mix = parser.value(u"mix"_qs).split(u',');
    if (mix.size() == 3 || mix.size() == 4)
        options.mix = {mix[0].toInt(), mix[1].toInt(), mix[2].toInt(),
                       mix.size() == 4 ? mix[3].toInt() : 0};
    return options;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(u"Slatebox"_qs);
    QCoreApplication::setApplicationName(u"Slatebox"_qs);
    const std::optional<Options> options = parse(app);
    if (!options) {
        std::fputs("usage: CrashWorker setup|run|reopen --api URL --clone DIR [options]\n", stderr);
        return 2;
    }
    KeychainStore::setSecretStore(std::make_shared<MemorySecretStore>());
    KeychainStore::saveDeviceToken(qEnvironmentVariable("SLATEBOX_CRASH_TOKEN"),
                                   APIEnvironment::configured().baseURL);
    // As in the app: git off the UI thread only, except where a step says so.
    GitThreadCheck::enable();
    if (options->mode == u"setup")
        return QCoro::waitFor(setUp(options->clone));
    return QCoro::waitFor(openAndRun(*options));
}
