#pragma once

#include <functional>

#include <QImage>
#include <QObject>
#include <QTimer>
#include <QUrl>

class QMediaPlayer;
class QVideoFrame;
class QVideoSink;

// The first frame of one clip as a small picture. The player and its sink stay on the UI thread,
// as Qt Multimedia wants; turning the frame into an image and scaling it, the costly part, runs
// on a worker of the global thread pool. Says `finished` once: with the picture, or with a null
// image when the clip gave no frame in time.
class FirstFrameGrab final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FirstFrameGrab)

public:
    // Turns a frame into a picture at most `maximumWidth` wide; called on a worker thread.
    using Converter = std::function<QImage(const QVideoFrame &frame, int maximumWidth)>;

    static constexpr int TimeoutMilliseconds = 10000;

    // The frame as an image, scaled down (never up) to `maximumWidth`.
    static QImage picture(const QVideoFrame &frame, int maximumWidth);

    FirstFrameGrab(const QUrl &url, int maximumWidth, Converter convert, QObject *parent = nullptr);
    ~FirstFrameGrab() override;

signals:
    void finished(const QImage &picture);

private:
    void takeFrame(const QVideoFrame &frame);
    void giveUp();

    int m_maximumWidth;
    Converter m_convert;
    QMediaPlayer *m_player;
    QVideoSink *m_sink;
    QTimer m_timeout;
    bool m_done = false;
};
