#include "ui/cut/SlatePlayback.h"

#include "core/cut/CutPlayback.h"
#include "ui/cut/CutSlate.h"
#include "ui/cut/MediaShotPlayer.h"

SlatePlayback::SlatePlayback(CutSlate &slate, QObject *parent)
    : QObject(parent)
    , m_slate(slate)
{
}

SlatePlayback::~SlatePlayback()
{
    teardown();
}

void SlatePlayback::show(const std::shared_ptr<MediaShotPlayer> &player, bool playing,
                         double offset)
{
    if (player == m_visible || player == m_pending) {
        sync(*player, playing, offset);
        return;
    }
    if (!m_visible) {
        showFramesOf(player);
        sync(*player, playing, offset);
        return;
    }
    // The incoming player waits, muted and in place, until it has a frame to show.
    disconnect(m_pendingReady);
    m_pending = player;
    player->setMuted(true);
    m_pendingReady = connect(
        player.get(), &MediaShotPlayer::frameArrived, this, [this] { promote(); },
        Qt::QueuedConnection);
    const bool inPlace = !CutPlayback::needsSeek(player->position(), offset);
    sync(*player, playing, offset);
    // Paused where it already stands, it sends no new frame: the one it holds is the picture.
    if (!playing && inPlace && !player->lastFrame().isNull())
        promote();
}

void SlatePlayback::sync(MediaShotPlayer &player, bool playing, double offset)
{
    if (CutPlayback::needsSeek(player.position(), offset))
        player.seek(offset);
    if (playing)
        player.play();
    else
        player.pause();
}

void SlatePlayback::showFramesOf(const std::shared_ptr<MediaShotPlayer> &player)
{
    disconnect(m_visibleFrames);
    disconnect(m_visibleEnd);
    m_visible = player;
    if (!player)
        return;
    m_visibleEnd =
        connect(player.get(), &MediaShotPlayer::ended, this, &SlatePlayback::visibleEnded);
    m_visibleFrames = connect(player.get(), &MediaShotPlayer::frameArrived, &m_slate,
                              [this](const QImage &frame) { m_slate.showFrame(frame); });
    m_slate.showFrame(player->lastFrame());
}

void SlatePlayback::promote()
{
    if (!m_pending)
        return;
    disconnect(m_pendingReady);
    std::shared_ptr<MediaShotPlayer> incoming = std::exchange(m_pending, nullptr);
    std::shared_ptr<MediaShotPlayer> outgoing = m_visible;
    showFramesOf(incoming);
    incoming->setMuted(false);
    if (outgoing) {
        outgoing->pause();
        outgoing->setMuted(false);
        outgoing->seek(0);
    }
}

void SlatePlayback::teardown()
{
    disconnect(m_pendingReady);
    disconnect(m_visibleFrames);
    disconnect(m_visibleEnd);
    for (const std::shared_ptr<MediaShotPlayer> &player : {m_visible, m_pending}) {
        if (player)
            player->pause();
    }
    m_visible.reset();
    m_pending.reset();
}
