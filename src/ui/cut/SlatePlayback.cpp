#include "ui/cut/SlatePlayback.h"

#include "core/cut/CutPlayback.h"
#include "ui/cut/CutSlate.h"
#include "ui/cut/MediaShotPlayer.h"

namespace {

// An outgoing player's video this close to its end is let run out before the next shot shows:
// the playhead keeps its own time, and the video may lag it by a start-up or a busy moment.
constexpr double HandoverWindow = CutPlayback::EndOfShotTolerance;
// Beyond the handover window: the outgoing player's media runs out within it.
constexpr int HandoverLimitMilliseconds = int(HandoverWindow * 1000) + 250;

} // namespace

SlatePlayback::SlatePlayback(CutSlate &slate, QObject *parent)
    : QObject(parent)
    , m_slate(slate)
{
    m_handoverLimit.setSingleShot(true);
    m_handoverLimit.setInterval(HandoverLimitMilliseconds);
    connect(&m_handoverLimit, &QTimer::timeout, this, &SlatePlayback::endHandover);
}

SlatePlayback::~SlatePlayback()
{
    teardown();
}

void SlatePlayback::show(const std::shared_ptr<MediaShotPlayer> &player, bool playing,
                         double offset)
{
    if (player == m_visible) {
        sync(*player, playing, offset);
        return;
    }
    if (player == m_pending) {
        if (m_handover)
            m_playAfterHandover = playing;
        sync(*player, playing && !m_handover, offset);
        return;
    }
    if (!m_visible) {
        showFramesOf(player);
        sync(*player, playing, offset);
        return;
    }
    // The incoming player waits, muted and in place, until it has a frame to show.
    disconnect(m_pendingReady);
    if (m_pending)
        m_pending->setMuted(false);
    m_pending = player;
    m_handover = false;
    m_playAfterHandover = false;
    m_handoverLimit.stop();
    player->setMuted(true);
    m_pendingReady = connect(
        player.get(), &MediaShotPlayer::frameArrived, this, [this] { tryPromote(); },
        Qt::QueuedConnection);
    if (playing && m_visible->isPlaying() && !m_visible->isAtEnd()) {
        const double left = m_visible->duration() - m_visible->position();
        if (left <= HandoverWindow) {
            m_playAfterHandover = true;
            m_visible->runOut();
            sync(*player, false, offset);
            awaitOutgoingEnd();
            return;
        }
    }
    const bool inPlace = !CutPlayback::needsSeek(player->position(), offset);
    // A prerolled player already holds the picture at its place: it goes on screen at once,
    // and its first frame stays there until the next one comes.
    if (inPlace && player->hasCurrentFrame())
        promote();
    sync(*player, playing, offset);
}

// A shot longer than its media holds the media's last frame: a player at its end is left alone
// there, since playing or pausing it would start it over.
void SlatePlayback::sync(MediaShotPlayer &player, bool playing, double offset)
{
    if (player.isAtEnd() && offset >= player.duration() - CutPlayback::SeekTolerance)
        return;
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
    m_visibleEnd = connect(player.get(), &MediaShotPlayer::ended, this, [this] {
        if (m_handover)
            endHandover();
        emit visibleEnded();
    });
    m_visibleFrames = connect(player.get(), &MediaShotPlayer::frameArrived, &m_slate,
                              [this](const QImage &frame) { m_slate.showFrame(frame); });
    m_slate.showFrame(player->lastFrame());
}

void SlatePlayback::awaitOutgoingEnd()
{
    m_handover = true;
    m_handoverLimit.start();
}

void SlatePlayback::endHandover()
{
    m_handover = false;
    m_handoverLimit.stop();
    tryPromote();
}

void SlatePlayback::tryPromote()
{
    if (m_pending && !m_handover && m_pending->hasCurrentFrame())
        promote();
}

void SlatePlayback::promote()
{
    if (!m_pending)
        return;
    disconnect(m_pendingReady);
    m_handover = false;
    m_handoverLimit.stop();
    std::shared_ptr<MediaShotPlayer> incoming = std::exchange(m_pending, nullptr);
    std::shared_ptr<MediaShotPlayer> outgoing = m_visible;
    showFramesOf(incoming);
    incoming->setMuted(false);
    if (std::exchange(m_playAfterHandover, false))
        incoming->play();
    if (outgoing) {
        outgoing->rewind();
        outgoing->setMuted(false);
    }
}

void SlatePlayback::teardown()
{
    disconnect(m_pendingReady);
    disconnect(m_visibleFrames);
    disconnect(m_visibleEnd);
    m_handover = false;
    m_playAfterHandover = false;
    m_handoverLimit.stop();
    for (const std::shared_ptr<MediaShotPlayer> &player : {m_visible, m_pending}) {
        if (player)
            player->pause();
    }
    m_visible.reset();
    m_pending.reset();
}
