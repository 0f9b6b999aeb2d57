#pragma once

#include <functional>
#include <optional>

#include <QSet>
#include <QString>
#include <QWidget>

#include "core/editor/EditorContentKind.h"

class EditorTabStrip;
struct MergeConflict;
class ProjectSession;
class QVBoxLayout;
class ShippedBanner;
class SourceEditor;
class SourceFindBar;
class MarkdownPreview;
class ViewModeSwitcher;

// The middle column of a project window: the session's open tabs and the content of the active
// one (a source editor, a preview, a viewer, the cut, or an empty state). The content is made
// anew only when the active path or the kind of view it needs changes, so an editor keeps its
// text view (and undo history) while its tab stays active.
class EditorPaneView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EditorPaneView)

public:
    // Makes the view of a deliverable's cut, a child of `parent`. The cut's views sit beside the
    // editor's, so the window that holds the pane hands this in.
    using CutViewFactory = std::function<QWidget *(const QString &deliverable, QWidget *parent)>;

    explicit EditorPaneView(ProjectSession &session, QWidget *parent = nullptr);

    // A cut tab shows what this makes; until it is set, the empty state.
    void setCutViewFactory(CutViewFactory factory);

    EditorTabStrip *tabStrip() const { return m_tabs; }
    // The view under the tabs.
    QWidget *content() const { return m_content; }
    EditorContentKind contentKind() const { return m_kind; }
    // Paths shown as a rendered preview rather than in the editor; they last as long as the pane.
    const QSet<QString> &previewedDocs() const { return m_previewedDocs; }
    void setPreviewed(const QString &path, bool previewed);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshContent();
    EditorContentKind currentKind() const;
    QWidget *makeContent(EditorContentKind kind, const QString &path);
    QWidget *makeFileColumn(EditorContentKind kind, const QString &path);
    QWidget *makeTooLargeColumn(qint64 fileSize);
    QWidget *makeConflictColumn(const QString &path, const MergeConflict &conflict);
    QWidget *makeFileView(EditorContentKind kind, const QString &path);
    void refreshShipped();
    void refreshPreviewText(const QString &path);
    void placeSwitcherBelowFindBar();
    // The find bar of the editor or the preview shown; null for other content.
    SourceFindBar *findBar() const;

    ProjectSession &m_session;
    EditorTabStrip *m_tabs;
    QVBoxLayout *m_contentLayout;
    QWidget *m_content = nullptr;
    EditorContentKind m_kind = EditorContentKind::Empty;
    std::optional<QString> m_contentPath;
    ShippedBanner *m_banner = nullptr;
    // The content shows a file too large to load (its banner, no editor).
    bool m_contentTooLarge = false;
    // A merge conflict is shown in place of the file's view.
    bool m_contentConflict = false;
    SourceEditor *m_editor = nullptr;
    MarkdownPreview *m_preview = nullptr;
    // The corner that holds the view-mode switcher; null when there is none.
    QWidget *m_switcherCorner = nullptr;
    QSet<QString> m_previewedDocs;
    CutViewFactory m_makeCutView;
};
