#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>

class PlainLabel;
class QMimeData;

// A tab of a strip that reorders by dragging: a press and move past the drag distance starts a
// drag carrying the tab's key under its strip's own type (TabDragMime), and only a drag of that
// type is taken over the tab. A click, Space or Return asks for the tab; the context menu key or
// a right click asks for its menu. The tab reports what the user does; its strip decides what
// follows. Subclasses hold what the tab shows.
class DraggableTab : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DraggableTab)

public:
    // What a drag of this tab carries; the caller owns it.
    QMimeData *makeDragData() const;

signals:
    void clicked();
    void menuRequested(const QPoint &globalPosition);
    void dragStarted();
    // The drag this tab started is over, dropped anywhere or cancelled.
    void dragFinished();
    void dragEntered();
    void dropped();

protected:
    DraggableTab(const QString &dragType, const QString &dragKey, QWidget *parent);

    // Shows the tab's current state; called again whenever the palette changes.
    virtual void updateLook() = 0;
    // Whether pressing and moving starts a drag now.
    virtual bool canStartDrag() const { return true; }
    // Tells assistive tools whether this is the strip's current tab.
    void setAccessibleSelected(bool selected);
    // `title` in the text colour on the current tab and in the secondary colour on the others.
    void tintTitle(PlainLabel *title, bool current) const;

    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void startDrag();
    // Takes a drag of this strip's tabs as a move; refuses any other.
    bool acceptTabDrag(QDropEvent *event) const;

    QString m_dragType;
    QString m_dragKey;
    QPoint m_pressPosition;
    bool m_pressed = false;
};
