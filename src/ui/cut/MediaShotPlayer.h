#pragma once

#include <QImage>
#include <QObject>
#include <QUrl>

#include "core/cut/ShotPlayer.h"

class QAudioOutput;
class QMediaPlayer;
class QVideoFrame;
class QVideoSink;

// A slate player over Qt Multimedia: one media player with its own video sink, whose frames it
// reports as images. At the end of its media it pauses, as a shot's player should.
class MediaShotPlayer final : public QObject, public ShotPlayer {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MediaShotPlayer)

public:
    explicit MediaShotPlayer(const QUrl &url, QObject *parent = nullptr);
    ~MediaShotPlayer() override;

    const QUrl &url() const { return m_url; }
    bool hasFailed() const override;
    bool isReadyToPlay() const override;
    bool isPlaying() const override;
    void preroll() override;
    void pause() override;
    void play();
    // Seconds into the media; not finite before the media is known.
    double position() const;
    void seek(double seconds);
    void setMuted(bool muted);
    // The last valid frame, as an image.
    const QImage &lastFrame() const { return m_lastFrame; }

signals:
    // A valid frame arrived.
    void frameArrived(const QImage &frame);
    void playingChanged(bool playing);
    // The media played to its end; the player pauses there.
    void ended();

private:
    void takeFrame(const QVideoFrame &frame);

    QUrl m_url;
    QMediaPlayer *m_player;
    QVideoSink *m_sink;
    QAudioOutput *m_audio;
    QImage m_lastFrame;
};
