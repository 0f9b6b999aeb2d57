#pragma once

#include <memory>
#include <optional>

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "core/project/ProjectTree.h"
#include "core/project/ShowManifest.h"

class LineBreakText;

// The files of one open project as held in memory: the index of every node with each file's
// current text, the texts as loaded, which paths are dirty, and the baselines the gutters
// compare against (with the epoch that counts their resets). The disk is read once by the
// loader and written only by saving; everything else edits this model.
//
// Every mutator keeps the model's invariants and tells only what moved: one file's text
// (`fileContentsChanged`), a node added or removed, one path's dirty flag (`dirtyPathChanged`),
// one cached baseline (`baselineChanged`); `filesChanged` tells of the index's structure only
// (a node added, removed or replaced by more than its text, or the index reloaded), so typing
// tells no one but the views of that file. `dirtyPaths` may name paths that are no longer in the
// index; saving skips them. The epoch only grows.
//
// A file being typed into keeps its text in its editor's store (`setEditedText`): the index
// reads that store when it is next asked for, so a key press copies no text, however long.
//
// A child of its session. UI thread only.
class ProjectFiles final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProjectFiles)

    Q_PROPERTY(FileIndex files READ index WRITE setIndex NOTIFY filesChanged)
    Q_PROPERTY(
        QSet<QString> dirtyPaths READ dirtyPaths WRITE setDirtyPaths NOTIFY dirtyPathsChanged)
    Q_PROPERTY(int baselineEpoch READ baselineEpoch NOTIFY baselineEpochChanged)

public:
    // Path → baseline text; an absent text is a cached "no baseline" (a file new since HEAD).
    using BaselineCache = QHash<QString, std::optional<QString>>;

    // `loadedContents` is every non-group file's text as loaded: the baselines without a clone.
    ProjectFiles(FileIndex index, QHash<QString, QString> loadedContents, QObject *parent);

    // ---- The index ---------------------------------------------------------------------------

    const FileIndex &index() const
    {
        readEditedTexts();
        return m_index;
    }
    // Replaces the whole index (a reload), telling each file that was added, removed or whose
    // text changed.
    void setIndex(const FileIndex &index);
    // Replaces a node's text and nothing else: no dirty mark, no sidebar. Returns false when
    // there is no node at `path`.
    bool setFileContents(const QString &path, const QString &contents);
    // `path`'s text is now `text`'s, which its editor keeps changing: read from it when the index
    // is next asked for, not now. Tells `fileContentsChanged(path)`; no dirty mark. Returns false
    // when there is no node at `path`.
    bool setEditedText(const QString &path, std::shared_ptr<const LineBreakText> text);
    // Whether the node at `path` holds no text because the file is too large to edit.
    bool isTooLarge(const QString &path) const;
    // Adds or replaces one node.
    void insertFile(const ProjectFile &file);
    // Removes the node at `path` and every node below it; returns the removed paths.
    QStringList removeFilesBelow(const QString &path);
    const QHash<QString, QString> &loadedContents() const { return m_loadedContents; }

    // The manifest text held in the index, parsed once per text; null when there is no manifest
    // or it does not parse (while it is being edited).
    std::shared_ptr<const ShowManifest> manifest() const;
    // What `manifest()` gives for the manifest text in the index now, as the loader parsed it.
    void setParsedManifest(std::shared_ptr<const ShowManifest> parsed);

    // ---- Dirty paths -------------------------------------------------------------------------

    const QSet<QString> &dirtyPaths() const { return m_dirtyPaths; }
    void setDirtyPaths(const QSet<QString> &paths);
    void markDirty(const QString &path);
    void markClean(const QSet<QString> &paths);

    // ---- Baselines ---------------------------------------------------------------------------

    const BaselineCache &baselines() const { return m_baselines; }
    int baselineEpoch() const { return m_baselineEpoch; }
    // Where baselines are read from: the clone's HEAD, or the loaded texts when absent.
    void setCloneRoot(const std::optional<QString> &root);
    // The text the gutter compares against: the file at HEAD, or as loaded without a clone;
    // cached per path until the next reset. Reads git on the calling thread, so with a clone
    // it is for tests that allow that (GitThreadCheck); views use `requestBaseline`.
    std::optional<QString> baseline(const QString &path);
    // Starts reading `path`'s baseline off the UI thread unless it is cached or already being
    // read, and returns at once; `baselineChanged(path)` tells when the cache holds it.
    void requestBaseline(const QString &path);
    // The same read as a task to await; it ends when the cache holds the baseline, or when a
    // reset meanwhile made the read stale.
    QCoro::Task<void> loadBaseline(QString path);
    // Each tells `baselineChanged(path)` when the cache entry moved.
    void setBaseline(const QString &path, const std::optional<QString> &text);
    void removeBaseline(const QString &path);
    // Forgets every baseline and increases `baselineEpoch` by one, so every gutter re-reads:
    // told once by `baselineEpochChanged`, not per path.
    void resetBaselines();
    // Without a clone a save commits nothing: the texts of `saved` become their baselines (a
    // path without a node has none), the epoch grows by one and the paths are clean.
    void keepAsBaselines(const QSet<QString> &saved);

signals:
    void filesChanged();
    void fileContentsChanged(const QString &path);
    void fileAdded(const QString &path);
    void fileRemoved(const QString &path);
    void dirtyPathsChanged();
    void dirtyPathChanged(const QString &path, bool dirty);
    void baselineChanged(const QString &path);
    void baselineEpochChanged();

private:
    // Copies the texts edited since the index last read them into the index.
    void readEditedTexts() const
    {
        if (!m_editedTexts.isEmpty())
            readEditedTextsNow();
    }
    void readEditedTextsNow() const;
    void readEditedText(const QString &path) const;
    // The text as loaded: a model without a clone compares against it.
    std::optional<QString> loadedBaseline(const QString &path) const;
    static QCoro::Task<void> readBaseline(QPointer<ProjectFiles> files, QString path);
    // Caches a finished read, unless a reset since it started made it stale.
    void storeBaselineRead(const QString &path, int epoch, const std::optional<QString> &text);
    // A baseline read that failed in a way the read does not catch: the gutter keeps no marks.
    void baselineReadFailed(std::exception_ptr error);

    // Mutable because reading it brings the texts of `m_editedTexts` in.
    mutable FileIndex m_index;
    // Files typed into since the index last read their texts, with their editors' stores.
    mutable QHash<QString, std::shared_ptr<const LineBreakText>> m_editedTexts;
    QHash<QString, QString> m_loadedContents;
    QSet<QString> m_dirtyPaths;
    std::optional<QString> m_cloneRoot;
    BaselineCache m_baselines;
    int m_baselineEpoch = 0;
    // Paths being read off the UI thread, with the epoch each read started in.
    QHash<QString, int> m_baselineReads;
    // The manifest text last parsed and what it parsed to (null when it did not parse).
    mutable std::optional<QString> m_manifestText;
    mutable std::shared_ptr<const ShowManifest> m_manifest;
};
