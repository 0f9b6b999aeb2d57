#pragma once

#include <optional>

#include <QImage>
#include <QSizeF>

struct ChatAttachment;

// Decoded attachment thumbnails, kept by attachment id in a cache the process may empty.
namespace ThumbnailCache {

struct Thumbnail {
    QImage image;
    // The shown size in points: the image's size scaled so its longer side is at most 140,
    // never scaled up.
    QSizeF size;
};

// The attachment's thumbnail, or nullopt when its data is not Base64 or not an image.
std::optional<Thumbnail> thumbnail(const ChatAttachment &attachment);

// The shown size of an image of `imageSize`.
QSizeF shownSize(QSizeF imageSize);

} // namespace ThumbnailCache
