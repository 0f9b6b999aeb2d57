#pragma once

#include <QIcon>
#include <QPointer>
#include <QString>
#include <QStyledItemDelegate>

// Paints one row of the file sidebar: a section header, or a file with its file-type glyph or a
// group with its folder icon, the deliverable's ordinal prefix in the secondary colour, the name,
// the yellow lock of a shipped deliverable and the "M" badge of modified content. The open item is
// marked by a rounded background, the keyboard's place by a thin outline; the view's own selection
// is not used.
class FileRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileRowDelegate)

public:
    explicit FileRowDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void paintSection(QPainter *painter, const QStyleOptionViewItem &option,
                      const QModelIndex &index) const;
    void paintBackground(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const;
    // Returns the left edge of the badge, or the row's right edge when there is none.
    int paintBadge(QPainter *painter, const QStyleOptionViewItem &option,
                   const QModelIndex &index) const;
    void paintLabel(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                    QRect rect) const;
    static void paintLock(QPainter *painter, const QRect &rect, const QPalette &palette);
    // A group's folder, or a file's type glyph.
    void paintIcon(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                   const QRect &rect) const;
    // The style's folder icon. A new QIcon from the style decodes its images again on every
    // paint, for each row shown: kept until the style or the icon theme changes.
    const QIcon &folderIcon(const QStyle *style) const;

    // Guarded: a style made after this one was deleted may take its address.
    mutable QPointer<const QStyle> m_iconStyle;
    mutable QString m_iconTheme;
    mutable QIcon m_folderIcon;
};
