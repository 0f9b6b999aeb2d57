/*
 * Runs git operations on the clone at a given path through libgit2. Each public function calls
 * GitLibrary::startOperation, opens the repository anew and passes each libgit2 result to `check`
 * with a context string. Failures surface as GitError, which the status and merge queries catch,
 * answering empty or false. Raw libgit2 pointers go straight into GitHandle types named after
 * their free function. A commit is made from a tree written from the index, with HEAD as first
 * parent, MERGE_HEAD as second while a merge waits, and no parent in a repository without commits.
 * A lock-guarded, process-wide identity signs commits when the repository configures none.
 */
#include "core/git/GitClient.h"

#include <functional>
#include <optional>

#include <QMutex>
#include <QMutexLocker>

#include <git2.h>

#include "core/base/GitError.h"
#include "core/git/GitHandle.h"
#include "core/git/GitLibrary.h"
#include "core/git/GitRepository.h"

using GitLibrary::check;

namespace {

// Shared by all threads: both setFallbackIdentity and fallbackIdentity take `lock`, and `identity`
// stays empty until the first set.
struct FallbackIdentityState {
    QMutex lock;
    std::optional<GitIdentity> identity;
};

FallbackIdentityState &fallbackState()
{
    // A function-local static is built once, on first use, and its initialisation is thread-safe
    // in C++.
    static FallbackIdentityState state;
    return state;
}

using Index = GitHandle<git_index, git_index_free>;
using Object = GitHandle<git_object, git_object_free>;
using Signature = GitHandle<git_signature, git_signature_free>;
using StatusList = GitHandle<git_status_list, git_status_list_free>;
using Tree = GitHandle<git_tree, git_tree_free>;
using Commit = GitHandle<git_commit, git_commit_free>;

struct StrArray {
    // Starts as an empty array (null strings, zero count), so the destructor only disposes what
    // libgit2 filled in.
    git_strarray value{};
    ~StrArray() { git_strarray_dispose(&value); }
};

Index openIndex(git_repository *repository)
{
    git_index *raw = nullptr;
    check(git_repository_index(&raw, repository), QStringLiteral("index"));
    return Index(raw);
}

// The repository's configured identity, else the process-wide fallback, signed now.
Signature commitSignature(git_repository *repository)
{
    git_signature *raw = nullptr;
    // A nonzero result means no user name or email is configured for this repository, and the
    // fallback is used instead.
    if (git_signature_default(&raw, repository) == 0) {
        return Signature(raw);
    }
    // Clears the error that the failed lookup left behind before signing again.
    GitLibrary::clearError();
    // The identity is copied under its lock, so a concurrent setFallbackIdentity cannot change it
    // halfway through this signature.
    const GitIdentity identity = GitClient::fallbackIdentity();
    // The temporary UTF-8 arrays live to the end of this full expression, so the pointers stay
    // valid for the call.
    check(git_signature_now(&raw, identity.name.toUtf8().constData(),
                            identity.email.toUtf8().constData()),
          QStringLiteral("commit (signature)"));
    return Signature(raw);
}

// HEAD's commit, or none in a repository without commits.
Commit headParent(git_repository *repository)
{
    git_oid id;
    // Failure, as with an unborn HEAD, gives no parent and therefore a root commit.
    if (git_reference_name_to_id(&id, repository, "HEAD") < 0) {
        GitLibrary::clearError();
        return nullptr;
    }
    git_commit *raw = nullptr;
    check(git_commit_lookup(&raw, repository, &id), QStringLiteral("commit (parent)"));
    return Commit(raw);
}

QString hexOf(const git_oid *id)
{
    // Room for the full hexadecimal id plus its terminating NUL.
    char hex[GIT_OID_HEXSZ + 1] = {};
    git_oid_tostr(hex, sizeof hex, id);
    return QString::fromLatin1(hex);
}

// The other side of a merge that stopped for a decision (MERGE_HEAD), or none.
Commit pendingMergeHead(git_repository *repository)
{
    git_oid id;
    // MERGE_HEAD exists only while a merge waits for its commit; git_repository_state_cleanup
    // removes it.
    if (git_reference_name_to_id(&id, repository, "MERGE_HEAD") < 0) {
        GitLibrary::clearError();
        return nullptr;
    }
    git_commit *raw = nullptr;
    check(git_commit_lookup(&raw, repository, &id), QStringLiteral("commit (merge parent)"));
    return Commit(raw);
}

// The paths git status reports for `show` and `flags`: staged first, else unstaged. Empty on any
// failure, never throws.
QSet<QString> changedPaths(const QString &clonePath, git_status_show_t show, unsigned int flags)
{
    QSet<QString> paths;
    // Opening the repository is inside the try, so a path that is not a repository also yields the
    // empty set.
    try {
        GitLibrary::startOperation();
        const GitRepository repository(clonePath);
        git_status_options options;
        git_status_options_init(&options, GIT_STATUS_OPTIONS_VERSION);
        options.show = show;
        options.flags = flags;
        git_status_list *raw = nullptr;
        check(git_status_list_new(&raw, repository.get(), &options), QStringLiteral("status"));
        const StatusList list(raw);
        const size_t count = git_status_list_entrycount(list.get());
        for (size_t i = 0; i < count; ++i) {
            const git_status_entry *entry = git_status_byindex(list.get(), i);
            const git_diff_delta *delta =
                entry->head_to_index ? entry->head_to_index : entry->index_to_workdir;
            if (delta && delta->new_file.path) {
                paths.insert(QString::fromUtf8(delta->new_file.path));
            }
        }
    } catch (const GitError &) {
        // A failure partway through discards the paths gathered so far.
        return {};
    }
    return paths;
}

} // namespace

