// The save benchmark's "ours": what saving does with a clone, in one process.
//   slatebox-bench-save clone URL FOLDER   clones the project (setup, not timed)
//   slatebox-bench-save save FOLDER        the app's save (SessionSaver::commitAndPushAll):
//                                          stage, list and commit, push HEAD to main, and when
//                                          another clone pushed first, fetch, merge, push again
// The device token comes from SLATEBOX_BENCH_TOKEN, issued by the server at SLATEBOX_BENCH_ISSUER,
// through an in-memory keychain.

#include <cstdio>
#include <memory>

#include <QCoreApplication>
#include <QStringList>
#include <QUrl>

#include "core/base/GitError.h"
#include "core/git/GitClient.h"
#include "core/platform/KeychainStore.h"
#include "core/platform/MemorySecretStore.h"
#include "core/session/SessionSaver.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    KeychainStore::setSecretStore(std::make_shared<MemorySecretStore>());
    // The token goes only to the origin that issued it: the bench's own server.
    KeychainStore::saveDeviceToken(qEnvironmentVariable("SLATEBOX_BENCH_TOKEN"),
                                   QUrl(qEnvironmentVariable("SLATEBOX_BENCH_ISSUER")));
    try {
        if (args.size() == 3 && args[0] == u"clone") {
            GitClient::clone(args[1], args[2]);
        } else if (args.size() == 2 && args[0] == u"save") {
            const SaveResult result = SessionSaver::commitAndPushAll(args[1], QStringLiteral("x"));
            std::printf("%lld changed, %lld arrived, %lld conflicts\n",
                        static_cast<long long>(result.committed.size()),
                        static_cast<long long>(result.arrived.size()),
                        static_cast<long long>(result.conflicts.size()));
            if (!result.pushed || !result.conflicts.isEmpty())
                return 1;
        } else {
            std::fprintf(stderr, "usage: slatebox-bench-save clone URL FOLDER | save FOLDER\n");
            return 2;
        }
    } catch (const GitError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
