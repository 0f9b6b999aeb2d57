/*
 * Sets up a tree view over a FileSidebarModel built from the session and drawn by FileRowDelegate;
 * clicks and keys move only the current row, and the selection is left to assistive tools. A
 * click, Return, or a selection made by such a tool leads to openRow, or folds and unfolds a row
 * that does not open on click. Expansion is recorded in two sets as the user folds and unfolds
 * rows, and restoreExpansion applies them again after every model reset. The Delete keys go
 * through confirmDelete, which opens a non-blocking window-modal box and calls deletePath only
 * from its confirm button; a failure reported by the session comes back in a second box.
 */
#include "ui/app/FileSidebarView.h"

#include <exception>

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include "core/app/FileRowRules.h"
#include "core/base/UserFacingError.h"
#include "core/session/ProjectSession.h"
#include "ui/app/FileRowDelegate.h"
#include "ui/app/FileSidebarModel.h"
#include "ui/widgets/LiteralText.h"

FileSidebarView::FileSidebarView(ProjectSession &session, QWidget *parent)
    : QTreeView(parent)
    , m_session(&session)
    , m_model(new FileSidebarModel(session, this))
{
    setObjectName(u"file-sidebar"_qs);
    setAccessibleName(u"Files"_qs);
    setModel(m_model);
    // The view is the delegate's parent and owns it.
    setItemDelegate(new FileRowDelegate(this));
    setHeaderHidden(true);
    // Rows are never edited in place.
    setEditTriggers(NoEditTriggers);
    // The open item is marked by the rows themselves; the mouse and keyboard move the current
    // row only (see selectionCommand). A selection can only come from an assistive tool
    // choosing a row, which is taken as a request to open it.
    setSelectionMode(SingleSelection);
    // By item: a tree selecting whole rows for an assistive tool picks the row by its number
    // under its parent as if it were its place in the whole tree, i.e. the wrong row.
    setSelectionBehavior(SelectItems);
    // Uniform heights let the view skip measuring each row.
    setUniformRowHeights(true);
    setIndentation(14);
    setMinimumWidth(200);
    setFrameShape(QFrame::NoFrame);

    connect(this, &QTreeView::clicked, this, &FileSidebarView::openRow);
    // Sections are remembered by id when collapsed, since they start expanded; groups are
    // remembered by path when expanded. restoreExpansion applies the same split.
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex &index) {
        if (index.data(FileSidebarModel::IsSectionRole).toBool())
            m_collapsedSections.insert(index.data(FileSidebarModel::SectionIdRole).toString());
        else
            m_expandedGroups.remove(pathOf(index));
    });
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex &index) {
        if (index.data(FileSidebarModel::IsSectionRole).toBool())
            m_collapsedSections.remove(index.data(FileSidebarModel::SectionIdRole).toString());
        else
            m_expandedGroups.insert(pathOf(index));
    });
    // A reset drops the view's expansion state, so it is applied again from the two sets.
    connect(m_model, &QAbstractItemModel::modelReset, this, &FileSidebarView::restoreExpansion);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &FileSidebarView::openChosenRow);
    // Nothing has been collapsed yet at this point, so every header starts expanded.
    restoreExpansion();
}

QItemSelectionModel::SelectionFlags FileSidebarView::selectionCommand(const QModelIndex &,
                                                                      const QEvent *) const
{
    // Mouse and keyboard moves leave the selection untouched and change only the current row.
    return QItemSelectionModel::NoUpdate;
}

void FileSidebarView::openChosenRow()
{
    const QModelIndexList chosen = selectionModel()->selectedIndexes();
    // clearSelection below re-enters this method with an empty selection, which stops at this
    // check.
    if (chosen.isEmpty())
        return;
    const QModelIndex row = chosen.first();
    // Cleared at once, so no selection is ever shown and choosing the same row again emits
    // selectionChanged again.
    selectionModel()->clearSelection();
    setCurrentIndex(row);
    // Rows that do not open on click are folded or unfolded instead, as Return does.
    if (row.data(FileSidebarModel::OpensOnClickRole).toBool())
        openRow(row);
    else
        setExpanded(row, !isExpanded(row));
}

QString FileSidebarView::pathOf(const QModelIndex &index)
{
    return index.data(FileSidebarModel::PathRole).toString();
}

void FileSidebarView::restoreExpansion()
{
    // Expanding emits `expanded`, which would only re-insert what is already remembered.
    const QSet<QString> groups = m_expandedGroups;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex section = m_model->index(row, 0);
        const QString id = section.data(FileSidebarModel::SectionIdRole).toString();
        // Top-level rows are the section headers; each is expanded unless its id was collapsed.
        setExpanded(section, !m_collapsedSections.contains(id));
    }
    for (const QString &path : groups) {
        // Groups that no longer have a row are skipped but stay remembered for later resets.
        const QModelIndex group = m_model->indexOfPath(path);
        if (group.isValid())
            setExpanded(group, true);
    }
}

void FileSidebarView::openRow(const QModelIndex &index)
{
    // m_session is a guarded pointer and becomes null once the session is gone.
    if (!m_session || !index.isValid())
        return;
    if (index.data(FileSidebarModel::OpensOnClickRole).toBool())
        m_session->open(pathOf(index));
}

void FileSidebarView::deleteRow(const QModelIndex &index)
{
    // A header has no path to delete.
    if (index.data(FileSidebarModel::IsSectionRole).toBool())
        return;
    deletePath(pathOf(index));
}

