/*
 * Makes small thumbnails of image attachments and keeps them in one cache for the whole process,
 * keyed by the attachment id as text. decode reads the attachment's Base64 data strictly, reads
 * the image with a bound on its size, and scales it down to twice its shown size. shownSize fits
 * the longer side to 140 points and never enlarges.
 */
#include "core/transcript/ThumbnailCache.h"

#include <algorithm>

#include <QByteArray>
#include <QCache>

#include "core/agent/BoundedImage.h"
#include "core/agent/ChatAttachment.h"
#include "core/agent/UuidText.h"

namespace {

constexpr qreal LongestSide = 140;
// Stored at twice the shown size, so a high-density screen still gets a sharp thumbnail.
constexpr qreal StoredScale = 2;
constexpr int CacheCostLimit = 64 * 1024 * 1024;

std::optional<ThumbnailCache::Thumbnail> decode(const ChatAttachment &attachment)
{
    // Strict decoding: any invalid Base64 gives nullopt instead of partial bytes.
    const auto bytes = QByteArray::fromBase64Encoding(attachment.dataBase64.toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes)
        return std::nullopt;
    // Decoded no larger than it is stored; past the limit for one image, not at all.
    const QImage image =
        BoundedImage::readBytes(*bytes, QSizeF(LongestSide, LongestSide).toSize() * StoredScale)
            .image;
    if (image.isNull())
        return std::nullopt;
    const QSizeF size = ThumbnailCache::shownSize(image.size());
    const QSize stored = (size * StoredScale).toSize();
    // An image no larger than the stored size is kept unscaled. Example: 200×100 is shown at
    // 140×70 and would be stored at 280×140, so it stays 200×100.
    if (stored.width() >= image.width() || stored.height() >= image.height())
        return ThumbnailCache::Thumbnail{image, size};
    return ThumbnailCache::Thumbnail{
        image.scaled(stored, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), size};
}

} // namespace

QSizeF ThumbnailCache::shownSize(QSizeF imageSize)
{
    const qreal longest = std::max(imageSize.width(), imageSize.height());
    // An empty size keeps a scale of 1, which avoids dividing by zero. Example: 700×350 gives a
    // scale of 0.2, so 140×70.
    const qreal scale = longest < 1 ? 1 : std::min(LongestSide / longest, 1.0);
    return imageSize * scale;
}

std::optional<ThumbnailCache::Thumbnail> ThumbnailCache::thumbnail(const ChatAttachment &attachment)
{
    // A function-local static, so every call shares one cache; its cost limit counts image bytes
    // up to 64 MiB.
    static QCache<QString, Thumbnail> cache(CacheCostLimit);
    const QString key = UuidText::toString(attachment.id);
    if (const Thumbnail *cached = cache.object(key))
        return *cached;
    std::optional<Thumbnail> made = decode(attachment);
    if (made)
        cache.insert(key, new Thumbnail(*made),
                     int(std::min<qsizetype>(made->image.sizeInBytes(), CacheCostLimit)));
    return made;
}