namespace GitClient {

void addAll(const QString &clonePath)
{
    GitLibrary::startOperation();
    const GitRepository repository(clonePath);
    const Index index = openIndex(repository.get());
    const QString context = QStringLiteral("add");
    // Null strings and a zero count form an empty pathspec, which matches every path.
    const git_strarray everything{nullptr, 0};
    // One pass over the working tree stages new, changed and deleted files alike: add_all
    // removes the entries whose file is gone, so a following update_all (a second pass of
    // ~10,000 stat calls on a large project) would find nothing left to stage.
    check(git_index_add_all(index.get(), &everything, GIT_INDEX_ADD_DEFAULT, nullptr, nullptr),
          context);
    // Writing the index to disk makes the staged state visible to later operations.
    check(git_index_write(index.get()), context);
}

QSet<QString> statusPaths(const QString &clonePath)
{
    return changedPaths(clonePath, GIT_STATUS_SHOW_INDEX_AND_WORKDIR,
                        GIT_STATUS_OPT_INCLUDE_UNTRACKED | GIT_STATUS_OPT_RECURSE_UNTRACKED_DIRS);
}

QSet<QString> stagedPaths(const QString &clonePath)
{
    // Comparing HEAD's tree with the index alone reads no file of the working tree.
    return changedPaths(clonePath, GIT_STATUS_SHOW_INDEX_ONLY, 0);
}

void commit(const QString &message, const QString &clonePath)
{
    GitLibrary::startOperation();
    const GitRepository repository(clonePath);
    const Index index = openIndex(repository.get());
    git_oid treeId;
    check(git_index_write_tree(&treeId, index.get()), QStringLiteral("commit (write tree)"));
    // Writing the tree fills the index's tree cache; keeping it on disk lets the next commit
    // rebuild only the folders that changed instead of every tree of the project (and check
    // every blob those trees name).
    check(git_index_write(index.get()), QStringLiteral("commit (write tree)"));
    git_tree *rawTree = nullptr;
    check(git_tree_lookup(&rawTree, repository.get(), &treeId),
          QStringLiteral("commit (tree lookup)"));
    const Tree tree(rawTree);
    const Signature signature = commitSignature(repository.get());
    const Commit parent = headParent(repository.get());
    const Commit otherSide = pendingMergeHead(repository.get());
    const git_commit *parents[] = {parent.get(), otherSide.get()};
    // Parents are taken from the front of `parents`: 2 with HEAD and MERGE_HEAD, 1 with HEAD only,
    // and 0 without HEAD, in which case MERGE_HEAD is ignored.
    const size_t parentCount = parent ? (otherSide ? 2 : 1) : 0;
    git_oid commitId;
    // Passing "HEAD" as the ref to update moves the current branch to the new commit. The same
    // signature serves as author and committer, and a null encoding leaves the message as UTF-8.
    check(git_commit_create(&commitId, repository.get(), "HEAD", signature.get(), signature.get(),
                            nullptr, message.toUtf8().constData(), tree.get(), parentCount,
                            parents),
          QStringLiteral("commit"));
    // The commit completed the merge that was waiting for it.
    if (otherSide)
        check(git_repository_state_cleanup(repository.get()), QStringLiteral("commit (cleanup)"));
}

// Stages everything and lists the paths whose staged content differs from HEAD. It commits only if
// there is such a path or a merge waiting, asking `message` for the text with those paths. It
// returns those paths and the resulting HEAD id.
GitSavedCommit commitEverything(const std::function<QString(const QSet<QString> &)> &message,
                                const QString &clonePath)
{
    GitLibrary::startOperation();
    const GitRepository repository(clonePath);
    git_repository *repo = repository.get();
    const Index index = openIndex(repo);
    const QString context = QStringLiteral("add");
    const git_strarray everything{nullptr, 0};
    // The index stays in memory until it is known whether a commit follows; it is written on both
    // branches below.
    check(git_index_add_all(index.get(), &everything, GIT_INDEX_ADD_DEFAULT, nullptr, nullptr),
          context);

    GitSavedCommit saved;
    const Commit parent = headParent(repo);
    Tree headTree;
    // Without HEAD, `headTree` stays null, so the diff runs against an empty tree and every
    // indexed file counts as committed.
    if (parent) {
        git_tree *rawTree = nullptr;
        check(git_commit_tree(&rawTree, parent.get()), QStringLiteral("commit (HEAD tree)"));
        headTree.reset(rawTree);
    }
    // HEAD's tree against the index in memory: no file of the working tree is read again.
    git_diff *rawDiff = nullptr;
    check(git_diff_tree_to_index(&rawDiff, repo, headTree.get(), index.get(), nullptr),
          QStringLiteral("status"));
    const GitHandle<git_diff, git_diff_free> diff(rawDiff);
    for (size_t i = 0, count = git_diff_num_deltas(diff.get()); i < count; ++i)
        saved.committed.insert(QString::fromUtf8(git_diff_get_delta(diff.get(), i)->new_file.path));

    const Commit otherSide = pendingMergeHead(repo);
    // Nothing differs from HEAD and no merge waits, so no commit is made. The index is still
    // written so the staging is kept, and `head` is the existing HEAD, or empty without commits. A
    // waiting merge is committed even with no changes, to conclude it.
    if (saved.committed.isEmpty() && !otherSide) {
        check(git_index_write(index.get()), context);
        saved.head = parent ? hexOf(git_commit_id(parent.get())) : QString();
        return saved;
    }
    git_oid treeId;
    check(git_index_write_tree(&treeId, index.get()), QStringLiteral("commit (write tree)"));
    // Written after the tree, so the index on disk keeps the tree cache the next save reuses.
    check(git_index_write(index.get()), context);
    git_tree *rawTree = nullptr;
    check(git_tree_lookup(&rawTree, repo, &treeId), QStringLiteral("commit (tree lookup)"));
    const Tree tree(rawTree);
    const Signature signature = commitSignature(repo);
    const git_commit *parents[] = {parent.get(), otherSide.get()};
    const size_t parentCount = parent ? (otherSide ? 2 : 1) : 0;
    git_oid commitId;
    check(git_commit_create(&commitId, repo, "HEAD", signature.get(), signature.get(), nullptr,
                            message(saved.committed).toUtf8().constData(), tree.get(), parentCount,
                            parents),
          QStringLiteral("commit"));
    if (otherSide)
        check(git_repository_state_cleanup(repo), QStringLiteral("commit (cleanup)"));
    // The hexadecimal id of the commit just created.
    saved.head = hexOf(&commitId);
    return saved;
}

bool isMerging(const QString &clonePath)
{
    try {
        GitLibrary::startOperation();
        const GitRepository repository(clonePath);
        return pendingMergeHead(repository.get()) != nullptr;
    } catch (const GitError &) {
        // Any failure, including a path that does not open as a repository, reads as not merging.
        return false;
    }
}

void createTag(const QString &name, const QString &clonePath)
{
    createTagAt(name, QStringLiteral("HEAD"), clonePath);
}

void createTagAt(const QString &name, const QString &revision, const QString &clonePath)
{
    GitLibrary::startOperation();
    const GitRepository repository(clonePath);
    const QString context = QStringLiteral("tag ") + name;
    git_object *raw = nullptr;
    // `revision` is any revision expression libgit2 parses, such as "HEAD~1".
    check(git_revparse_single(&raw, repository.get(), revision.toUtf8().constData()), context);
    const Object target(raw);
    git_oid tagId;
    // Force is 0, so a tag name that already exists makes this fail.
    check(git_tag_create_lightweight(&tagId, repository.get(), name.toUtf8().constData(),
                                     target.get(), 0),
          context);
}

QStringList tags(const QString &pattern, const QString &clonePath)
{
    GitLibrary::startOperation();
    const GitRepository repository(clonePath);
    StrArray names;
    // `pattern` is a glob that libgit2 matches against tag names.
    check(git_tag_list_match(&names.value, pattern.toUtf8().constData(), repository.get()),
          QStringLiteral("tag --list"));
    QStringList result;
    result.reserve(qsizetype(names.value.count));
    for (size_t i = 0; i < names.value.count; ++i) {
        result.append(QString::fromUtf8(names.value.strings[i]));
    }
    return result;
}

QString headCommit(const QString &clonePath)
{
    GitLibrary::startOperation();
    const GitRepository repository(clonePath);
    git_oid id;
    // Unlike headParent, a repository without commits is an error here.
    check(git_reference_name_to_id(&id, repository.get(), "HEAD"),
          QStringLiteral("rev-parse HEAD"));
    char hex[GIT_OID_HEXSZ + 1] = {};
    git_oid_tostr(hex, sizeof hex, &id);
    return QString::fromLatin1(hex);
}

QString show(const QString &revision, const QString &clonePath)
{
    GitLibrary::startOperation();
    const GitRepository repository(clonePath);
    const QString context = QStringLiteral("show ") + revision;
    git_object *raw = nullptr;
    check(git_revparse_single(&raw, repository.get(), revision.toUtf8().constData()), context);
    const Object object(raw);
    // Only a revision naming a blob, such as "HEAD:path", is shown; a commit or tree fails with
    // "not a file".
    if (git_object_type(object.get()) != GIT_OBJECT_BLOB) {
        throw GitError(QStringLiteral("git ") + context + QStringLiteral(": not a file"));
    }
    const auto *blob = reinterpret_cast<const git_blob *>(object.get());
    // fromUtf8 replaces every invalid sequence with U+FFFD and keeps NUL bytes.
    return QString::fromUtf8(static_cast<const char *>(git_blob_rawcontent(blob)),
                             qsizetype(git_blob_rawsize(blob)));
}

void setFallbackIdentity(const QString &name, const QString &email)
{
    FallbackIdentityState &state = fallbackState();
    // Each call replaces the earlier identity for every later commit in the process.
    const QMutexLocker locker(&state.lock);
    state.identity = GitIdentity{name, email};
}

GitIdentity fallbackIdentity()
{
    FallbackIdentityState &state = fallbackState();
    const QMutexLocker locker(&state.lock);
    if (state.identity) {
        return *state.identity;
    }
    // Until setFallbackIdentity runs, a fixed built-in name and address are returned.
    return GitIdentity{QStringLiteral("Slatebox"), QStringLiteral("no-reply@slatebox.app")};
}

} // namespace GitClient
