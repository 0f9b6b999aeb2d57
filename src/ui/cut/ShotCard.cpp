/*
 * Paints one shot as a 96 by 54 rounded frame: the thumbnail is clipped into it, the shot id and
 * duration are overlaid, and the shared status line is drawn underneath. The card keeps its
 * current flag, status and thumbnail and repaints when they change. A left click or Return/Enter
 * emits selected. describe rebuilds the accessible name, description and tooltip from the entry
 * and the status.
 */
#include "ui/cut/ShotCard.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/cut/CardStatusLine.h"
#include "ui/cut/CutFonts.h"
#include "ui/widgets/AccessibleRole.h"
#include "ui/widgets/LabelColours.h"
#include "ui/widgets/LiteralText.h"

namespace {

constexpr int StatusGap = 4;
constexpr qreal Corner = 6;
constexpr int Inset = 5;

QColor colourOf(RgbColour rgb)
{
    return QColor(rgb.red, rgb.green, rgb.blue);
}

} // namespace

ShotCard::ShotCard(const CutTimeline::Entry &entry, QWidget *parent)
    : QWidget(parent)
    , m_entry(entry)
{
    setObjectName(u"cut-shot-card"_qs);
    setFocusPolicy(Qt::StrongFocus);
    AccessibleRole::set(this, QAccessible::Button, AccessibleRole::Action::Press);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    describe();
}

void ShotCard::setCurrent(bool current)
{
    // An unchanged value returns early, so repeated calls cause no repaint.
    if (current == m_current)
        return;
    m_current = current;
    update();
}

void ShotCard::setStatus(ShotDisplayStatus status)
{
    if (status == m_status)
        return;
    m_status = status;
    // The accessible description includes the status label, so it is rebuilt along with the
    // status.
    describe();
    update();
}

void ShotCard::setThumbnail(const QImage &thumbnail)
{
    m_thumbnail = thumbnail;
    update();
}

QSize ShotCard::sizeHint() const
{
    // The width is the frame alone, because the status line is drawn across the same 96 pixels.
    // The height is 54 for the frame, 4 for the gap, and then the status line's height.
    return {FrameWidth, FrameHeight + StatusGap + CardStatusLine::Height};
}

void ShotCard::describe()
{
    setAccessibleName(u"Shot "_qs + m_entry.id());
    setAccessibleDescription(QString::number(m_entry.shot.duration) + u" seconds, "_qs +
                             ShotDisplayStatuses::label(m_status));
    setToolTip(LiteralText::toolTip(m_entry.shot.intent.value_or(QString())));
}

void ShotCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the edges fall on pixel centres. This makes the frame 95 by 53.
    const QRectF frame(0.5, 0.5, FrameWidth - 1, FrameHeight - 1);
    QPainterPath rounded;
    rounded.addRoundedRect(frame, Corner, Corner);
    // Dark ground for the card. Without a thumbnail it is all the frame shows behind the text.
    painter.fillPath(rounded, QColor(0, 0, 0, 217));
    if (!m_thumbnail.isNull()) {
        painter.save();
        // Clipping to the rounded path keeps the thumbnail's square corners from poking outside
        // the frame.
        painter.setClipPath(rounded);
        painter.drawImage(frame, m_thumbnail);
        painter.restore();
    }

    const bool overImage = !m_thumbnail.isNull();
    painter.setFont(CutFonts::monospaced(CutFonts::caption()));
    painter.setPen(Qt::white);
    // The text box is inset by 5 pixels, nudged up 1 at the top and down 1 at the bottom. The id
    // sits top-left and the duration bottom-left.
    const QRectF text = frame.adjusted(Inset, Inset - 1, -Inset, -Inset + 1);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignTop, m_entry.id());
    painter.setFont(CutFonts::monospaced(CutFonts::secondCaption()));
    // The duration is near-white over a thumbnail and grey on the dark ground.
    painter.setPen(overImage ? QColor(255, 255, 255, 230) : QColor(142, 142, 147));
    painter.drawText(text, Qt::AlignLeft | Qt::AlignBottom,
                     QString::number(m_entry.shot.duration) + u's');

    const QColor accent = palette().color(QPalette::Highlight);
    if (m_current || hasFocus()) {
        QColor outline = accent;
        // Focus without being current gets a half-transparent outline, so the playhead's shot
        // stays distinguishable from a merely focused one.
        if (!m_current)
            outline.setAlphaF(0.5);
        painter.setPen(QPen(outline, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), Corner, Corner);
    }

    CardStatusLine::paint(painter, FrameHeight + StatusGap, FrameWidth,
                          colourOf(ShotDisplayStatuses::colour(m_status)),
                          ShotDisplayStatuses::label(m_status), palette());
}

void ShotCard::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // Taking focus first lets the focus outline follow the click. Other buttons fall through
        // to QWidget.
        setFocus(Qt::MouseFocusReason);
        emit selected();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ShotCard::keyPressEvent(QKeyEvent *event)
{
    // Both the main Return key and the keypad Enter select. Other keys keep QWidget's handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit selected();
        return;
    }
    QWidget::keyPressEvent(event);
}
