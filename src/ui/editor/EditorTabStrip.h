#pragma once

#include <optional>

#include <QHash>
#include <QString>
#include <QWidget>

#include "ui/widgets/TabReorderDelegate.h"

class EditorTab;
class ProjectSession;
class QHBoxLayout;
class QMenu;
class QScrollArea;

// The editor pane's row of tabs: one per open path of the session, in order. Tabs are made
// once per path and moved, not remade, when the order changes, so a tab being dragged survives
// the live reordering its drag causes.
class EditorTabStrip final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EditorTabStrip)

public:
    explicit EditorTabStrip(ProjectSession &session, QWidget *parent = nullptr);
    ~EditorTabStrip() override;

    EditorTab *tabFor(const QString &path) const;
    // In the session's order.
    QList<EditorTab *> tabs() const;
    // The tab's context menu as it would open now; the caller owns it.
    QMenu *contextMenuFor(const QString &path);
    const std::optional<QString> &draggingTab() const { return m_draggingTab; }

private:
    void sync();
    void refreshTitles();
    void refreshSelection();
    EditorTab *makeTab(const QString &path);
    void scrollToActive();

    ProjectSession &m_session;
    QScrollArea *m_scroll;
    QWidget *m_row;
    QHBoxLayout *m_rowLayout;
    QHash<QString, EditorTab *> m_tabs;
    std::optional<QString> m_draggingTab;
};
