#pragma once

#include <optional>

#include <QByteArray>

class QImage;

// An image as the agent is sent it: scaled down (never up) so that its longer side is at most
// `longEdge` pixels, flattened onto opaque RGB and encoded as JPEG at quality 85. A null image,
// or one that cannot be drawn or encoded, gives nullopt.
std::optional<QByteArray> jpegData(const QImage &image, int longEdge);
