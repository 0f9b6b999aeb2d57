#pragma once

#include <optional>

#include <QHash>
#include <QString>

#include "ui/widgets/TabReorderDelegate.h"
#include "ui/widgets/TabStrip.h"

class EditorTab;
class ProjectSession;
class QMenu;

// The editor pane's row of tabs: one per open path of the session, in order.
class EditorTabStrip final : public TabStrip {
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
    QHash<QString, EditorTab *> m_tabs;
    std::optional<QString> m_draggingTab;
};
