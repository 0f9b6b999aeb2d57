#pragma once

// One media player of the cut's slate as the player cache sees it: the view supplies real
// ones over the platform's media framework.
class ShotPlayer {
public:
    virtual ~ShotPlayer() = default;

    // Its media failed to load; a failed player is replaced on the next request.
    virtual bool hasFailed() const = 0;
    virtual bool isReadyToPlay() const = 0;
    virtual bool isPlaying() const = 0;
    // Starts decoding ahead so that the first frame is ready when it is shown.
    virtual void preroll() = 0;
    virtual void pause() = 0;
};
