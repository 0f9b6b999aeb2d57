/*
 * Hosts the editor pane: the tab strip, a divider and one content widget for the session's active
 * tab, which refreshContent rebuilds when tabs, files or merge conflicts change. The content is
 * identified by its kind, its path and whether the file is too large or in conflict; the widget is
 * rebuilt only when one of these differs, and otherwise only the shipped banner and editability
 * are refreshed. The content is one of these: a merge-conflict view, a too-large banner, the cut
 * view from the injected factory, an empty state, or a file column. A file column holds the
 * shipped banner, the file's view and, where offered, a view-mode switcher that an event filter
 * keeps below the find bar.
 */
#include "ui/editor/EditorPaneView.h"

#include <utility>

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QVBoxLayout>

#include "core/editor/EditorEmptyState.h"
#include "core/editor/EditorPaneRules.h"
#include "core/session/MergeConflicts.h"
#include "core/session/ProjectSession.h"
#include "ui/editor/AudioFileView.h"
#include "ui/editor/EditorTabStrip.h"
#include "ui/editor/ImageFileView.h"
#include "ui/editor/MarkdownPreview.h"
#include "ui/editor/MergeConflictView.h"
#include "ui/editor/ShippedBanner.h"
#include "ui/editor/SourceEditor.h"
#include "ui/editor/SourceFindBar.h"
#include "ui/editor/TooLargeBanner.h"
#include "ui/editor/ViewModeSwitcher.h"
#include "ui/widgets/EmptyStateView.h"

using namespace Qt::StringLiterals;

namespace {

// A contents change at this path refreshes the shipped banner and editability of the open file.
const QString manifestPath = u"slatebox.yaml"_s;

// The node at `path` unless it is missing or a folder: only files have a view.
std::optional<bool> fileIsBinary(const ProjectSession &session, const QString &path)
{
    const auto it = session.files().index().constFind(path);
    if (it == session.files().index().cend() || it->isGroup())
        return std::nullopt;
    return it->isBinary;
}

// Too large to load: its text was never read (see ProjectFile::tooLargeSize).
std::optional<qint64> tooLargeSize(const ProjectSession &session,
                                   const std::optional<QString> &path)
{
    if (!path)
        return std::nullopt;
    const auto it = session.files().index().constFind(*path);
    // A path missing from the index has no size, so it is never treated as too large.
    return it == session.files().index().cend() ? std::nullopt : it->tooLargeSize;
}

QWidget *emptyState(const EditorEmptyState &state, QWidget *parent)
{
    // A symbol name that symbolNamed does not know falls back to the document symbol.
    return new EmptyStateView(symbolNamed(state.symbol).value_or(Symbol::Doc), state.title,
                              state.description, parent);
}

} // namespace

EditorPaneView::EditorPaneView(ProjectSession &session, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_tabs(new EditorTabStrip(session, this))
    , m_contentLayout(new QVBoxLayout)
{
    setObjectName(u"editor-pane"_s);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_tabs);
    column->addWidget(divider);
    column->addLayout(m_contentLayout, 1);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);

    // Every one of these signals goes through refreshContent, which keeps the current widget when
    // the content it identifies is unchanged.
    connect(&session, &ProjectSession::tabsChanged, this, &EditorPaneView::refreshContent);
    connect(&session.files(), &ProjectFiles::filesChanged, this, &EditorPaneView::refreshContent);
    connect(&session.files(), &ProjectFiles::fileAdded, this, &EditorPaneView::refreshContent);
    connect(&session.files(), &ProjectFiles::fileRemoved, this, &EditorPaneView::refreshContent);
    connect(&session.files(), &ProjectFiles::fileContentsChanged, this,
            [this](const QString &path) {
                if (path == manifestPath)
                    refreshShipped();
                // refreshPreviewText ignores every path but the one the preview shows.
                refreshPreviewText(path);
            });
    connect(&session.mergeConflicts(), &MergeConflicts::conflictChanged, this,
            [this](const QString &path) {
                // Conflicts of other files leave the view alone.
                if (path != m_contentPath)
                    return;
                m_contentPath.reset(); // so the view is made again, with or without the conflict
                refreshContent();
            });
    refreshContent();
}

void EditorPaneView::setCutViewFactory(CutViewFactory factory)
{
    m_makeCutView = std::move(factory);
    // Only a cut tab on screen is rebuilt now; any other tab leaves the factory for the next time
    // a cut tab opens.
    if (m_kind != EditorContentKind::Cut)
        return;
    m_contentPath.reset(); // so the cut tab's view is made again, by the new factory
    refreshContent();
}

