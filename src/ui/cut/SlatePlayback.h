#pragma once

#include <memory>

#include <QMetaObject>
#include <QObject>
#include <QTimer>

class CutSlate;
class MediaShotPlayer;

// The video of the slate, over two players so that a cut from one shot to the next never shows
// black: the incoming player is started muted and positioned while the outgoing one stays on
// screen, and takes its place only once it has a frame of its own. Then the outgoing player is
// rewound, after its media has run out when it was about to: a player stopped in its last frame
// may stall. An outgoing player in its last moments keeps the screen to its last frame, with the
// incoming one waiting on its first; a player that ran out holds its last frame for the rest of
// its shot. Keeps every player near the playhead, seeking only past the drift tolerance.
class SlatePlayback final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SlatePlayback)

public:
    explicit SlatePlayback(CutSlate &slate, QObject *parent = nullptr);
    ~SlatePlayback() override;

    // Shows `player` at `offset` seconds into its shot, playing or paused.
    void show(const std::shared_ptr<MediaShotPlayer> &player, bool playing, double offset);
    // The slate goes back to text: both players are paused and let go.
    void teardown();

    const std::shared_ptr<MediaShotPlayer> &visiblePlayer() const { return m_visible; }
    const std::shared_ptr<MediaShotPlayer> &pendingPlayer() const { return m_pending; }

signals:
    // The player on screen played its media to the end.
    void visibleEnded();

private:
    static void sync(MediaShotPlayer &player, bool playing, double offset);
    void showFramesOf(const std::shared_ptr<MediaShotPlayer> &player);
    void awaitOutgoingEnd();
    void endHandover();
    void tryPromote();
    void promote();

    CutSlate &m_slate;
    std::shared_ptr<MediaShotPlayer> m_visible;
    std::shared_ptr<MediaShotPlayer> m_pending;
    // The incoming player waits, still, for the outgoing one to run out; it plays from then on
    // when the cut is playing.
    bool m_handover = false;
    bool m_playAfterHandover = false;
    // A handover gives up on an outgoing player that never reports its end.
    QTimer m_handoverLimit;
    QMetaObject::Connection m_visibleFrames;
    QMetaObject::Connection m_visibleEnd;
    QMetaObject::Connection m_pendingReady;
};
