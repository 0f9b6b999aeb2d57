#pragma once

#include <QString>
#include <QUuid>

// Where a click on a project's notification takes the user: a deliverable's cut (`path` is its
// folder), a file (`path`), or a conversation of the agent pane (`conversationId`).
struct NotificationTarget {
    enum class Kind { Cut, File, Conversation };

    Kind kind = Kind::File;
    QString path;
    QUuid conversationId;

    bool operator==(const NotificationTarget &) const = default;
};
