/*
 * Paints the file sidebar's rows: a section row is drawn as a bold, smaller heading, and any other
 * row from right to left. First comes the rounded active background and focus outline, then the
 * modified badge at the right edge, whose left edge bounds the label area. The label then holds
 * the icon, an optional prefix, the elided name and an optional lock after it. Row data comes from
 * FileSidebarModel roles, and the folder icon is cached per style and icon theme.
 */
#include "ui/app/FileRowDelegate.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include "core/app/FileRowRules.h"
#include "core/editor/FileTypeStyle.h"
#include "ui/app/FileSidebarModel.h"
#include "ui/editor/FileTypeIcon.h"
#include "ui/widgets/AppPalette.h"

namespace {

constexpr int iconSize = 16;
constexpr int horizontalPadding = 6;
constexpr int spacing = 4;
// Width reserved after the name whenever the row carries the lock.
constexpr int lockWidth = 9;
constexpr qreal cornerRadius = 5;
// Row icons and the lock fade this far while their window is in the background.
constexpr qreal inactiveOpacity = 0.45;

bool isInactiveWindow(const QStyleOptionViewItem &option)
{
    // A view in a background window paints without State_Active.
    return !(option.state & QStyle::State_Active);
}

// The unemphasised selection colour: the highlight softened into the base, readable under the
// text of either palette.
QColor activeRowColour(const QPalette &palette)
{
    const QColor base = palette.color(QPalette::Base);
    const QColor highlight = palette.color(QPalette::Highlight);
    // Mixes each channel share of the way from base to highlight: a white base with a red
    // highlight channel of 0 gives 1 + (0 − 1) × 0.25 = 0.75 in a light palette.
    const qreal share = AppPalette::isDark(palette) ? 0.45 : 0.25;
    return QColor::fromRgbF(base.redF() + (highlight.redF() - base.redF()) * share,
                            base.greenF() + (highlight.greenF() - base.greenF()) * share,
                            base.blueF() + (highlight.blueF() - base.blueF()) * share);
}

QColor lockColour(const QPalette &palette)
{
    return AppPalette::isDark(palette) ? QColor(0xff, 0xd6, 0x0a) : QColor(0xd9, 0xa4, 0x00);
}

QFont badgeFont(const QFont &base)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // pointSizeF is negative when the font is sized in pixels; then the fixed font keeps its own
    // size.
    font.setPointSizeF(base.pointSizeF() > 0 ? base.pointSizeF() * 0.9 : font.pointSizeF());
    font.setWeight(QFont::DemiBold);
    return font;
}

const QWidget *widgetOf(const QStyleOptionViewItem &option)
{
    return option.widget;
}

QStyle *styleOf(const QStyleOptionViewItem &option)
{
    // Falls back to the application style when the option carries no widget.
    return widgetOf(option) ? widgetOf(option)->style() : QApplication::style();
}

} // namespace

FileRowDelegate::FileRowDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QSize FileRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    const int text = option.fontMetrics.height();
    // For a 16 px text height: width 16 + 2 × 6 + 8 × 16 = 156, height max(16, 16) + 8 = 24.
    return {iconSize + 2 * horizontalPadding + 8 * text, qMax(iconSize, text) + 8};
}

void FileRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    // save and restore keep the pen, font and opacity changed below from leaking into the next
    // row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (index.data(FileSidebarModel::IsSectionRole).toBool()) {
        paintSection(painter, option, index);
    } else {
        paintBackground(painter, option, index);
        QRect rect = option.rect.adjusted(horizontalPadding, 0, -horizontalPadding, 0);
        // paintBadge returns the badge's left edge, or the padded right edge when there is no
        // badge, and the label stops spacing pixels before it.
        rect.setRight(paintBadge(painter, option, index) - spacing);
        paintLabel(painter, option, index, rect);
    }
    painter->restore();
}

void FileRowDelegate::paintSection(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    QFont font = option.font;
    font.setWeight(QFont::Bold);
    font.setPointSizeF(font.pointSizeF() * 0.92);
    painter->setFont(font);
    // Sidebar headings read as secondary text, as on every platform's sidebars.
    painter->setPen(option.palette.color(QPalette::PlaceholderText));
    // The left inset is 2 rather than the row padding, so headings sit further left than file
    // rows.
    const QRect rect = option.rect.adjusted(2, 0, -horizontalPadding, 0);
    const QString title =
        QFontMetrics(font).elidedText(index.data().toString(), Qt::ElideRight, rect.width());
    painter->drawText(rect, Qt::AlignVCenter | Qt::AlignLeft, title);
}

