#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include "core/cut/EdlEvent.h"

// Reads the video cut events of a CMX 3600 list at a known frame rate; record times come back
// relative to the first event's record in, so a list recorded from 01:00:00:00 starts at 0.
// Lines it does not know (other comments, audio events, transitions) are skipped; a malformed
// event line ends the read with an error.
namespace EdlReader {

struct List {
    QString title;
    QList<EdlEvent> events;
};

// Throws UserFacingError naming the line for an event line it cannot read.
List read(QStringView text, int frameRate);

} // namespace EdlReader