void FileSidebarView::deletePath(const QString &path)
{
    if (!m_session)
        return;
    // A UserFacingError supplies its own message; any other std::exception is turned into text by
    // describe.
    try {
        m_session->deleteItem(path);
    } catch (const UserFacingError &error) {
        showDeleteFailure(error.message());
    } catch (const std::exception &error) {
        showDeleteFailure(UserFacingError::describe(error));
    }
}

void FileSidebarView::confirmDelete(const QModelIndex &index)
{
    // The guarded pointer becomes null again once the box closes and deletes itself, so while a
    // box is up a second request is ignored.
    if (!m_session || !index.isValid() || index.data(FileSidebarModel::IsSectionRole).toBool() ||
        m_deleteConfirmation)
        return;
    const QString path = pathOf(index);
    // The session leaves a shipped deliverable's items alone: there is nothing to ask.
    if (m_session->isShipped(path))
        return;
    // The row's title comes from the project: plain text, never markup.
    QMessageBox *box = LiteralText::messageBox(QMessageBox::Warning, u"Slatebox"_qs,
                                               FileRowRules::trashQuestion(index.data().toString()),
                                               QString(), QMessageBox::NoButton, window());
    box->setObjectName(u"file-sidebar-delete-confirmation"_qs);
    QPushButton *confirm = box->addButton(FileRowRules::trashButton(), QMessageBox::AcceptRole);
    confirm->setObjectName(u"file-sidebar-delete-confirm"_qs);
    QPushButton *cancel = box->addButton(QMessageBox::Cancel);
    cancel->setObjectName(u"file-sidebar-delete-cancel"_qs);
    // Return picks the confirm button, which carries its own text, and Escape picks Cancel.
    box->setDefaultButton(confirm);
    box->setEscapeButton(cancel);
    box->setWindowModality(Qt::WindowModal);
    // The box frees itself on close, which also clears m_deleteConfirmation.
    box->setAttribute(Qt::WA_DeleteOnClose);
    m_deleteConfirmation = box;
    // By path: the rows may be rebuilt while the box is up. Only the confirm button deletes;
    // Escape, Cancel or the window manager's close keep the item.
    connect(box, &QMessageBox::finished, this, [this, box, confirm, path] {
        // The buttons are told apart by clickedButton; the result code passed by finished is not
        // used.
        if (box->clickedButton() == confirm)
            deletePath(path);
    });
    // open returns at once, and the answer arrives through finished.
    box->open();
}

void FileSidebarView::showDeleteFailure(const QString &message)
{
    // Window-modal and not awaited: a key press or menu entry never runs a nested event loop.
    QMessageBox *box = LiteralText::messageBox(QMessageBox::Warning, u"Slatebox"_qs, message,
                                               QString(), QMessageBox::Ok, window());
    box->setObjectName(u"file-sidebar-failure"_qs);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

QMenu *FileSidebarView::createContextMenu(const QModelIndex &index)
{
    if (!index.isValid() || index.data(FileSidebarModel::IsSectionRole).toBool())
        return nullptr;
    // Persistent, so the Delete action follows its row if rows move before it is chosen; the other
    // actions capture the path instead.
    const QPersistentModelIndex row(index);
    const QString path = pathOf(index);
    auto *menu = new QMenu(this);
    menu->setObjectName(u"file-sidebar-menu"_qs);
    QAction *reveal = menu->addAction(u"Show in File Manager"_qs, this, [this, path] {
        if (m_session)
            m_session->revealInFinder(path);
    });
    reveal->setObjectName(u"file-sidebar-reveal"_qs);
    menu->addSeparator();
    QAction *open = menu->addAction(u"Open"_qs, this, [this, path] {
        if (m_session)
            m_session->openItem(path);
    });
    open->setObjectName(u"file-sidebar-open"_qs);
    menu->addSeparator();
    // Delete from the menu goes straight to deleteRow, without the confirmation box.
    QAction *remove = menu->addAction(u"Delete"_qs, this, [this, row] { deleteRow(row); });
    remove->setObjectName(u"file-sidebar-delete"_qs);
    // The menu is parented to the view, but the caller decides when it is freed.
    return menu;
}

void FileSidebarView::contextMenuEvent(QContextMenuEvent *event)
{
    // From the keyboard the current row is used, because the pointer may be anywhere.
    const QModelIndex index =
        event->reason() == QContextMenuEvent::Keyboard ? currentIndex() : indexAt(event->pos());
    QMenu *menu = createContextMenu(index);
    if (!menu)
        return;
    // The menu frees itself once it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QPoint at = event->reason() == QContextMenuEvent::Keyboard
                          ? viewport()->mapToGlobal(visualRect(index).bottomLeft())
                          : event->globalPos();
    menu->popup(at);
}

void FileSidebarView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    // Backspace counts only with Control and no other modifier.
    const bool deleteKey =
        event->key() == Qt::Key_Delete ||
        (event->key() == Qt::Key_Backspace && event->modifiers() == Qt::ControlModifier);
    if (deleteKey && current.isValid()) {
        confirmDelete(current);
        return;
    }
    // Return does what a click does on a row that opens, and folds or unfolds any other row.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && current.isValid()) {
        if (current.data(FileSidebarModel::OpensOnClickRole).toBool())
            openRow(current);
        else
            setExpanded(current, !isExpanded(current));
        return;
    }
    // All other keys, arrow navigation included, keep the tree's default handling.
    QTreeView::keyPressEvent(event);
}
