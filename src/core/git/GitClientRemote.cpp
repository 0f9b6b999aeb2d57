// The operations that talk to "origin": clone, fetch with fast-forward, push.
#include "core/git/GitClient.h"

#include <git2.h>

#include "core/base/GitError.h"
#include "core/base/PushRefusedError.h"
#include "core/git/GitHandle.h"
#include "core/git/GitLibrary.h"
#include "core/git/GitOrigin.h"
#include "core/git/GitRemoteCallbacks.h"
#include "core/git/GitRepository.h"

using GitLibrary::check;

namespace {

using AnnotatedCommit = GitHandle<git_annotated_commit, git_annotated_commit_free>;
using Object = GitHandle<git_object, git_object_free>;
using Reference = GitHandle<git_reference, git_reference_free>;
using Remote = GitHandle<git_remote, git_remote_free>;
using Repository = GitHandle<git_repository, git_repository_free>;

// Throws with the caller's context when the repository has no remote named "origin".
Remote lookUpOrigin(git_repository *repository, const QString &context)
{
    git_remote *raw = nullptr;
    check(git_remote_lookup(&raw, repository, "origin"), context);
    return Remote(raw);
}

// The remote-tracking reference of the branch HEAD names, or none when HEAD is detached or the
// branch has no counterpart on origin.
Reference upstreamOfHead(git_repository *repository, git_reference *head)
{
    // A detached HEAD names no branch, so there is nothing to fast-forward.
    if (!git_reference_is_branch(head)) {
        return nullptr;
    }
    // For refs/heads/main the shorthand is "main", giving refs/remotes/origin/main below.
    const char *shortName = git_reference_shorthand(head);
    if (!shortName || !*shortName) {
        return nullptr;
    }
    const QByteArray name = QByteArray("refs/remotes/origin/") + shortName;
    git_reference *raw = nullptr;
    // A branch origin lacks is not an error: the library error is cleared and an empty handle
    // returned.
    if (git_reference_lookup(&raw, repository, name.constData()) < 0) {
        GitLibrary::clearError();
        return nullptr;
    }
    return Reference(raw);
}

// Where the library sends a push: the remote's push URL when it has one.
QString pushUrl(git_remote *remote)
{
    // Without a separate push URL the fetch URL is used, so the callbacks are built for the
    // address actually contacted.
    const char *url = git_remote_pushurl(remote);
    return QString::fromUtf8(url ? url : git_remote_url(remote));
}

} // namespace

