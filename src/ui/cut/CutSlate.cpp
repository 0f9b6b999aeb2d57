/*
 * Draws the cut's picture: a black rounded 16:9 rectangle fitted and centred in the widget,
 * holding either the current video frame or a text slate for a shot with nothing to play. showText
 * and showFrame switch between the two through m_video, and each asks for a repaint. The proxy
 * badge is a child widget that placeBadge keeps at the picture's top-right corner, on each resize
 * and each change of its text or pin.
 */
#include "ui/cut/CutSlate.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/cut/CutFonts.h"
#include "ui/cut/ProxyBadge.h"

namespace {

constexpr int TextInset = 24;
constexpr int BadgeInset = 10;
const QColor Gray(142, 142, 147);

} // namespace

CutSlate::CutSlate(QWidget *parent)
    : QWidget(parent)
    , m_badge(new ProxyBadge(this))
{
    setObjectName(u"cut-slate"_qs);
    setAccessibleName(u"Slate"_qs);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(160, 90);
    m_badge->hide();
}

void CutSlate::showText(const std::optional<CutTimeline::Entry> &entry)
{
    // A repeated call for the same entry while already in text mode does nothing, so it can run on
    // every tick without repainting; any call made in video mode always switches to text.
    if (!m_video && entry == m_entry)
        return;
    m_entry = entry;
    m_video = false;
    // The old frame is dropped, so a later switch back to video paints black until the next
    // showFrame.
    m_frame = QImage();
    m_badge->hide();
    setAccessibleDescription(entry ? u"Shot "_qs + entry->id() + u", unrendered"_qs : QString());
    update();
}

void CutSlate::showFrame(const QImage &frame)
{
    m_video = true;
    m_frame = frame;
    update();
}

void CutSlate::showBadge(const QString &text, bool pinned)
{
    // When nothing visible would change, the badge is neither shown again nor moved.
    if (m_badge->isVisibleTo(this) && m_badge->text() == text && m_badge->isPinned() == pinned)
        return;
    m_badge->show(text, pinned);
    placeBadge();
}

int CutSlate::heightForWidth(int width) const
{
    // Keeps the widget 16:9 in layouts that honour height-for-width: a width of 640 gives 360.
    return width * 9 / 16;
}

QSize CutSlate::sizeHint() const
{
    return {640, 360};
}

QRectF CutSlate::pictureRect() const
{
    // Fits 16:9 into the widget and centres it: an 800×360 widget gets a 640×360 picture whose
    // left edge is at x = 80.
    QSizeF fitted(16, 9);
    fitted.scale(size(), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                  fitted);
}

void CutSlate::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeBadge();
}

void CutSlate::placeBadge()
{
    const QRectF picture = pictureRect();
    // With a picture spanning x = 80 to 720 and a badge 60 wide, the badge's left edge lands at
    // 650 and its top 10 below the picture's top.
    m_badge->move(int(picture.right()) - BadgeInset - m_badge->width(),
                  int(picture.top()) + BadgeInset);
}

void CutSlate::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF picture = pictureRect();
    QPainterPath rounded;
    rounded.addRoundedRect(picture, Corner, Corner);
    painter.fillPath(rounded, Qt::black);
    if (m_video) {
        if (!m_frame.isNull()) {
            // The frame is fitted again inside the picture, so a frame of another aspect ratio
            // sits letterboxed on the black fill, and the clip path keeps the corners rounded.
            QSizeF fitted = m_frame.size();
            fitted.scale(picture.size(), Qt::KeepAspectRatio);
            const QRectF target(picture.center() - QPointF(fitted.width(), fitted.height()) / 2,
                                fitted);
            painter.setClipPath(rounded);
            painter.drawImage(target, m_frame);
        }
        // In video mode the text slate is never drawn, not even while no frame has arrived yet.
        return;
    }
    if (m_entry)
        paintText(painter, picture);
}

// Slugline, id, intent and "Unrendered", centred as one column.
void CutSlate::paintText(QPainter &painter, const QRectF &picture) const
{
    struct Line {
        QString text;
        QFont font;
        QColor colour;
        int maxLines;
        int spaceAbove;
    };
    // The id is twice the body size (26/13 of it), bold, in the fixed-pitch face.
    QFont id = CutFonts::monospaced(QFont());
    id.setPointSizeF(QFont().pointSizeF() * 26.0 / 13.0);
    id.setBold(true);
    QFont callout;
    callout.setPointSizeF(callout.pointSizeF() * 12.0 / 13.0);
    QColor faded = Gray;
    faded.setAlphaF(0.7);
    QList<Line> lines;
    if (m_entry->slugline)
        lines.append({*m_entry->slugline, CutFonts::caption(), Gray, 1, 0});
    lines.append({m_entry->id(), id, Qt::white, 1, 0});
    if (m_entry->shot.intent)
        lines.append({*m_entry->shot.intent, callout, Gray, 3, 0});
    lines.append({u"Unrendered"_qs, CutFonts::secondCaption(QFont::DemiBold), faded, 1, 2});

    const QRectF box = picture.adjusted(TextInset, TextInset, -TextInset, -TextInset);
    QList<QRectF> rects;
    qreal total = 0;
    for (const Line &line : lines) {
        const QFontMetricsF metrics(line.font);
        QRectF bounds = metrics.boundingRect(box, Qt::AlignHCenter | Qt::TextWordWrap, line.text);
        // Each line is capped at its maxLines of line spacing, so the intent takes at most three
        // lines and the others one; the drawn rect has that height, so any further text is
        // clipped.
        bounds.setHeight(std::min(bounds.height(), metrics.lineSpacing() * line.maxLines));
        rects.append(bounds);
        // The total adds each line's height, its extra space above and a 4-pixel gap, so the whole
        // column can be centred vertically in the inset box.
        total += bounds.height() + line.spaceAbove + 4;
    }
    qreal y = box.center().y() - total / 2;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        y += lines[i].spaceAbove;
        painter.setFont(lines[i].font);
        painter.setPen(lines[i].colour);
        painter.drawText(QRectF(box.left(), y, box.width(), rects[i].height()),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, lines[i].text);
        y += rects[i].height() + 4;
    }
}
