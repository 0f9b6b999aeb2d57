#pragma once

#include <QString>

#include "core/editor/FileTypeStyle.h"
#include "core/editor/TabCloseArea.h"
#include "ui/widgets/DraggableTab.h"

class FileTypeIcon;
class PlainLabel;
class SymbolButton;

// One open file's tab in the editor pane: its type glyph, its title and a close area that
// shows a cross while the pointer is over the tab, a filled circle on a selected tab with
// unsaved changes, a dot on another tab with unsaved changes, or nothing. A drag carries the
// tab's path; Delete asks to close it.
class EditorTab final : public DraggableTab {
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

signals:
    void closeRequested();

protected:
    void updateLook() override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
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
};
