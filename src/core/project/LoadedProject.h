#pragma once

#include <memory>
#include <optional>

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include "core/base/GraphemeCountCache.h"
#include "core/project/ProjectTree.h"
#include "core/project/ProjectType.h"
#include "core/project/ShowManifest.h"
#include "core/project/SidebarSection.h"

// Everything the loader read from a clone, as the project session takes it over. The texts in
// `sections`, `files` and `loadedContents` are the same shared QStrings, not copies.
struct LoadedProject {
    QString title;
    ProjectType type = ProjectType::Series;
    QString org;
    QString slug;
    QList<SidebarSection> sections;
    FileIndex files;
    // Every node of `files` that is not a group, path to text (binary files map to "").
    QHash<QString, QString> loadedContents;
    // The manifest as parsed from its text in `files`.
    std::shared_ptr<const ShowManifest> manifest;
    // The first "…script.fountain" of the deliverables in manifest order, if any.
    std::optional<QString> openingTab;
    // The clone folder the project was read from, as given to the loader.
    QString localURL;
    // Grapheme counts of texts of `files`, made ahead for the session's context estimate (see
    // `ProjectLoader::readAhead`); empty when only read.
    GraphemeCountCache contextFileCounts;
    // The files of `files` whose text in the clone is not HEAD's (edited, or new since): what a
    // save would commit. Found by `ProjectLoader::readAhead`; empty when only read.
    QSet<QString> changedSinceHead;
};