namespace GitClient {

void clone(const QString &url, const QString &path)
{
    GitLibrary::startOperation();
    // The callbacks are built from the URL and installed into the clone's fetch options, so they
    // serve the clone's transfer.
    GitRemoteCallbacks callbacks(url);
    git_clone_options options;
    git_clone_options_init(&options, GIT_CLONE_OPTIONS_VERSION);
    callbacks.install(options.fetch_opts.callbacks);
    git_repository *raw = nullptr;
    const int code = git_clone(&raw, url.toUtf8().constData(), path.toUtf8().constData(), &options);
    // Wrapping the result before checking frees a partly opened repository even when the clone
    // failed and check throws.
    const Repository repository(raw);
    check(code, QStringLiteral("clone ") + url);
}

bool fastForwardFromOrigin(const QString &clonePath)
{
    GitLibrary::startOperation();
    const GitRepository repository(clonePath);
    // The fetch updates the tracking reference that the analysis below compares HEAD with.
    GitOrigin::fetch(repository.get());

    git_reference *rawHead = nullptr;
    // An unborn HEAD throws rather than returning false.
    check(git_repository_head(&rawHead, repository.get()), QStringLiteral("fast-forward (HEAD)"));
    const Reference head(rawHead);
    const Reference upstream = upstreamOfHead(repository.get(), head.get());
    if (!upstream) {
        return false;
    }

    git_annotated_commit *rawAnnotated = nullptr;
    check(git_annotated_commit_from_ref(&rawAnnotated, repository.get(), upstream.get()),
          QStringLiteral("fast-forward (annotated)"));
    const AnnotatedCommit annotated(rawAnnotated);
    git_merge_analysis_t analysis = GIT_MERGE_ANALYSIS_NONE;
    git_merge_preference_t preference = GIT_MERGE_PREFERENCE_NONE;
    const git_annotated_commit *heads[] = {annotated.get()};
    // The analysis compares HEAD with the single upstream head.
    check(git_merge_analysis(&analysis, &preference, repository.get(), heads, 1),
          QStringLiteral("fast-forward (analysis)"));
    // Up to date and diverged alike lack the fast-forward bit.
    if (!(analysis & GIT_MERGE_ANALYSIS_FASTFORWARD)) {
        return false;
    }

    // The id belongs to the annotated commit, which stays alive until the function returns.
    const git_oid *targetId = git_annotated_commit_id(annotated.get());
    git_object *rawTarget = nullptr;
    check(git_object_lookup(&rawTarget, repository.get(), targetId, GIT_OBJECT_COMMIT),
          QStringLiteral("fast-forward (target)"));
    const Object target(rawTarget);
    git_checkout_options checkout;
    git_checkout_options_init(&checkout, GIT_CHECKOUT_OPTIONS_VERSION);
    checkout.checkout_strategy = GIT_CHECKOUT_SAFE;
    // A safe checkout finds every conflict before it writes anything, so on a conflict the
    // working tree and index are as they were and the branch stays put.
    const int checkedOut = git_checkout_tree(repository.get(), target.get(), &checkout);
    // GIT_ECONFLICT means local edits collide with incoming files; this is reported as false, not
    // as an error.
    if (checkedOut == GIT_ECONFLICT) {
        GitLibrary::clearError();
        return false;
    }
    check(checkedOut, QStringLiteral("fast-forward (checkout)"));

    git_reference *rawMoved = nullptr;
    // The branch moves only after a successful checkout, so HEAD never names files the working
    // tree lacks.
    check(git_reference_set_target(&rawMoved, head.get(), targetId, "fast-forward"),
          QStringLiteral("fast-forward (ref)"));
    const Reference moved(rawMoved);
    return true;
}

void push(const QString &refspec, const QString &clonePath)
{
    GitLibrary::startOperation();
    const GitRepository repository(clonePath);
    const Remote origin = lookUpOrigin(repository.get(), QStringLiteral("push (remote)"));
    // Callbacks are built for the push URL, which may differ from the fetch URL.
    GitRemoteCallbacks callbacks(pushUrl(origin.get()));
    git_push_options options;
    git_push_options_init(&options, GIT_PUSH_OPTIONS_VERSION);
    callbacks.install(options.callbacks);
    // `specs` points into `spec`, which must outlive the push call.
    QByteArray spec = refspec.toUtf8();
    char *specs[] = {spec.data()};
    const git_strarray refspecs{specs, 1};
    const int code = git_remote_push(origin.get(), &refspecs, &options);
    // A rejected non-fast-forward push gets its own exception type so callers can fetch and merge
    // before retrying; other failures go through check.
    if (code == GIT_ENONFASTFORWARD) {
        throw PushRefusedError(QStringLiteral("git push ") + refspec + QStringLiteral(": ") +
                               GitLibrary::lastErrorDetail(code));
    }
    check(code, QStringLiteral("push ") + refspec);
}

bool hasUnpushedCommits(const QString &branch, const QString &clonePath)
{
    // Opening the repository may throw GitError; it is caught so the function only answers true or
    // false.
    try {
        GitLibrary::startOperation();
        const GitRepository repository(clonePath);
        git_oid head;
        // No commit yet: nothing to push.
        if (git_reference_name_to_id(&head, repository.get(), "HEAD") < 0) {
            GitLibrary::clearError();
            return false; // no commit yet: nothing to push
        }
        const QByteArray tracking = QByteArray("refs/remotes/origin/") + branch.toUtf8();
        git_oid upstream;
        // HEAD has a commit but origin has no such branch yet, so everything on HEAD is unpushed.
        if (git_reference_name_to_id(&upstream, repository.get(), tracking.constData()) < 0) {
            GitLibrary::clearError();
            return true;
        }
        size_t ahead = 0;
        size_t behind = 0;
        // ahead counts commits on HEAD missing from the tracking reference; ahead 2, behind 1
        // gives true, ahead 0 gives false however far behind.
        if (git_graph_ahead_behind(&ahead, &behind, repository.get(), &head, &upstream) < 0) {
            GitLibrary::clearError();
            return false;
        }
        return ahead > 0;
    } catch (const GitError &) {
        return false;
    }
}

} // namespace GitClient
