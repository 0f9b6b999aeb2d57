/*
 * A tick advances the playhead, clamped so it lands exactly on the cut's end and stops there; a
 * tick while paused changes nothing.
 */
#include "core/cut/PlayheadClock.h"

#include <algorithm>

#include "core/cut/CutPlayback.h"

bool PlayheadClock::tick(double total)
{
    if (!m_playing)
        return false;
    m_playhead = std::min(total, m_playhead + CutPlayback::TickSeconds);
    if (m_playhead >= total)
        m_playing = false;
    return true;
}

void PlayheadClock::togglePlay(double total)
{
    if (m_playhead >= total)
        m_playhead = 0;
    m_playing = !m_playing;
}
