#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>

#include "core/editor/FileTypeStyle.h"
#include "core/editor/TabCloseArea.h"

class FileTypeIcon;
class PlainLabel;
class QMimeData;
class SymbolButton;

// One open file's tab in the editor pane: its type glyph, its title and a close area that
// shows a cross while the pointer is over the tab, a filled circle on a selected tab with
// unsaved changes, a dot on another tab with unsaved changes, or nothing. Reports what the user
// does; the strip decides what follows. A drag carries the tab's path under a type of the editor
// tabs' own (TabDragMime), and only such a drag is taken over a tab.
class EditorTab final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EditorTab)

public:
    EditorTab(const QString &path, const FileTypeStyle &style, QWidget *parent = nullptr);

    const QString &path() const { return m_path; }
    void setTitle(const QString &title);
    QString title() const;
    void setDirty(bool dirty);
    bool isDirty() const { return m_dirty; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    bool isHovering() const { return m_hovering; }
    TabCloseArea closeArea() const;
    // The close area's button (cross or circle), shown only when the close area is clickable.
    SymbolButton *closeButton() const;
    FileTypeIcon *icon() const { return m_icon; }
    // What a drag of this tab carries; the caller owns it.
    QMimeData *makeDragData() const;

signals:
    void selectRequested();
    void closeRequested();
    void menuRequested(const QPoint &globalPosition);
    void dragStarted();
    // The drag this tab started is over, dropped anywhere or cancelled.
    void dragFinished();
    void dragEntered();
    void dropped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void updateLook();
    void startDrag();
    QRectF closeBox() const;

    QString m_path;
    FileTypeIcon *m_icon;
    PlainLabel *m_title;
    QWidget *m_closeArea;
    SymbolButton *m_cross;
    SymbolButton *m_circle;
    bool m_dirty = false;
    bool m_selected = false;
    bool m_hovering = false;
    bool m_pressed = false;
    QPoint m_pressPosition;
};
