/*
 * Paints each project row in three layers: the style's item background with its text cleared, the
 * open button drawn as a style push button, then the title over "org/slug" on the left and the
 * type right aligned just left of the button. Every layout step starts from buttonRect, which
 * ProjectRowButtons also calls, so its overlay buttons land on the painted ones. sizeHint makes a
 * row tall enough for the taller of the two text lines or the button. editorEvent turns a
 * left-button release inside the button's rect into buttonClicked when the row's button is
 * enabled.
 */
#include "ui/app/ProjectRowDelegate.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include "ui/app/ProjectListModel.h"

namespace {

constexpr int horizontalPadding = 12;
constexpr int verticalPadding = 4;
constexpr int lineSpacing = 2;
constexpr int gap = 12;

QFont captionFont(QFont font)
{
    // Captions are 85% of the row font, e.g. 12 pt gives 10.2 pt.
    font.setPointSizeF(font.pointSizeF() * 0.85);
    return font;
}

QFont titleFont(QFont font)
{
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

ProjectRowDelegate::ProjectRowDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QRect ProjectRowDelegate::buttonRect(const QRect &rowRect, const QString &label, const QFont &font)
{
    const QFontMetrics metrics(font);
    // At least 72 pixels wide, else the label plus 24: a 40 pixel label gives 72, an 80 pixel one
    // 104.
    const int width = qMax(72, metrics.horizontalAdvance(label) + 24);
    const int height = metrics.height() + 10;
    // QRect::right() is the last pixel, hence +1: for a row at x 0 and width 320, right() is 319
    // and a 72 wide button starts at 236 and ends at 307, leaving 12 pixels of padding; the button
    // is centred vertically.
    return {rowRect.right() - horizontalPadding - width + 1,
            rowRect.top() + (rowRect.height() - height) / 2, width, height};
}

QSize ProjectRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Height is the larger of the text block and the button, plus padding: title 17, caption 14
    // and spacing 2 give 33, button 27, so the row is 33 + 8 + 8 = 49.
    const int texts = QFontMetrics(titleFont(option.font)).height() + lineSpacing +
                      QFontMetrics(captionFont(option.font)).height();
    const int button = QFontMetrics(option.font).height() + 10;
    return {320, qMax(texts, button) + 2 * verticalPadding + 8};
}

void ProjectRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // With the text cleared the style draws only the background and selection highlight; the texts
    // are drawn by paintTexts.
    background.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    const QRect button = buttonRect(
        option.rect, index.data(ProjectListModel::ButtonLabelRole).toString(), option.font);
    // Both helpers change the painter's font and pen; the caller gets its painter back unchanged.
    painter->save();
    paintButton(painter, option, index, button);
    // Texts end a gap to the left of the button, so they never run under it.
    paintTexts(painter, option, index, button.left() - gap);
    painter->restore();
}

void ProjectRowDelegate::paintTexts(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index, int right) const
{
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QPalette &palette = option.palette;
    const QColor primary = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    QColor secondary = palette.color(QPalette::PlaceholderText);
    if (selected)
        secondary = QColor(primary.red(), primary.green(), primary.blue(), 200);

    const QFont caption = captionFont(option.font);
    const QFontMetrics captionMetrics(caption);
    const QString type = index.data(ProjectListModel::TypeRole).toString();
    const int typeWidth = captionMetrics.horizontalAdvance(type);
    // The type is drawn first, at its full width, ending at `right`; title and caption take what
    // is left to its left.
    const QRect typeRect(right - typeWidth, option.rect.top(), typeWidth, option.rect.height());
    painter->setFont(caption);
    painter->setPen(secondary);
    painter->drawText(typeRect, Qt::AlignVCenter | Qt::AlignRight, type);

    const QFont title = titleFont(option.font);
    const QFontMetrics titleMetrics(title);
    const int left = option.rect.left() + horizontalPadding;
    // Clamped at zero so a row too narrow for the type leaves an empty title and caption instead
    // of a negative width.
    const int width = qMax(0, typeRect.left() - gap - left);
    const int block = titleMetrics.height() + lineSpacing + captionMetrics.height();
    // The two-line block is centred vertically in the row.
    const int top = option.rect.top() + (option.rect.height() - block) / 2;

    painter->setFont(title);
    painter->setPen(primary);
    painter->drawText(QRect(left, top, width, titleMetrics.height()), Qt::AlignLeft,
                      titleMetrics.elidedText(index.data(ProjectListModel::TitleRole).toString(),
                                              Qt::ElideRight, width));
    painter->setFont(caption);
    painter->setPen(secondary);
    painter->drawText(
        QRect(left, top + titleMetrics.height() + lineSpacing, width, captionMetrics.height()),
        Qt::AlignLeft,
        captionMetrics.elidedText(index.data(ProjectListModel::OrgSlugRole).toString(),
                                  Qt::ElideRight, width));
}

void ProjectRowDelegate::paintButton(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index, const QRect &rect) const
{
    const bool enabled = index.data(ProjectListModel::ButtonEnabledRole).toBool();
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    QStyleOptionButton button;
    button.rect = rect;
    button.text = index.data(ProjectListModel::ButtonLabelRole).toString();
    button.fontMetrics = QFontMetrics(option.font);
    button.palette = option.palette;
    // A disabled button is neither enabled nor raised, so the style draws it greyed and flat.
    button.state = enabled ? QStyle::State_Enabled | QStyle::State_Raised : QStyle::State_None;
    // On the selected row the label is white against the highlight, as the row's own text is.
    if (selected && enabled)
        button.palette.setColor(QPalette::ButtonText, Qt::white);
    if (selected)
        button.palette.setColor(QPalette::Button,
                                option.palette.color(QPalette::Highlight).darker(150));
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    painter->setFont(option.font);
    style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
}

bool ProjectRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                     const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const QRect button = buttonRect(
        option.rect, index.data(ProjectListModel::ButtonLabelRole).toString(), option.font);
    // Only a left-button release inside the painted button counts; any other press or release goes
    // to the base delegate, which handles selection.
    if (mouse->button() != Qt::LeftButton || !button.contains(mouse->position().toPoint()))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    if (index.data(ProjectListModel::ButtonEnabledRole).toBool())
        emit buttonClicked(index);
    // A release on the button is consumed even when it is disabled, so it never reaches the base
    // delegate.
    return true;
}
