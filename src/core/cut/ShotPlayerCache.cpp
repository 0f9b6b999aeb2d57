/*
 * Keeps players by URL and evicts the least recently requested. Each request moves its URL to the
 * back of m_recent before the lookup, so the player just asked for is never the one evicted.
 */
#include "core/cut/ShotPlayerCache.h"

#include <utility>

ShotPlayerCache::ShotPlayerCache(Factory makePlayer)
    : m_makePlayer(std::move(makePlayer))
{
}

std::shared_ptr<ShotPlayer> ShotPlayerCache::player(const QUrl &url, bool preroll)
{
    touch(url);
    std::shared_ptr<ShotPlayer> &cached = m_players[url];
    // A new or failed player also loses its prerolled mark, so the replacement can be prerolled
    // once it is ready.
    if (!cached || cached->hasFailed()) {
        m_prerolled.remove(url);
        cached = m_makePlayer(url);
    }
    std::shared_ptr<ShotPlayer> result = cached;
    if (preroll && result->isReadyToPlay() && !result->isPlaying() && !m_prerolled.contains(url)) {
        m_prerolled.insert(url);
        result->preroll();
    }
    return result;
}

void ShotPlayerCache::touch(const QUrl &url)
{
    m_recent.removeOne(url);
    m_recent.append(url);
    while (m_recent.size() > Capacity) {
        const QUrl oldest = m_recent.takeFirst();
        m_players.remove(oldest);
        m_prerolled.remove(oldest);
    }
}

void ShotPlayerCache::pauseAll(const std::optional<QUrl> &except)
{
    for (auto it = m_players.cbegin(); it != m_players.cend(); ++it) {
        // Without an exception the comparison never matches, so every player is paused.
        if (it.key() != except)
            it.value()->pause();
    }
}