void EditorPaneView::setPreviewed(const QString &path, bool previewed)
{
    // No-op when the state already matches, so no needless rebuild.
    if (previewed == m_previewedDocs.contains(path))
        return;
    if (previewed)
        m_previewedDocs.insert(path);
    else
        m_previewedDocs.remove(path);
    refreshContent();
}

EditorContentKind EditorPaneView::currentKind() const
{
    const std::optional<QString> &active = m_session.activeTab();
    // No active tab gives the Empty kind.
    if (!active)
        return EditorContentKind::Empty;
    return EditorPaneRules::contentKind(active, m_session.isCutTab(*active),
                                        fileIsBinary(m_session, *active),
                                        m_previewedDocs.contains(*active));
}

void EditorPaneView::refreshContent()
{
    const EditorContentKind kind = currentKind();
    // Empty content keeps no path, so refreshShipped and the conflict lookup do nothing for it.
    const std::optional<QString> path =
        kind == EditorContentKind::Empty ? std::nullopt : m_session.activeTab();
    const bool tooLarge = tooLargeSize(m_session, path).has_value();
    const MergeConflict *conflict = path ? m_session.mergeConflicts().find(*path) : nullptr;
    // Same content: the widget stays, with its scroll position and undo history, and only the
    // shipped state is refreshed.
    if (m_content && kind == m_kind && path == m_contentPath && tooLarge == m_contentTooLarge &&
        (conflict != nullptr) == m_contentConflict) {
        refreshShipped();
        return;
    }
    // Read before the old content goes, so focus can be handed to the new content.
    const bool hadFocus = m_content && m_content->isAncestorOf(focusWidget());
    if (m_content) {
        // Hidden at once but deleted later, so an event or signal of the old widget that is still
        // being handled does not reach a deleted object.
        m_content->hide();
        m_content->deleteLater();
    }
    // These pointed into the old content; only the makers for the new content set them again.
    m_banner = nullptr;
    m_editor = nullptr;
    m_preview = nullptr;
    m_switcherCorner = nullptr;
    m_kind = kind;
    m_contentPath = path;
    m_contentTooLarge = tooLarge;
    m_contentConflict = conflict != nullptr;
    // A conflict wins over every kind, a too-large file included; path is set whenever conflict is
    // not null.
    m_content = conflict ? makeConflictColumn(*path, *conflict)
                         : makeContent(kind, path.value_or(QString()));
    m_contentLayout->addWidget(m_content);
    if (hadFocus)
        m_content->setFocus();
}

QWidget *EditorPaneView::makeContent(EditorContentKind kind, const QString &path)
{
    switch (kind) {
    case EditorContentKind::Empty:
        return emptyState(EditorEmptyState::noFileOpen(), this);
    case EditorContentKind::Cut:
        // With no factory yet the cut tab shows the no-file state, until setCutViewFactory
        // rebuilds it.
        if (m_makeCutView)
            return m_makeCutView(path, this);
        return emptyState(EditorEmptyState::noFileOpen(), this);
    default:
        // Every file kind, text or media, gets the banner instead of a view when the file is too
        // large.
        if (const std::optional<qint64> size = tooLargeSize(m_session, path))
            return makeTooLargeColumn(*size);
        return makeFileColumn(kind, path);
    }
}

// A file too large to load has no text to show or edit: the banner says so in its place.
QWidget *EditorPaneView::makeTooLargeColumn(qint64 fileSize)
{
    auto *column = new QWidget(this);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new TooLargeBanner(fileSize, column));
    // The stretch keeps the banner at the top of the column.
    layout->addStretch(1);
    return column;
}

// A file whose merge waits for the user shows both versions in place of its view until a side
// is taken; "ours" is the file's text as it stands.
QWidget *EditorPaneView::makeConflictColumn(const QString &path, const MergeConflict &conflict)
{
    auto *view = new MergeConflictView(conflict.result, conflict.message, conflict.oursLabel,
                                       conflict.theirsLabel, this);
    connect(view, &MergeConflictView::sideChosen, this,
            [this, path](LineMergeSide side) { m_session.mergeConflicts().resolve(path, side); });
    connect(view, &MergeConflictView::editBothChosen, this,
            [this, path] { m_session.mergeConflicts().resolveByEditing(path); });
    return view;
}

