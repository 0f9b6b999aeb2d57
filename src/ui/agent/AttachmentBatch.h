#pragma once

#include <QList>
#include <QStringList>

#include "core/agent/ChatAttachment.h"

// What one pick, paste or drop gave: the attachments, in order, and the names of the files
// that could not be read as images, so the composer can say so rather than drop them.
struct AttachmentBatch {
    QList<ChatAttachment> attachments;
    QStringList refused;
};
