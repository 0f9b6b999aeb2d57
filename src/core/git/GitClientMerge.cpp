// Merging origin's branch into HEAD: their changes applied onto our tree, every file both sides
// changed settled by the caller's merger, and a conflict keeping our version in place.
#include "core/git/GitClient.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <QFile>
#include <QHash>
#include <QSet>

#include <git2.h>

#include "core/base/GitError.h"
#include "core/base/InputLimits.h"
#include "core/git/GitHandle.h"
#include "core/git/GitLibrary.h"
#include "core/git/GitOrigin.h"
#include "core/git/GitRepository.h"

using GitLibrary::check;

namespace {

using Blob = GitHandle<git_blob, git_blob_free>;
using Commit = GitHandle<git_commit, git_commit_free>;
using Diff = GitHandle<git_diff, git_diff_free>;
using Reference = GitHandle<git_reference, git_reference_free>;
using Signature = GitHandle<git_signature, git_signature_free>;
using Tree = GitHandle<git_tree, git_tree_free>;
using TreeEntry = GitHandle<git_tree_entry, git_tree_entry_free>;

// Every check in this file prefixes its step with this word, so a failure's message names the
// merge and the part that failed, such as "merge (blob)".
const QString Context = QStringLiteral("merge");

// Returns an owning handle that frees the commit when it goes out of scope; an id with no commit
// in the repository throws.
Commit lookUpCommit(git_repository *repository, const git_oid &id)
{
    git_commit *raw = nullptr;
    check(git_commit_lookup(&raw, repository, &id), Context + QStringLiteral(" (commit)"));
    return Commit(raw);
}

Tree treeOf(const git_commit *commit)
{
    git_tree *raw = nullptr;
    check(git_commit_tree(&raw, commit), Context + QStringLiteral(" (tree)"));
    return Tree(raw);
}

Tree lookUpTree(git_repository *repository, const git_oid &id)
{
    git_tree *raw = nullptr;
    check(git_tree_lookup(&raw, repository, &id), Context + QStringLiteral(" (tree)"));
    return Tree(raw);
}

// Default diff options and no rename detection, so a moved file shows as one deletion and one
// addition; a null tree is diffed as an empty tree, which is how a missing merge base works.
Diff diffTrees(git_repository *repository, git_tree *from, git_tree *to)
{
    git_diff_options options;
    git_diff_options_init(&options, GIT_DIFF_OPTIONS_VERSION);
    git_diff *raw = nullptr;
    check(git_diff_tree_to_tree(&raw, repository, from, to, &options),
          Context + QStringLiteral(" (diff)"));
    return Diff(raw);
}

// Without rename detection a delta's old and new path are the same, so new_file.path also names
// deleted files; the set holds each path once.
QSet<QString> pathsChanged(git_repository *repository, git_tree *from, git_tree *to)
{
    const Diff diff = diffTrees(repository, from, to);
    QSet<QString> paths;
    for (size_t i = 0, count = git_diff_num_deltas(diff.get()); i < count; ++i)
        paths.insert(QString::fromUtf8(git_diff_get_delta(diff.get(), i)->new_file.path));
    return paths;
}

// One side's version of a file: absent, or a blob with its mode.
struct Version {
    // False both for a missing path and for a folder; id and mode then mean nothing.
    bool exists = false;
    git_oid id{};
    git_filemode_t mode = GIT_FILEMODE_BLOB;
    // Set for library-detected binary content and for oversized text alike; text stays empty then.
    bool isBinary = false;
    QString text;
};

// Where a file is in `tree`, without reading it; absent for a folder or a missing path.
Version entryAt(git_tree *tree, const QString &path)
{
    // A null tree stands for the empty base of unrelated histories, so every path is absent there.
    Version version;
    if (!tree)
        return version;
    git_tree_entry *rawEntry = nullptr;
    // A missing path is not an error here: the library's error is cleared so it cannot leak into a
    // later failure's message.
    if (git_tree_entry_bypath(&rawEntry, tree, path.toUtf8().constData()) < 0) {
        GitLibrary::clearError();
        return version;
    }
    const TreeEntry entry(rawEntry);
    // Folders and other non-blob entries count as absent, so only files are ever merged or
    // replaced.
    if (git_tree_entry_type(entry.get()) != GIT_OBJECT_BLOB)
        return version;
    version.exists = true;
    git_oid_cpy(&version.id, git_tree_entry_id(entry.get()));
    version.mode = git_tree_entry_filemode(entry.get());
    return version;
}

// Like entryAt but also reads the blob: binary flag, and UTF-8 text when it is text.
Version versionAt(git_repository *repository, git_tree *tree, const QString &path)
{
    Version version = entryAt(tree, path);
    if (!version.exists)
        return version;
    git_blob *rawBlob = nullptr;
    check(git_blob_lookup(&rawBlob, repository, &version.id), Context + QStringLiteral(" (blob)"));
    const Blob blob(rawBlob);
    // The raw size is read once; it decides the binary flag and bounds the decoded text.
    const auto size = qint64(git_blob_rawsize(blob.get()));
    // A file too large to edit is never merged by its text: both versions are kept apart.
    version.isBinary = git_blob_is_binary(blob.get()) || size > InputLimits::projectTextFileBytes;
    if (!version.isBinary)
        version.text = QString::fromUtf8(static_cast<const char *>(git_blob_rawcontent(blob.get())),
                                         qsizetype(size));
    return version;
}

// The tree merge as a list of changes to our tree: only the folders they touch are rebuilt.
class TreeUpdates {
public:
    // Adds or replaces a file; the folders on its path are created or rebuilt when applied.
    void upsert(const QString &path, const git_oid &id, git_filemode_t mode)
    {
        add(path, GIT_TREE_UPDATE_UPSERT, &id, mode);
    }
    void remove(const QString &path) { add(path, GIT_TREE_UPDATE_REMOVE, nullptr, {}); }

