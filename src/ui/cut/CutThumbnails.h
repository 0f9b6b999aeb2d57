#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUrl>

#include "ui/cut/FirstFrameGrab.h"

class CutSession;

// The first frames of the display takes of a cut's shots, for the filmstrip: by media key, at
// most 384 pixels wide, never evicted. Each key is decoded once: a request for a key that is
// already being decoded joins that decode, and a waiting request whose key no longer stands for
// any shot (another take was pinned, say) is dropped before it starts. A few clips are decoded
// at a time; a clip that gives no frame is tried again at the next request for it.
class CutThumbnails final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CutThumbnails)

public:
    static constexpr int MaximumWidth = 384;
    // Clips opened at once: each is a media pipeline of its own.
    static constexpr int DecodesAtOnce = 3;

    explicit CutThumbnails(CutSession &cut, QObject *parent = nullptr);
    // Frames are turned into pictures by `convert` (on a worker thread).
    CutThumbnails(CutSession &cut, FirstFrameGrab::Converter convert, QObject *parent = nullptr);

    // The thumbnail of the shot's display take, if it was made.
    QImage thumbnail(const QString &shotId) const;
    // Every display take with media has its thumbnail or is being decoded: nothing waits.
    bool isIdle() const { return m_waiting.isEmpty() && m_decoding.isEmpty(); }

signals:
    // The thumbnail of the shot's display take is there.
    void shotReady(const QString &shotId);

private:
    struct Request {
        QString key;
        QUrl url;
    };

    void requestShot(const QString &shotId);
    void requestAll();
    bool isWanted(const QString &key) const;
    void startWaiting();
    void store(const QString &key, const QImage &picture);

    CutSession &m_cut;
    FirstFrameGrab::Converter m_convert;
    QHash<QString, QImage> m_images;
    // The shots that asked for each key; a shot stops wanting it when its display take changes.
    QHash<QString, QSet<QString>> m_shotsByKey;
    QList<Request> m_waiting;
    QSet<QString> m_decoding;
    // Clips that gave no picture once and were tried again: GStreamer now and then fails to
    // preroll a good clip next to a broken one.
    QSet<QString> m_retried;
};
