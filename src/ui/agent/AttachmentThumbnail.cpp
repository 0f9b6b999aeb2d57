#include "ui/agent/AttachmentThumbnail.h"

#include <QPainter>
#include <QPainterPath>

#include "core/agent/BoundedImage.h"
#include "ui/widgets/LabelColours.h"
#include "ui/widgets/SymbolIcon.h"

namespace {

constexpr int side = 22;
constexpr qreal cornerRadius = 4;
constexpr int glyphSize = 11;

// Decoded straight at the thumbnail's size (twice it, for dense screens): the JPEG reader
// then skips most of the work, so a chip appears without a pause. An image past the limit for
// one image is not decoded and shows the glyph.
QImage thumbnail(const QString &dataBase64)
{
    return BoundedImage::readBytes(QByteArray::fromBase64(dataBase64.toLatin1()),
                                   QSize(side, side) * 2)
        .image;
}

} // namespace

AttachmentThumbnail::AttachmentThumbnail(const QString &dataBase64, QWidget *parent)
    : QWidget(parent)
    , m_image(thumbnail(dataBase64))
{
    setFixedSize(side, side);
}

QSize AttachmentThumbnail::sizeHint() const
{
    return {side, side};
}

void AttachmentThumbnail::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = rect();
    if (m_image.isNull()) {
        const QRectF glyph(box.center() - QPointF(glyphSize, glyphSize) / 2,
                           QSizeF(glyphSize, glyphSize));
        SymbolIcon::paint(painter, Symbol::Photo, glyph, LabelColours::secondary(palette()), 1.2);
        return;
    }
    QPainterPath clip;
    clip.addRoundedRect(box, cornerRadius, cornerRadius);
    painter.setClipPath(clip);
    painter.drawImage(box, m_image);
}
