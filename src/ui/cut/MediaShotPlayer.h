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
// reports as images. At the end of its media it stops on its last frame and holds it: Qt 6.4's
// GStreamer player seeks to the start when it is paused or played at its end, so neither is
// passed on there, and a pause asked for during the last moments waits for the end.
class MediaShotPlayer final : public QObject, public ShotPlayer {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MediaShotPlayer)

public:
    // This close to its end a pause lets the media run out instead, since pausing during the
    // last frame can stall the pipeline (and the event loop) for a third of a second; and the
    // slate lets it show its last frames before the next shot's. A tick and a start-up wide.
    static constexpr double EndWindow = 0.15;

    explicit MediaShotPlayer(const QUrl &url, QObject *parent = nullptr);
    ~MediaShotPlayer() override;

    const QUrl &url() const { return m_url; }
    bool hasFailed() const override;
    bool isReadyToPlay() const override;
    bool isPlaying() const override;
    // From its end it goes back to the start first, so it can be shown from there.
    void preroll() override;
    // Holds still; at or near the end it holds the last frame.
    void pause() override;
    // From its end it plays again from the start.
    void play();
    // Played to its end and holding its last frame.
    bool isAtEnd() const { return m_atEnd; }
    // Seconds into the media, the duration when at its end; not finite before it is known.
    double position() const;
    // Seconds; not finite before the media is known.
    double duration() const;
    // Beyond the end it goes to the last frame.
    void seek(double seconds);
    // Pauses and goes back to the start, once the media has run out when it is about to.
    void rewind();
    // Plays on to the end whatever pauses are asked for meanwhile, so its last frames show.
    void runOut();
    void setMuted(bool muted);
    // The last valid frame, as an image.
    const QImage &lastFrame() const { return m_lastFrame; }
    // Whether lastFrame() is the picture at position(): false from a seek to the next frame.
    bool hasCurrentFrame() const { return m_frameCurrent; }

signals:
    // A valid frame arrived.
    void frameArrived(const QImage &frame);
    void playingChanged(bool playing);
    // The media played to its end; the player holds its last frame.
    void ended();

private:
    void reachEnd();
    bool isNearEnd() const;
    void takeFrame(const QVideoFrame &frame);

    QUrl m_url;
    QMediaPlayer *m_player;
    QVideoSink *m_sink;
    QAudioOutput *m_audio;
    QImage m_lastFrame;
    bool m_frameCurrent = false;
    bool m_atEnd = false;
    bool m_rewindAtEnd = false;
    bool m_runOut = false;
};
