#pragma once

#include <optional>

#include <QImage>
#include <QSize>
#include <QString>
#include <QtGlobal>

class QImageReader;

// Decodes images the app does not control (a project's files, attachments, saved chats) within
// InputLimits::imageAllocationMegabytes: an image whose header asks for more memory is refused
// before a pixel is decoded, and one shown smaller than it is decodes at the size shown.
namespace BoundedImage {

struct Decoded {
    // Null when the bytes are no image or the image is too large.
    QImage image;
    // The memory the image's pixels would take, when that is over the limit.
    std::optional<qint64> tooLargeBytes;
};

// Reads the next image of `reader`. A valid `fit` is the largest size the image is shown at: a
// larger one is decoded scaled down to fit inside it, its aspect ratio kept.
Decoded read(QImageReader &reader, QSize fit = QSize());
Decoded readFile(const QString &path, QSize fit = QSize(), bool autoTransform = true);
Decoded readBytes(const QByteArray &bytes, QSize fit = QSize());

// The same limit for every QImageReader of the process (Qt's own check while it allocates),
// for readers that do not come through here; set once at start-up.
void applyProcessLimit();

} // namespace BoundedImage
