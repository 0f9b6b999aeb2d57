#include "core/cut/ShotPlayerCache.h"

#include <utility>

ShotPlayerCache::ShotPlayerCache(Factory makePlayer)
    : m_makePlayer(std::move(makePlayer))
{
}

std::shared_ptr<ShotPlayer> ShotPlayerCache::player(const QUrl &url, bool preroll)
{
    std::shared_ptr<ShotPlayer> &cached = m_players[url];
    if (!cached || cached->hasFailed()) {
        m_prerolled.remove(url);
        cached = m_makePlayer(url);
    }
    if (preroll && cached->isReadyToPlay() && !cached->isPlaying() && !m_prerolled.contains(url)) {
        m_prerolled.insert(url);
        cached->preroll();
    }
    return cached;
}

void ShotPlayerCache::pauseAll(const std::optional<QUrl> &except)
{
    for (auto it = m_players.cbegin(); it != m_players.cend(); ++it) {
        if (it.key() != except)
            it.value()->pause();
    }
}
