#pragma once

#include <QUuid>

#include "ui/widgets/DraggableTab.h"

class SymbolButton;
class MiniSpinner;
class PlainLabel;
class QLineEdit;

// One conversation's tab in the agent pane's strip: a spinner while its turn runs, the title
// (or the rename field), and a close button on the active tab when it is idle. A drag carries
// the conversation's id; a double click or F2 asks to rename it.
class ConversationTab final : public DraggableTab {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConversationTab)

public:
    explicit ConversationTab(const QUuid &conversationId, QWidget *parent = nullptr);

    const QUuid &conversationId() const { return m_conversationId; }
    void setTitle(const QString &title);
    QString title() const;
    void setActive(bool active);
    bool isActive() const { return m_active; }
    void setBusy(bool busy);
    // Shows the rename field holding `draft` and focuses it; `endRename` goes back to the title.
    void beginRename(const QString &draft);
    void endRename();
    bool isRenaming() const;

signals:
    void doubleClicked();
    void closeClicked();
    void renameCommitted(const QString &text);
    void renameCancelled();

protected:
    void updateLook() override;
    // The title is dragged, not the text being typed into the rename field.
    bool canStartDrag() const override { return !m_renaming; }
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QUuid m_conversationId;
    MiniSpinner *m_spinner;
    PlainLabel *m_title;
    QLineEdit *m_rename;
    SymbolButton *m_close;
    bool m_active = false;
    bool m_busy = false;
    bool m_renaming = false;
};
