#pragma once

#include <QPointer>
#include <QSet>
#include <QTreeView>

class FileSidebarModel;
class ProjectSession;
class QMenu;
class QMessageBox;

// The project window's file sidebar: the session's sections as collapsible headers, all
// expanded in a new window, with their files and groups below. A click or Return opens a file
// (or a deliverable's cut); the context menu shows, opens or deletes an item; Delete and
// Ctrl+Backspace ask in a window-modal box before they delete the current one (Return moves it
// to the Trash, Escape keeps it). A failure to delete is shown in a window-modal box.
// An assistive tool choosing a row (selecting its cell) opens it as a click does.
class FileSidebarView final : public QTreeView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileSidebarView)

public:
    explicit FileSidebarView(ProjectSession &session, QWidget *parent = nullptr);

    FileSidebarModel &sidebarModel() const { return *m_model; }
    // The ids of the sections the user folded; lost with the view.
    const QSet<QString> &collapsedSections() const { return m_collapsedSections; }
    // The item context menu of a file or group row ("Show in File Manager", "Open", "Delete");
    // null for a section header. The caller owns it.
    QMenu *createContextMenu(const QModelIndex &index);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override;

private:
    void openRow(const QModelIndex &index);
    void openChosenRow();
    void deleteRow(const QModelIndex &index);
    void deletePath(const QString &path);
    // Asks whether to move the row's item to the Trash, and deletes it once the user agrees.
    void confirmDelete(const QModelIndex &index);
    void showDeleteFailure(const QString &message);
    void rememberExpansion();
    void restoreExpansion();
    static QString pathOf(const QModelIndex &index);

    QPointer<ProjectSession> m_session;
    QPointer<QMessageBox> m_deleteConfirmation;
    FileSidebarModel *m_model = nullptr;
    QSet<QString> m_collapsedSections;
    // Groups the user unfolded, kept across a reset of the sections.
    QSet<QString> m_expandedGroups;
};
