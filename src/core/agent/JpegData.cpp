/*
 * Encodes an image as JPEG bytes by sizing it, painting it onto an opaque black RGB32 canvas and
 * writing it through QImageWriter into an in-memory buffer. scaledSize only ever shrinks, and
 * opaqueRgb skips rescaling when the size already matches.
 */
#include "core/agent/JpegData.h"

#include <algorithm>
#include <cmath>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

namespace {

constexpr int jpegQuality = 85;

// floor(s × side) with s = min(longEdge ÷ longest side, 1), and never 0: a 1 × 4000 strip
// keeps a one-pixel width.
QSize scaledSize(QSize natural, int longEdge)
{
    // 4000 × 3000 with a long edge of 1024 gives a scale of 0.256 and 1024 × 768; 800 × 600 keeps
    // a scale of 1.
    const double scale =
        std::min(double(longEdge) / std::max(natural.width(), natural.height()), 1.0);
    return QSize(std::max(int(std::floor(scale * natural.width())), 1),
                 std::max(int(std::floor(scale * natural.height())), 1));
}

// Transparent parts come out black, as when premultiplied pixels lose their alpha.
QImage opaqueRgb(const QImage &image, QSize size)
{
    // The canvas can come out null when it cannot be allocated, which the caller turns into
    // nullopt.
    QImage canvas(size, QImage::Format_RGB32);
    if (canvas.isNull())
        return {};
    canvas.fill(Qt::black);
    const QImage scaled = image.size() == size
                              ? image
                              : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&canvas);
    painter.drawImage(QPoint(0, 0), scaled);
    return canvas;
}

} // namespace

std::optional<QByteArray> jpegData(const QImage &image, int longEdge)
{
    // A long edge below 1 would give a scale of zero or less.
    if (image.isNull() || longEdge < 1)
        return std::nullopt;
    const QImage canvas = opaqueRgb(image, scaledSize(image.size(), longEdge));
    if (canvas.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer must be open before the writer can write into it.
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(jpegQuality);
    if (!writer.write(canvas))
        return std::nullopt;
    return bytes;
}
