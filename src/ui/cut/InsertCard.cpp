/*
 * Draws and drives the card for one spliced-in deliverable. The constructor and setState keep the
 * title and shipped flag; describe() copies them into the accessible name and description, and
 * paintEvent draws the header, the card with its glyph and title, and the status line from those
 * same fields. A left click, Return or Enter emits opened, while other buttons and keys go to
 * QWidget's default handling. sizeHint stacks the header, a frame the size of a ShotCard's and the
 * status line, with a gap between each.
 */
#include "ui/cut/InsertCard.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ui/cut/CardStatusLine.h"
#include "ui/cut/CutFonts.h"
#include "ui/cut/ShotCard.h"
#include "ui/widgets/AccessibleRole.h"
#include "ui/widgets/LabelColours.h"
#include "ui/widgets/LiteralText.h"
#include "ui/widgets/SymbolIcon.h"

namespace {

// Height of the "Insert" caption strip; sizeHint and paintEvent both place the card below it.
constexpr int HeaderHeight = 16;
// Space between header and card and again between card and status line, so it counts twice in the
// height.
constexpr int Gap = 4;

} // namespace

InsertCard::InsertCard(const QString &ref, const QString &title, bool shipped, QWidget *parent)
    : QWidget(parent)
    , m_ref(ref)
    , m_title(title)
    , m_shipped(shipped)
{
    setObjectName(u"cut-insert-card"_qs);
    // Tab or a click can focus the card, which lets Return reach keyPressEvent and switches the
    // outline to the full accent.
    setFocusPolicy(Qt::StrongFocus);
    AccessibleRole::set(this, QAccessible::Button, AccessibleRole::Action::Press);
    setCursor(Qt::PointingHandCursor);
    // The card keeps its sizeHint whatever room its layout offers.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(
        LiteralText::toolTip(ref + u" splices in here on assembly — click to open its cut"_qs));
    describe();
}

void InsertCard::setState(const QString &title, bool shipped)
{
    // An unchanged title and state return early, so they cost no accessible update and no repaint.
    if (title == m_title && shipped == m_shipped)
        return;
    m_title = title;
    m_shipped = shipped;
    describe();
    update();
}

void InsertCard::describe()
{
    setAccessibleName(u"Insert "_qs + m_title);
    setAccessibleDescription(m_shipped ? u"Shipped"_qs : u"Not shipped"_qs);
}

QSize InsertCard::sizeHint() const
{
    // The height is 16 + 4 + FrameHeight + 4 + CardStatusLine::Height, and the width is exactly a
    // ShotCard frame.
    return {ShotCard::FrameWidth,
            HeaderHeight + Gap + ShotCard::FrameHeight + Gap + CardStatusLine::Height};
}

void InsertCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = palette().color(QPalette::Highlight);
    painter.setFont(CutFonts::caption(QFont::Medium));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRectF(0, 0, width(), HeaderHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     u"Insert"_qs);

    // Inset one pixel inside the frame so the 1.5-wide pen is not clipped; the card's top lands at
    // 16 + 4 + 1 = 21.
    const QRectF card(1, HeaderHeight + Gap + 1, ShotCard::FrameWidth - 2,
                      ShotCard::FrameHeight - 2);
    painter.setPen(QPen(hasFocus() ? accent : LabelColours::faded(accent, 0.85), 1.5));
    painter.setBrush(LabelColours::faded(accent, 0.08));
    painter.drawRoundedRect(card, 6, 6);
    SymbolIcon::paint(painter, Symbol::ArrowTriangleMerge,
                      QRectF(card.center().x() - 7, card.top() + 9, 14, 14), accent, 1.6);
    painter.setFont(CutFonts::secondCaption(QFont::Medium));
    painter.setPen(palette().color(QPalette::WindowText));
    // The title starts 26 below the card top, clear of the glyph, which spans 9 to 23.
    const QRectF titleBox = card.adjusted(4, 26, -4, -3);
    painter.drawText(
        titleBox, Qt::AlignHCenter | Qt::AlignTop,
        painter.fontMetrics().elidedText(m_title, Qt::ElideRight, int(titleBox.width())));

    // The card's bottom is 21 + FrameHeight - 2, so adding 1 + Gap puts the line at 16 + 4 +
    // FrameHeight + 4, just where sizeHint leaves room for it.
    CardStatusLine::paint(painter, card.bottom() + 1 + Gap, width(),
                          m_shipped ? QColor(52, 199, 89) : QColor(255, 149, 0),
                          m_shipped ? u"Shipped"_qs : u"Not shipped"_qs, palette());
}

void InsertCard::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        emit opened();
        return;
    }
    // Buttons other than the left one keep QWidget's default handling.
    QWidget::mousePressEvent(event);
}

void InsertCard::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit opened();
        return;
    }
    QWidget::keyPressEvent(event);
}
