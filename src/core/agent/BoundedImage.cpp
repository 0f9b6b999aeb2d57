#include "core/agent/BoundedImage.h"

#include <QBuffer>
#include <QImageReader>

#include "core/base/InputLimits.h"

namespace BoundedImage {

namespace {

constexpr qint64 limitBytes = qint64(InputLimits::imageAllocationMegabytes) * 1024 * 1024;
// Decoded images are 32 bits a pixel (16-bit formats take more; Qt's own check catches those).
constexpr qint64 bytesPerPixel = 4;

} // namespace

Decoded read(QImageReader &reader, QSize fit)
{
    // The header alone gives the size; nothing is decoded yet.
    const QSize natural = reader.size();
    if (natural.isValid()) {
        const qint64 bytes = qint64(natural.width()) * natural.height() * bytesPerPixel;
        if (bytes > limitBytes)
            return Decoded{QImage(), bytes};
        if (fit.isValid() && (natural.width() > fit.width() || natural.height() > fit.height()))
            reader.setScaledSize(natural.scaled(fit, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
    return Decoded{reader.read(), std::nullopt};
}

Decoded readFile(const QString &path, QSize fit, bool autoTransform)
{
    QImageReader reader(path);
    reader.setAutoTransform(autoTransform);
    return read(reader, fit);
}

Decoded readBytes(const QByteArray &bytes, QSize fit)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return read(reader, fit);
}

void applyProcessLimit()
{
    QImageReader::setAllocationLimit(InputLimits::imageAllocationMegabytes);
}

} // namespace BoundedImage