// The shipped banner above the file's view, with the view-mode switcher over the view's
// top-trailing corner for Markdown files.
QWidget *EditorPaneView::makeFileColumn(EditorContentKind kind, const QString &path)
{
    auto *column = new QWidget(this);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Made for every file column; refreshShipped at the end shows it only for shipped files.
    m_banner = new ShippedBanner(m_session, path, column);
    layout->addWidget(m_banner);

    auto *overlay = new QGridLayout;
    overlay->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(overlay, 1);
    // The view and the switcher corner share cell (0, 0), so the corner lies over the view's
    // top-right.
    overlay->addWidget(makeFileView(kind, path), 0, 0);
    const bool textual = kind == EditorContentKind::Source || kind == EditorContentKind::Preview;
    // A preview always has the switcher, to turn back to source; a source view has it only when
    // the rules offer it for the path.
    if (kind == EditorContentKind::Preview ||
        (textual && EditorPaneRules::offersViewModeSwitcher(path))) {
        auto *corner = new QWidget(column);
        auto *cornerLayout = new QHBoxLayout(corner);
        // The 8-pixel top margin is the resting place; placeSwitcherBelowFindBar adds the find
        // bar's height to it.
        cornerLayout->setContentsMargins(0, 8, 18, 0);
        auto *switcher = new ViewModeSwitcher(kind == EditorContentKind::Preview, corner);
        cornerLayout->addWidget(switcher);
        connect(switcher, &ViewModeSwitcher::previewToggled, this,
                [this, path](bool preview) { setPreviewed(path, preview); });
        overlay->addWidget(corner, 0, 0, Qt::AlignTop | Qt::AlignRight);
        m_switcherCorner = corner;
        // findBar uses m_editor or m_preview, which makeFileView has just set; the filter moves
        // the switcher when the bar is shown, hidden or resized.
        if (SourceFindBar *bar = findBar())
            bar->installEventFilter(this);
        placeSwitcherBelowFindBar();
    }
    refreshShipped();
    return column;
}

QWidget *EditorPaneView::makeFileView(EditorContentKind kind, const QString &path)
{
    switch (kind) {
    case EditorContentKind::Audio:
        return new AudioFileView(m_session, path, this);
    case EditorContentKind::Image:
        return new ImageFileView(m_session, path, this);
    case EditorContentKind::Preview:
        m_preview = new MarkdownPreview(this);
        m_preview->setFileOpener([this](const QString &linked) { m_session.open(linked); });
        m_preview->setCloneRoot(m_session.localURL());
        // The file's folder, against which relative links resolve: "docs/guide/intro.md" gives
        // "docs/guide".
        m_preview->setFolder(path.section(u'/', 0, -2));
        // refreshContent sets m_contentPath before building, so this check passes and the first
        // text is filled here.
        refreshPreviewText(path);
        return m_preview;
    default:
        m_editor = new SourceEditor(this);
        m_editor->bind(&m_session, path);
        return m_editor;
    }
}

bool EditorPaneView::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == findBar() && findBar() &&
        (type == QEvent::Show || type == QEvent::Hide || type == QEvent::Resize))
        placeSwitcherBelowFindBar();
    // The event goes on to the bar; the filter only watches it.
    return QWidget::eventFilter(watched, event);
}

// The switcher floats over the text's corner; an open find bar pushes it down rather than hiding
// the bar's own buttons.
void EditorPaneView::placeSwitcherBelowFindBar()
{
    if (!m_switcherCorner)
        return;
    const SourceFindBar *bar = findBar();
    // A hidden or absent bar adds nothing; a bar hinting 36 pixels puts the corner's top margin at
    // 44.
    const int below = bar && !bar->isHidden() ? bar->sizeHint().height() : 0;
    m_switcherCorner->layout()->setContentsMargins(0, 8 + below, 18, 0);
}

SourceFindBar *EditorPaneView::findBar() const
{
    if (m_editor)
        return m_editor->findBar();
    return m_preview ? m_preview->findBar() : nullptr;
}

void EditorPaneView::refreshShipped()
{
    // Empty content has no path and so nothing to mark.
    if (!m_contentPath)
        return;
    const bool shipped = m_session.isShipped(*m_contentPath);
    if (m_banner)
        m_banner->setVisible(shipped);
    // A shipped file is read-only in the editor.
    if (m_editor)
        m_editor->setEditable(!shipped);
}

void EditorPaneView::refreshPreviewText(const QString &path)
{
    if (!m_preview || path != m_contentPath)
        return;
    const auto it = m_session.files().index().constFind(path);
    // A file gone from the index shows an empty preview.
    m_preview->setText(it == m_session.files().index().cend() ? QString() : it->contents);
}
