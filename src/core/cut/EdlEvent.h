#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// One event of a CMX 3600 edit decision list: a cut ("C") of a reel's source range onto the
// record range, video only. Times are frames at the list's frame rate. A freeze event shows the
// frame at `sourceIn` for the whole record range (an M2 line of speed 0).
struct EdlEvent {
    int number = 0;
    QString reel;
    qint64 sourceIn = 0;
    qint64 sourceOut = 0;
    qint64 recordIn = 0;
    qint64 recordOut = 0;
    bool freeze = false;
    QString clipName;
    QStringList comments; // "* COMMENT:" lines, in order

    bool operator==(const EdlEvent &) const = default;
};