    // Builds a new tree from `ours` plus every queued change and returns its id without touching
    // the working tree; with nothing queued the result is our tree's id.
    git_oid apply(git_repository *repository, git_tree *ours)
    {
        // The library wants a contiguous array whose path members point at C strings; m_paths owns
        // those bytes and outlives the call, and index i in both lists is the same change, since
        // add appends to both.
        std::vector<git_tree_update> updates(m_updates.cbegin(), m_updates.cend());
        for (size_t i = 0; i < updates.size(); ++i)
            updates[i].path = m_paths.at(qsizetype(i)).constData();
        git_oid id;
        check(git_tree_create_updated(&id, repository, ours, updates.size(), updates.data()),
              Context + QStringLiteral(" (tree)"));
        return id;
    }

private:
    // For a removal the id is null and the mode is left zero; only the path and action matter.
    void add(const QString &path, git_tree_update_t action, const git_oid *id, git_filemode_t mode)
    {
        git_tree_update update{};
        update.action = action;
        if (id)
            git_oid_cpy(&update.id, id);
        update.filemode = mode;
        m_paths.append(path.toUtf8());
        m_updates.append(update);
    }

    QList<QByteArray> m_paths;
    QList<git_tree_update> m_updates;
};

// Settles one path both sides changed into `updates`; false when it stays a conflict (then our
// version stays).
bool settle(git_repository *repository, TreeUpdates &updates, const QString &path,
            const Version &base, const Version &ours, const Version &theirs,
            const GitFileMerger &mergeFile)
{
    // Example: base has the file, we deleted it, they edited it; ours.exists is false, so their
    // blob is upserted. If we edited and they deleted, nothing is queued and our file stays.
    if (!ours.exists || !theirs.exists || git_oid_equal(&ours.id, &theirs.id)) {
        // Deleted on one side, changed on the other: the changed file stays, so no edit is
        // lost. Deleted on both, or changed alike: ours already says so.
        if (!ours.exists && theirs.exists)
            updates.upsert(path, theirs.id, theirs.mode);
        return true;
    }
    // Binary or oversized content on any side skips the caller's merger, so such a file always
    // stays a conflict when both sides changed it differently.
    std::optional<QString> merged;
    if (!base.isBinary && !ours.isBinary && !theirs.isBinary)
        merged = mergeFile(path, base.text, ours.text, theirs.text);
    // The merger returning no text means it could not settle this file; no update is queued, so
    // our version remains in the merged tree.
    if (!merged)
        return false;
    // The merged text becomes a new blob in the object store, written with our file mode.
    const QByteArray bytes = merged->toUtf8();
    git_oid id;
    check(git_blob_create_from_buffer(&id, repository, bytes.constData(), size_t(bytes.size())),
          Context + QStringLiteral(" (blob)"));
    updates.upsert(path, id, ours.mode);
    return true;
}

// The tree both sides started from; null for unrelated histories, which merge against an empty
// base.
Tree mergeBaseTree(git_repository *repository, const git_oid &ours, const git_oid &theirs)
{
    // found is 0 when a base exists, GIT_ENOTFOUND when the histories share no commit, negative
    // otherwise.
    git_oid baseId;
    const int found = git_merge_base(&baseId, repository, &ours, &theirs);
    if (found == 0)
        return treeOf(lookUpCommit(repository, baseId).get());
    // With no common commit a null tree is returned, so every file on each side counts as changed
    // and a file on both sides goes through settle with an empty base.
    if (found == GIT_ENOTFOUND)
        GitLibrary::clearError();
    else
        check(found, Context + QStringLiteral(" (base)"));
    return Tree();
}

// What theirs changed goes onto our tree (`updates`); every path both sides changed is settled
// by the caller's rules, and those that do not settle are returned. Trees are compared by id, so
// folders neither side touched cost nothing.
QList<GitFileConflict> planMerge(git_repository *repository, git_tree *baseTree, git_tree *oursTree,
                                 git_tree *theirsTree, const GitFileMerger &mergeFile,
                                 TreeUpdates &updates)
{
    // Our changes are only looked up, so a set suffices; theirs are sorted so updates and
    // conflicts come out in path order.
    const QSet<QString> oursChanged = pathsChanged(repository, baseTree, oursTree);
    QStringList theirsChanged = pathsChanged(repository, baseTree, theirsTree).values();
    std::sort(theirsChanged.begin(), theirsChanged.end());
    QList<GitFileConflict> conflicts;
    for (const QString &path : std::as_const(theirsChanged)) {
        // Only they changed it: take their entry as it is, or remove it when they deleted it,
        // without reading any content.
        if (!oursChanged.contains(path)) {
            const Version other = entryAt(theirsTree, path);
            if (other.exists)
                updates.upsert(path, other.id, other.mode);
            else
                updates.remove(path);
            continue;
        }
        // Both sides changed it, so all three versions are read, with text, for settle and for a
        // possible conflict.
        const Version base = versionAt(repository, baseTree, path);
        const Version mine = versionAt(repository, oursTree, path);
        const Version other = versionAt(repository, theirsTree, path);
        // A conflict records the three texts, each empty when that side is absent or binary.
        if (!settle(repository, updates, path, base, mine, other, mergeFile))
            conflicts.append({path, base.text, mine.text, other.text});
    }
    return conflicts;
}

// Lists the files whose content differs between the trees, with the new text for files that remain
// and no text for deleted ones; callers pass this as the outcome's changed files.
QList<GitChangedFile> filesChanged(git_repository *repository, git_tree *from, git_tree *to)
{
    QList<GitChangedFile> files;
    const Diff diff = diffTrees(repository, from, to);
    for (size_t i = 0, count = git_diff_num_deltas(diff.get()); i < count; ++i) {
        const git_diff_delta *delta = git_diff_get_delta(diff.get(), i);
        GitChangedFile file;
        file.path = QString::fromUtf8(delta->new_file.path);
        file.deleted = delta->status == GIT_DELTA_DELETED;
        if (!file.deleted) {
            // The content comes from `to`, the tree being moved to.
            const Version version = versionAt(repository, to, file.path);
            file.isBinary = version.isBinary;
            file.text = version.text;
        }
        files.append(file);
    }
    return files;
}

// Brings the files of `changed` in the working tree and the index to the target tree's, and looks
// at no other file: a checkout of the whole tree would stat every file of a large project. Safe:
// a changed file with local edits stops it before anything is written.
void checkOut(git_repository *repository, git_tree *target, const QList<GitChangedFile> &changed)
{
    // Nothing to write: the checkout is skipped entirely, as an empty path list could otherwise
    // mean the whole tree.
    if (changed.isEmpty())
        return;
    QList<QByteArray> paths;
    paths.reserve(changed.size());
    for (const GitChangedFile &file : changed)
        paths.append(file.path.toUtf8());
    // The library takes char pointers; they point into `paths`, which must stay alive until the
    // checkout returns.
    std::vector<char *> pointers;
    pointers.reserve(size_t(paths.size()));
    for (QByteArray &path : paths)
        pointers.push_back(path.data());
    git_checkout_options options;
    git_checkout_options_init(&options, GIT_CHECKOUT_OPTIONS_VERSION);
    // DISABLE_PATHSPEC_MATCH makes each path an exact file name, so a path holding glob characters
    // cannot pull in other files.
    options.checkout_strategy = GIT_CHECKOUT_SAFE | GIT_CHECKOUT_DISABLE_PATHSPEC_MATCH;
    options.paths = {pointers.data(), pointers.size()};
    check(git_checkout_tree(repository, reinterpret_cast<git_object *>(target), &options),
          Context + QStringLiteral(" (checkout)"));
}

// git_repository_head resolves HEAD to the branch it names, so the branch itself is moved, with
// `reason` in its reflog; an unborn or failing HEAD throws.
void moveHead(git_repository *repository, const git_oid &target, const char *reason)
{
    git_reference *rawHead = nullptr;
    check(git_repository_head(&rawHead, repository), Context + QStringLiteral(" (HEAD)"));
    const Reference head(rawHead);
    git_reference *rawMoved = nullptr;
    check(git_reference_set_target(&rawMoved, head.get(), &target, reason),
          Context + QStringLiteral(" (HEAD)"));
    // The returned reference is only taken so that it is freed.
    const Reference moved(rawMoved);
}

// The repository's configured identity when it has one; otherwise the error is cleared and the
// fallback identity is used with the current time.
Signature mergeSignature(git_repository *repository)
{
    git_signature *raw = nullptr;
    if (git_signature_default(&raw, repository) == 0)
        return Signature(raw);
    GitLibrary::clearError();
    const GitIdentity identity = GitClient::fallbackIdentity();
    check(git_signature_now(&raw, identity.name.toUtf8().constData(),
                            identity.email.toUtf8().constData()),
          Context + QStringLiteral(" (signature)"));
    return Signature(raw);
}

// Writes MERGE_HEAD into the repository folder so that commit, isMerging and stoppedMergeConflicts
// see the stopped merge and its other side.
void rememberOtherSide(git_repository *repository, const git_oid &theirs)
{
    // 40 hex digits plus the terminator.
    char hex[GIT_OID_HEXSZ + 1] = {};
    git_oid_tostr(hex, sizeof hex, &theirs);
    QFile file(QString::fromUtf8(git_repository_path(repository)) + QStringLiteral("MERGE_HEAD"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(QByteArray(hex) + '\n') < 0)
        throw GitError(QStringLiteral("git merge (MERGE_HEAD): ") + file.errorString());
}

} // namespace

namespace GitClient {

GitMergeOutcome mergeFromOrigin(const QString &branch, const GitFileMerger &mergeFile,
                                const QString &clonePath)
{
    // The repository is opened and fetched on each call; handles are freed on return, including
    // when an exception is thrown.
    GitLibrary::startOperation();
    const GitRepository repository(clonePath);
    git_repository *repo = repository.get();
    // Fetching first makes the tracking reference read below reflect origin as it is now.
    GitOrigin::fetch(repo);

    GitMergeOutcome outcome;
    git_oid oursId;
    // HEAD must name a commit; an unborn branch throws here.
    check(git_reference_name_to_id(&oursId, repo, "HEAD"), Context + QStringLiteral(" (HEAD)"));
    const QByteArray tracking = QByteArray("refs/remotes/origin/") + branch.toUtf8();
    git_oid theirsId;
    // Origin has no such branch: the outcome is returned as constructed, with nothing changed.
    if (git_reference_name_to_id(&theirsId, repo, tracking.constData()) < 0) {
        GitLibrary::clearError();
        return outcome;
    }
    // Already equal, or our history already contains theirs: nothing to merge.
    if (git_oid_equal(&oursId, &theirsId) || git_graph_descendant_of(repo, &oursId, &theirsId) > 0)
        return outcome;

    const Commit ours = lookUpCommit(repo, oursId);
    const Commit theirs = lookUpCommit(repo, theirsId);
    const Tree oursTree = treeOf(ours.get());
    const Tree theirsTree = treeOf(theirs.get());
    // They only added commits on top of ours: check out just the changed files, then move the
    // branch; no merge commit is made.
    if (git_graph_descendant_of(repo, &theirsId, &oursId) > 0) {
        outcome.changed = filesChanged(repo, oursTree.get(), theirsTree.get());
        checkOut(repo, theirsTree.get(), outcome.changed);
        moveHead(repo, theirsId, "merge: fast-forward");
        outcome.kind = GitMergeOutcome::Kind::FastForwarded;
        return outcome;
    }

    // Diverged histories: a three-way merge against the common base, built as updates to our tree.
    const Tree baseTree = mergeBaseTree(repo, oursId, theirsId);
    TreeUpdates updates;
    outcome.conflicts =
        planMerge(repo, baseTree.get(), oursTree.get(), theirsTree.get(), mergeFile, updates);
    // Conflicted paths received no update, so the merged tree keeps our version of them.
    const git_oid mergedTreeId = updates.apply(repo, oursTree.get());
    const Tree mergedTree = lookUpTree(repo, mergedTreeId);
    outcome.changed = filesChanged(repo, oursTree.get(), mergedTree.get());
    // The checkout comes before any commit or branch move; if a changed file has local edits it
    // throws and HEAD stays where it was.
    checkOut(repo, mergedTree.get(), outcome.changed);
    // With conflicts the settled files are already in the working tree and index, but HEAD is not
    // moved; MERGE_HEAD lets the later commit complete the merge with both parents.
    if (!outcome.conflicts.isEmpty()) {
        rememberOtherSide(repo, theirsId);
        outcome.kind = GitMergeOutcome::Kind::Conflicted;
        return outcome;
    }

    const Signature signature = mergeSignature(repo);
    const QByteArray message = "merge: origin/" + branch.toUtf8();
    const git_commit *parents[] = {ours.get(), theirs.get()};
    git_oid mergeId;
    // No reference is updated by the commit itself (null update_ref); moveHead then moves the
    // branch with a "merge" reflog entry. Parents are ours first, then theirs.
    check(git_commit_create(&mergeId, repo, nullptr, signature.get(), signature.get(), nullptr,
                            message.constData(), mergedTree.get(), 2, parents),
          Context + QStringLiteral(" (commit)"));
    moveHead(repo, mergeId, "merge");
    outcome.kind = GitMergeOutcome::Kind::Merged;
    return outcome;
}

QList<GitFileConflict> stoppedMergeConflicts(const GitFileMerger &mergeFile,
                                             const QString &clonePath)
{
    // Recomputes the conflicts from commits alone, since a stopped merge leaves HEAD at our commit
    // and MERGE_HEAD at theirs.
    GitLibrary::startOperation();
    const GitRepository repository(clonePath);
    git_repository *repo = repository.get();
    git_oid theirsId;
    // No MERGE_HEAD means no merge is waiting, so there is nothing to ask about.
    if (git_reference_name_to_id(&theirsId, repo, "MERGE_HEAD") < 0) {
        GitLibrary::clearError();
        return {};
    }
    git_oid oursId;
    check(git_reference_name_to_id(&oursId, repo, "HEAD"), Context + QStringLiteral(" (HEAD)"));
    const Tree oursTree = treeOf(lookUpCommit(repo, oursId).get());
    const Tree theirsTree = treeOf(lookUpCommit(repo, theirsId).get());
    const Tree baseTree = mergeBaseTree(repo, oursId, theirsId);
    // Only the conflicts are wanted; the planned updates are already in the working tree and are
    // dropped. Files the merger now settles are not returned.
    TreeUpdates unused;
    return planMerge(repo, baseTree.get(), oursTree.get(), theirsTree.get(), mergeFile, unused);
}

} // namespace GitClient
