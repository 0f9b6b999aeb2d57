#pragma once

#include <QSet>
#include <QString>

// What GitClient::commitEverything did: the paths it committed (empty when it committed
// nothing) and HEAD afterwards, null in a repository without commits.
struct GitSavedCommit {
    QSet<QString> committed;
    QString head;

    bool operator==(const GitSavedCommit &) const = default;
};
