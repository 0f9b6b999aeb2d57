#include "ui/agent/AttachmentThumbnail.h"

#include <cmath>

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "core/agent/BoundedImage.h"
#include "core/tasks/OffThread.h"
#include "core/tasks/OwnedTask.h"
#include "ui/widgets/LabelColours.h"
#include "ui/widgets/SymbolIcon.h"

namespace {

constexpr int side = 22;
constexpr qreal cornerRadius = 4;
constexpr int glyphSize = 11;

// Decoded straight at the size shown: the JPEG reader then skips most of the work. An image
// past the limit for one image is not decoded and shows the glyph.
QImage thumbnail(const QString &dataBase64, QSize pixels)
{
    return BoundedImage::readBytes(QByteArray::fromBase64(dataBase64.toLatin1()), pixels).image;
}

QCoro::Task<QImage> decodeOffThread(QString dataBase64, QSize pixels)
{
    return OffThread::run(
        [dataBase64 = std::move(dataBase64), pixels] { return thumbnail(dataBase64, pixels); });
}

} // namespace

AttachmentThumbnail::AttachmentThumbnail(const QString &dataBase64, QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(side, side);
    const int pixels = int(std::ceil(side * qMax(qreal(1), devicePixelRatioF())));
    OwnedTask::start(this, decode(dataBase64, QSize(pixels, pixels)),
                     &AttachmentThumbnail::decodeFailed);
}

QSize AttachmentThumbnail::sizeHint() const
{
    return {side, side};
}

QCoro::Task<void> AttachmentThumbnail::decode(QString dataBase64, QSize pixels)
{
    QPointer<AttachmentThumbnail> self(this);
    QCoro::Task<QImage> decoding = decodeOffThread(std::move(dataBase64), pixels);
    QImage image = co_await std::move(decoding);
    // A decode that finished before it was awaited would otherwise be shown before the chip is
    // made: the picture always arrives on a later pass of the event loop, the same way.
    if (self)
        QMetaObject::invokeMethod(
            self, [self, image = std::move(image)] { self->setDecoded(image); },
            Qt::QueuedConnection);
}

// A decoder that throws leaves the glyph, as bytes that are no image do.
void AttachmentThumbnail::decodeFailed(std::exception_ptr)
{
    setDecoded(QImage());
}

void AttachmentThumbnail::setDecoded(QImage image)
{
    m_image = std::move(image);
    m_decoded = true;
    update();
    emit decoded();
}

void AttachmentThumbnail::paintEvent(QPaintEvent *)
{
    if (!m_decoded)
        return;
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
