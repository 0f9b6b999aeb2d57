#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QHash>
#include <QList>
#include <QSet>
#include <QUrl>

#include "core/cut/ShotPlayer.h"

// The cut view's players, one per media URL, so the next shot's player can be made and prerolled
// while the current one plays. Only the most recently asked for are kept: the view asks for the
// current and the next shot's on every update, so those two always stay, with two before them
// for stepping back; scrubbing a long cut does not leave a paused pipeline behind every shot.
// A player whose media failed is replaced by a fresh one the next time it is asked for; a player
// is prerolled at most once, and only once it is ready to play. UI thread only.
class ShotPlayerCache {
public:
    // The current shot's player, the next one's and two before: a paused 720p pipeline holds
    // tens of megabytes, and tearing down the one just left, while the next cut is under way,
    // stalls the event loop for a few hundred milliseconds.
    static constexpr qsizetype Capacity = 4;

    using Factory = std::function<std::shared_ptr<ShotPlayer>(const QUrl &url)>;

    explicit ShotPlayerCache(Factory makePlayer);

    std::shared_ptr<ShotPlayer> player(const QUrl &url, bool preroll);
    // Pauses every player but the one for `except` (all of them without it).
    void pauseAll(const std::optional<QUrl> &except = std::nullopt);
    qsizetype size() const { return m_players.size(); }
    bool contains(const QUrl &url) const { return m_players.contains(url); }

private:
    void touch(const QUrl &url);

    Factory m_makePlayer;
    QHash<QUrl, std::shared_ptr<ShotPlayer>> m_players;
    QSet<QUrl> m_prerolled;
    // Least recently asked for first.
    QList<QUrl> m_recent;
};
