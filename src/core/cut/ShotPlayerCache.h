#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QHash>
#include <QSet>
#include <QUrl>

#include "core/cut/ShotPlayer.h"

// The cut view's players, one per media URL for the life of the view, so the next shot's
// player can be made and prerolled while the current one plays. A player whose media failed is
// replaced by a fresh one the next time it is asked for; a player is prerolled at most once,
// and only once it is ready to play. UI thread only.
class ShotPlayerCache {
public:
    using Factory = std::function<std::shared_ptr<ShotPlayer>(const QUrl &url)>;

    explicit ShotPlayerCache(Factory makePlayer);

    std::shared_ptr<ShotPlayer> player(const QUrl &url, bool preroll);
    // Pauses every player but the one for `except` (all of them without it).
    void pauseAll(const std::optional<QUrl> &except = std::nullopt);
    qsizetype size() const { return m_players.size(); }

private:
    Factory m_makePlayer;
    QHash<QUrl, std::shared_ptr<ShotPlayer>> m_players;
    QSet<QUrl> m_prerolled;
};
