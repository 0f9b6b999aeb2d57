#pragma once

#include <QPoint>
#include <QUuid>
#include <QWidget>

class SymbolButton;
class MiniSpinner;
class PlainLabel;
class QMimeData;
class QLineEdit;

// One conversation's tab in the agent pane's strip: a spinner while its turn runs, the title
// (or the rename field), and a close button on the active tab when it is idle. Reports what
// the user does; the strip decides what follows. A drag carries the conversation's id under a
// type of the conversation tabs' own (TabDragMime), and only such a drag is taken over a tab.
class ConversationTab final : public QWidget {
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
    // What a drag of this tab carries; the caller owns it.
    QMimeData *makeDragData() const;

signals:
    void clicked();
    void doubleClicked();
    void closeClicked();
    void menuRequested(const QPoint &globalPosition);
    void renameCommitted(const QString &text);
    void renameCancelled();
    void dragStarted();
    // The drag this tab started is over, dropped anywhere or cancelled.
    void dragFinished();
    void dragEntered();
    void dropped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateLook();
    void startDrag();

    QUuid m_conversationId;
    MiniSpinner *m_spinner;
    PlainLabel *m_title;
    QLineEdit *m_rename;
    SymbolButton *m_close;
    bool m_active = false;
    bool m_busy = false;
    bool m_renaming = false;
    QPoint m_pressPosition;
    bool m_pressed = false;
};
