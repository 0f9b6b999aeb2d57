/*
 * Paints a dark translucent capsule holding the text, with a pin glyph before it when pinned.
 * show() stores both, sets the accessible name, resizes to sizeHint and shows the widget, so the
 * capsule fits its current text. It lets mouse events through to whatever lies beneath.
 */
#include "ui/cut/ProxyBadge.h"

#include <QPainter>

#include "ui/cut/CutFonts.h"
#include "ui/widgets/SymbolIcon.h"

namespace {

constexpr int SideInset = 8;
constexpr int VerticalInset = 4;
constexpr int PinSize = 8;
constexpr int PinGap = 4;

} // namespace

ProxyBadge::ProxyBadge(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"cut-proxy-badge"_qs);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(CutFonts::secondCaption(QFont::DemiBold));
}

void ProxyBadge::show(const QString &text, bool pinned)
{
    m_text = text;
    m_pinned = pinned;
    setAccessibleName(pinned ? text + u", pinned"_qs : text);
    resize(sizeHint());
    updateGeometry();
    update();
    QWidget::show();
}

QSize ProxyBadge::sizeHint() const
{
    const int pin = m_pinned ? PinSize + PinGap : 0;
    // Example: when pinned, the width is 16 + 12 + the text's advance; when not, it is 16 + the
    // advance.
    return {SideInset * 2 + pin + fontMetrics().horizontalAdvance(m_text),
            VerticalInset * 2 + fontMetrics().height()};
}

void ProxyBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 140));
    // A radius of half the height gives fully round ends.
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    qreal x = SideInset;
    if (m_pinned) {
        SymbolIcon::paint(painter, Symbol::PinFill,
                          QRectF(x, (height() - PinSize) / 2.0, PinSize, PinSize),
                          QColor(255, 149, 0), 1.2);
        // The text starts after the pin and its gap.
        x += PinSize + PinGap;
    }
    painter.setPen(QColor(255, 255, 255, 230));
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}
