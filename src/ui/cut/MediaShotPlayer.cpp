/*
 * Wraps one QMediaPlayer, with its own video sink and audio output, behind the calls the slate
 * makes. Frames from the sink become images in takeFrame and are kept as lastFrame. EndOfMedia
 * goes to reachEnd, which marks the player at its end and emits ended. Three flags carry state
 * between calls: m_atEnd makes play and preroll seek to the start first and makes pause do
 * nothing; m_runOut, like the EndWindow test, turns a pause into letting the media run out;
 * m_rewindAtEnd holds a rewind back until the end. Each seek clears all three, along with the
 * current-frame flag.
 */
#include "ui/cut/MediaShotPlayer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QVideoFrame>
#include <QVideoSink>

namespace {

// A seek to the very end would run out at once without showing anything: it lands this far
// before it, on the last frame.
constexpr double LastFrameMargin = 0.001;

} // namespace

MediaShotPlayer::MediaShotPlayer(const QUrl &url, QObject *parent)
    : QObject(parent)
    , m_url(url)
    , m_player(new QMediaPlayer(this))
    , m_sink(new QVideoSink(this))
    , m_audio(new QAudioOutput(this))
{
    m_player->setAudioOutput(m_audio);
    m_player->setVideoSink(m_sink);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &MediaShotPlayer::takeFrame);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) {
                if (status == QMediaPlayer::EndOfMedia)
                    reachEnd();
            });
    connect(m_player, &QMediaPlayer::playbackStateChanged, this,
            [this](QMediaPlayer::PlaybackState state) {
                emit playingChanged(state == QMediaPlayer::PlayingState);
            });
    m_player->setSource(url);
}

MediaShotPlayer::~MediaShotPlayer()
{
    m_player->stop();
}

bool MediaShotPlayer::hasFailed() const
{
    // A player that is still loading counts as neither failed nor ready.
    return m_player->error() != QMediaPlayer::NoError ||
           m_player->mediaStatus() == QMediaPlayer::InvalidMedia;
}

bool MediaShotPlayer::isReadyToPlay() const
{
    // Any status from LoadedMedia on counts as ready, EndOfMedia included; NoMedia, LoadingMedia,
    // StalledMedia and InvalidMedia do not.
    switch (m_player->mediaStatus()) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
    case QMediaPlayer::EndOfMedia:
        return true;
    default:
        return false;
    }
}

bool MediaShotPlayer::isPlaying() const
{
    return m_player->playbackState() == QMediaPlayer::PlayingState;
}

// A paused player decodes its first frame; that is as far ahead as it can get.
void MediaShotPlayer::preroll()
{
    // At its end it seeks rather than pausing, and the seek also clears m_atEnd.
    if (m_atEnd)
        seek(0);
    else if (!isPlaying())
        m_player->pause();
}

void MediaShotPlayer::pause()
{
    // Already paused, or holding its last frame: there is nothing to do.
    if (m_atEnd || m_player->playbackState() == QMediaPlayer::PausedState)
        return;
    if (isPlaying() && (m_runOut || isNearEnd()))
        return; // it runs out in a moment and holds its last frame then
    m_player->pause();
}

void MediaShotPlayer::play()
{
    if (m_atEnd)
        seek(0);
    if (!isPlaying())
        m_player->play();
}

void MediaShotPlayer::runOut()
{
    m_runOut = true;
}

void MediaShotPlayer::rewind()
{
    // reachEnd picks up the deferred rewind once the media ends; a seek before then drops it.
    if (isPlaying() && (m_runOut || isNearEnd())) {
        m_rewindAtEnd = true;
        return;
    }
    // At the end the player is not paused again, only seeked.
    if (!m_atEnd)
        m_player->pause();
    seek(0);
}

void MediaShotPlayer::reachEnd()
{
    m_atEnd = true;
    m_runOut = false;
    emit ended();
    // ended is emitted first; a handler that seeks clears both flags, so the deferred rewind seeks
    // only if the player is still at its end.
    if (std::exchange(m_rewindAtEnd, false) && m_atEnd)
        seek(0);
}

bool MediaShotPlayer::isNearEnd() const
{
    // Example: a 4.0 s duration at 3900 ms leaves 0.1 ≤ 0.15, which is near the end. An unknown
    // duration gives NaN and never counts as near.
    const double left = duration() - m_player->position() / 1000.0;
    return std::isfinite(left) && left <= EndWindow;
}

double MediaShotPlayer::position() const
{
    if (m_player->mediaStatus() == QMediaPlayer::NoMedia ||
        m_player->mediaStatus() == QMediaPlayer::LoadingMedia)
        return std::numeric_limits<double>::quiet_NaN();
    // At its end it reports the full duration, not the player's own position.
    return m_atEnd ? duration() : m_player->position() / 1000.0;
}

double MediaShotPlayer::duration() const
{
    const qint64 milliseconds = m_player->duration();
    // A duration of zero or less is unknown and comes back as NaN.
    return milliseconds > 0 ? milliseconds / 1000.0 : std::numeric_limits<double>::quiet_NaN();
}

void MediaShotPlayer::seek(double seconds)
{
    // Example: with a 5.0 s duration, seek(9) gives min(9, 4.999) = 4.999, so setPosition(4999).
    // The outer max keeps media shorter than the margin from getting a negative position.
    double target = std::max(seconds, 0.0);
    if (const double length = duration(); std::isfinite(length))
        target = std::min(target, length - LastFrameMargin);
    m_atEnd = false;
    m_rewindAtEnd = false;
    m_runOut = false;
    // lastFrame still shows the old position until takeFrame brings a frame from the new one.
    m_frameCurrent = false;
    m_player->setPosition(qint64(std::max(target, 0.0) * 1000));
}

void MediaShotPlayer::setMuted(bool muted)
{
    m_audio->setMuted(muted);
}

void MediaShotPlayer::takeFrame(const QVideoFrame &frame)
{
    // Invalid frames and failed conversions leave the previous lastFrame and its flag as they
    // were.
    if (!frame.isValid())
        return;
    QImage image = frame.toImage();
    if (image.isNull())
        return;
    m_lastFrame = std::move(image);
    m_frameCurrent = true;
    emit frameArrived(m_lastFrame);
}