void FileRowDelegate::paintBackground(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    // The 1.5 px inset keeps the fill and the 1 px outline inside the row, so neighbouring rows
    // never touch.
    const QRectF rect = QRectF(option.rect).adjusted(1.5, 1.5, -1.5, -1.5);
    if (index.data(FileSidebarModel::ActiveRole).toBool()) {
        QPainterPath shape;
        shape.addRoundedRect(rect, cornerRadius, cornerRadius);
        painter->fillPath(shape, activeRowColour(option.palette));
    }
    // The outline needs both the item's focus flag and the view itself holding focus, so a view
    // that lost focus shows none.
    if ((option.state & QStyle::State_HasFocus) && widgetOf(option) &&
        widgetOf(option)->hasFocus()) {
        painter->setPen(QPen(option.palette.color(QPalette::Highlight), 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(rect, cornerRadius, cornerRadius);
    }
}

int FileRowDelegate::paintBadge(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    const int right = option.rect.right() - horizontalPadding;
    if (!index.data(FileSidebarModel::ModifiedRole).toBool())
        return right;
    const QFont font = badgeFont(option.font);
    const QString badge = FileRowRules::modifiedBadge();
    const int width = QFontMetrics(font).horizontalAdvance(badge);
    // The badge rectangle is exactly the text's width, right-aligned at the padded edge and
    // spanning the row's height.
    const QRect rect(right - width, option.rect.top(), width, option.rect.height());
    painter->setFont(font);
    painter->setPen(option.palette.color(QPalette::PlaceholderText));
    painter->drawText(rect, Qt::AlignVCenter | Qt::AlignRight, badge);
    return rect.left();
}

void FileRowDelegate::paintLabel(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index, QRect rect) const
{
    // The icon is centred vertically and nudged down one pixel: for a centre y of 20 its top is 20
    // − 8 + 1 = 13.
    const QRect iconRect(rect.left(), rect.center().y() - iconSize / 2 + 1, iconSize, iconSize);
    painter->setOpacity(isInactiveWindow(option) ? inactiveOpacity : 1.0);
    paintIcon(painter, option, index, iconRect);
    // Opacity is reset so the text stays at full strength in a background window.
    painter->setOpacity(1.0);
    rect.setLeft(iconRect.right() + 1 + spacing + 2);

    painter->setFont(option.font);
    const QFontMetrics metrics(option.font);
    const QString prefix = index.data(FileSidebarModel::LabelPrefixRole).toString();
    if (!prefix.isEmpty()) {
        painter->setPen(option.palette.color(QPalette::PlaceholderText));
        painter->drawText(rect, Qt::AlignVCenter | Qt::AlignLeft, prefix);
        rect.setLeft(rect.left() + metrics.horizontalAdvance(prefix) + spacing);
    }
    const bool locked = index.data(FileSidebarModel::ShippedLockRole).toBool();
    const int lockRoom = locked ? spacing + lockWidth : 0;
    const QString name = metrics.elidedText(index.data(FileSidebarModel::NameRole).toString(),
                                            Qt::ElideRight, qMax(0, rect.width() - lockRoom));
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(rect, Qt::AlignVCenter | Qt::AlignLeft, name);
    if (!locked)
        return;
    // The lock follows the elided name's actual width rather than sitting at the row's right edge.
    const int lockLeft = rect.left() + metrics.horizontalAdvance(name) + spacing;
    painter->setOpacity(isInactiveWindow(option) ? inactiveOpacity : 1.0);
    // The faded opacity is left set; the restore in paint undoes it.
    paintLock(painter, QRect(lockLeft, rect.center().y() - 5, lockWidth, 11), option.palette);
}

void FileRowDelegate::paintIcon(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index, const QRect &rect) const
{
    const QString symbol = index.data(FileSidebarModel::FileTypeSymbolRole).toString();
    // Rows without a file-type symbol are folders and use the style's directory icon.
    if (symbol.isEmpty()) {
        folderIcon(styleOf(option)).paint(painter, rect);
        return;
    }
    const auto colour = FileTypeColour(index.data(FileSidebarModel::FileTypeColourRole).toInt());
    FileTypeIcon::paint(*painter, FileTypeStyle{symbol, colour}, rect, option.palette);
}

const QIcon &FileRowDelegate::folderIcon(const QStyle *style) const
{
    // The icon is refetched when the style or icon theme changes or nothing is cached yet; these
    // fields are written from a const method, so they must be mutable.
    if (style != m_iconStyle || QIcon::themeName() != m_iconTheme || m_folderIcon.isNull()) {
        m_iconStyle = style;
        m_iconTheme = QIcon::themeName();
        m_folderIcon = style->standardIcon(QStyle::SP_DirIcon);
    }
    return m_folderIcon;
}

void FileRowDelegate::paintLock(QPainter *painter, const QRect &rect, const QPalette &palette)
{
    // A padlock of the lock.fill kind: a filled body under an open-centred shackle.
    const QColor colour = lockColour(palette);
    // The body fills the lower 55 percent of the rectangle, starting at 45 percent of its height.
    const QRectF body(rect.left(), rect.top() + rect.height() * 0.45, rect.width(),
                      rect.height() * 0.55);
    QPainterPath bodyShape;
    bodyShape.addRoundedRect(body, 1.5, 1.5);
    painter->fillPath(bodyShape, colour);
    painter->setPen(QPen(colour, 1.6));
    painter->setBrush(Qt::NoBrush);
    // For the 9 × 11 lock the inset is 1.98, giving a shackle about 5 px wide and 8.8 px tall.
    const qreal inset = rect.width() * 0.22;
    const QRectF shackle(rect.left() + inset, rect.top(), rect.width() - 2 * inset,
                         rect.height() * 0.8);
    // drawArc takes angles in sixteenths of a degree, so 0 to 180 × 16 draws the upper half.
    painter->drawArc(shackle, 0, 180 * 16);
    // Each leg runs from the shackle's vertical centre, where the arc ends, down to the body's
    // top.
    painter->drawLine(QPointF(shackle.left(), shackle.center().y()),
                      QPointF(shackle.left(), body.top()));
    painter->drawLine(QPointF(shackle.right(), shackle.center().y()),
                      QPointF(shackle.right(), body.top()));
}
