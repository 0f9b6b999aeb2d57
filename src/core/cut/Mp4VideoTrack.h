#pragma once

#include <optional>

#include <QString>
#include <QtGlobal>

// The first video track of an MP4 file as its boxes describe it: how many frames it holds and at
// what rate (the most common sample duration, rounded to whole frames per second), and its
// picture size from the track header.
struct Mp4VideoTrack {
    qint64 frames = 0;
    int frameRate = 0;
    int width = 0;
    int height = 0;

    // None for a file that cannot be read or holds no video track. Reads only the boxes' headers
    // and the moov box, which is bounded, so a hostile file cannot make it allocate much.
    static std::optional<Mp4VideoTrack> read(const QString &path);

    bool operator==(const Mp4VideoTrack &) const = default;
};
