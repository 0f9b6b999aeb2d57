#include "ui/app/ProjectWindow.h"

#include <utility>

#include <QApplication>
#include <QKeySequence>
#include <QShortcut>

#include "ui/agent/AgentPaneView.h"
#include "ui/app/FileSidebarView.h"
#include "ui/app/RecoveryBanner.h"
#include "ui/editor/EditorPaneView.h"
#include "ui/editor/EditorTabStrip.h"

// The window's own focus chain runs in the order widgets were made, so a page or card made
// after the window (an editor opened later, the cut's cards) would come after the agent pane.
// Tab is answered here instead, part by part.

namespace {

bool isTabStop(const QWidget *widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy() &&
           widget->isEnabled() && widget->isVisible();
}

bool holds(const QWidget *part, const QWidget *widget)
{
    return part == widget || part->isAncestorOf(widget);
}

} // namespace

QList<QWidget *> ProjectWindow::tabStops() const
{
    // In reading order; a control belongs to the first part that holds it, so the editor's tabs
    // come before the page under them.
    const QList<QWidget *> parts{m_toolBar, m_recovery, m_sidebar, m_editor->tabStrip(),
                                 m_editor,  m_agent};
    QList<QList<QWidget *>> byPart(parts.size());
    // The chain is a ring through the whole window; within a part its order is the part's own.
    for (QWidget *widget = nextInFocusChain(); widget && widget != this;
         widget = widget->nextInFocusChain()) {
        if (!isTabStop(widget))
            continue;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (holds(parts[i], widget)) {
                byPart[i].append(widget);
                break;
            }
        }
    }
    QList<QWidget *> stops;
    for (const QList<QWidget *> &part : std::as_const(byPart))
        stops += part;
    return stops;
}

bool ProjectWindow::focusNextPrevChild(bool next)
{
    const QList<QWidget *> stops = tabStops();
    QWidget *focused = QApplication::focusWidget();
    qsizetype at = stops.indexOf(focused);
    for (qsizetype i = 0; at < 0 && focused && i < stops.size(); ++i) {
        if (stops[i]->isAncestorOf(focused))
            at = i;
    }
    if (at < 0)
        return QWidget::focusNextPrevChild(next);
    const qsizetype count = stops.size();
    stops[(at + (next ? 1 : count - 1)) % count]->setFocus(next ? Qt::TabFocusReason
                                                                : Qt::BacktabFocusReason);
    return true;
}

void ProjectWindow::addPaneKeys()
{
    auto *forwards = new QShortcut(QKeySequence(Qt::Key_F6), this);
    auto *backwards = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6), this);
    for (QShortcut *key : {forwards, backwards})
        key->setContext(Qt::WidgetWithChildrenShortcut);
    connect(forwards, &QShortcut::activated, this, [this] { moveToPane(1); });
    connect(backwards, &QShortcut::activated, this, [this] { moveToPane(-1); });
}

QList<QWidget *> ProjectWindow::panes() const
{
    QList<QWidget *> shown;
    for (QWidget *pane : {static_cast<QWidget *>(m_sidebar), static_cast<QWidget *>(m_editor),
                          static_cast<QWidget *>(m_agent)}) {
        if (pane->isVisible())
            shown.append(pane);
    }
    return shown;
}

void ProjectWindow::moveToPane(int step)
{
    const QList<QWidget *> shown = panes();
    if (shown.isEmpty())
        return;
    const qsizetype count = shown.size();
    qsizetype at = -1;
    if (QWidget *focused = QApplication::focusWidget()) {
        for (qsizetype i = 0; i < count && at < 0; ++i) {
            if (holds(shown[i], focused))
                at = i;
        }
    }
    // From outside the panes (the toolbar, say), F6 goes to the first and Shift+F6 to the last.
    qsizetype next = at < 0 ? (step > 0 ? 0 : count - 1) : (at + step + count) % count;
    // A pane with nothing to focus is passed over.
    for (qsizetype tried = 0; tried < count; ++tried, next = (next + step + count) % count) {
        if (QWidget *entry = paneEntry(shown[next])) {
            entry->setFocus(Qt::ShortcutFocusReason);
            return;
        }
    }
}

// Where the focus last was in the pane; else in the editor its page rather than its tabs; else
// the pane's first control.
QWidget *ProjectWindow::paneEntry(QWidget *pane) const
{
    QList<QWidget *> stops;
    for (QWidget *stop : tabStops()) {
        if (holds(pane, stop))
            stops.append(stop);
    }
    if (QWidget *last = pane->focusWidget(); last && stops.contains(last))
        return last;
    if (pane == m_editor && m_editor->content()) {
        for (QWidget *stop : std::as_const(stops)) {
            if (holds(m_editor->content(), stop))
                return stop;
        }
    }
    return stops.value(0);
}
