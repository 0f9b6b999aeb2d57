#pragma once

// The cut's playhead in seconds and whether it runs: the view's 0.1-second tick advances it,
// and it stops at the end of the cut; playing again from the end starts over.
class PlayheadClock {
public:
    double playhead() const { return m_playhead; }
    // Dragging the slider: the playhead moves, playing or not.
    void setPlayhead(double seconds) { m_playhead = seconds; }
    bool isPlaying() const { return m_playing; }
    void setPlaying(bool playing) { m_playing = playing; }

    // One tick of a cut `total` seconds long; returns whether anything changed.
    bool tick(double total);
    // The play button: from the end it starts over, then it toggles playing.
    void togglePlay(double total);

private:
    double m_playhead = 0;
    bool m_playing = false;
};
