#include "ui/cut/MediaShotPlayer.h"

#include <cmath>
#include <limits>

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QVideoFrame>
#include <QVideoSink>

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
                if (status != QMediaPlayer::EndOfMedia)
                    return;
                m_player->pause();
                emit ended();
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
    return m_player->error() != QMediaPlayer::NoError ||
           m_player->mediaStatus() == QMediaPlayer::InvalidMedia;
}

bool MediaShotPlayer::isReadyToPlay() const
{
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
    if (!isPlaying())
        m_player->pause();
}

void MediaShotPlayer::pause()
{
    if (m_player->playbackState() != QMediaPlayer::PausedState)
        m_player->pause();
}

void MediaShotPlayer::play()
{
    if (!isPlaying())
        m_player->play();
}

double MediaShotPlayer::position() const
{
    if (m_player->mediaStatus() == QMediaPlayer::NoMedia ||
        m_player->mediaStatus() == QMediaPlayer::LoadingMedia)
        return std::numeric_limits<double>::quiet_NaN();
    return m_player->position() / 1000.0;
}

void MediaShotPlayer::seek(double seconds)
{
    m_player->setPosition(qint64(std::max(seconds, 0.0) * 1000));
}

void MediaShotPlayer::setMuted(bool muted)
{
    m_audio->setMuted(muted);
}

void MediaShotPlayer::takeFrame(const QVideoFrame &frame)
{
    if (!frame.isValid())
        return;
    m_lastFrame = frame.toImage();
    if (!m_lastFrame.isNull())
        emit frameArrived(m_lastFrame);
}
