#include "ui/cut/FirstFrameGrab.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QMediaPlayer>
#include <QPointer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtConcurrent/QtConcurrentRun>

QImage FirstFrameGrab::picture(const QVideoFrame &frame, int maximumWidth)
{
    const QImage image = frame.toImage();
    if (image.isNull() || image.width() <= maximumWidth)
        return image;
    return image.scaledToWidth(maximumWidth, Qt::SmoothTransformation);
}

// No audio output: a thumbnail needs none, and the pipeline prerolls faster without one.
FirstFrameGrab::FirstFrameGrab(const QUrl &url, int maximumWidth, Converter convert,
                               QObject *parent)
    : QObject(parent)
    , m_maximumWidth(maximumWidth)
    , m_convert(std::move(convert))
    , m_player(new QMediaPlayer(this))
    , m_sink(new QVideoSink(this))
{
    m_player->setVideoSink(m_sink);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &FirstFrameGrab::takeFrame);
    connect(m_player, &QMediaPlayer::errorOccurred, this, &FirstFrameGrab::giveUp);
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(TimeoutMilliseconds);
    connect(&m_timeout, &QTimer::timeout, this, &FirstFrameGrab::giveUp);
    m_timeout.start();
    m_player->setSource(url);
    // A paused player decodes its first frame and stops there.
    m_player->pause();
}

FirstFrameGrab::~FirstFrameGrab()
{
    m_player->stop();
}

void FirstFrameGrab::takeFrame(const QVideoFrame &frame)
{
    if (m_done || !frame.isValid())
        return;
    m_done = true;
    m_timeout.stop();
    disconnect(m_sink, nullptr, this, nullptr);
    // A watcher owned by the grab: a grab gone before the worker is done hears nothing, where a
    // continuation with the grab as its context would be handed a dead one.
    auto *converting = new QFutureWatcher<QImage>(this);
    connect(converting, &QFutureWatcher<QImage>::finished, this, [this, converting] {
        emit finished(converting->result());
        converting->deleteLater();
    });
    converting->setFuture(QtConcurrent::run(m_convert, frame, m_maximumWidth));
}

void FirstFrameGrab::giveUp()
{
    if (m_done)
        return;
    m_done = true;
    m_timeout.stop();
    emit finished(QImage());
}
