/*
 * Keeps the sidebar's sections in step with single file changes without rebuilding them all.
 * insertIntoSidebar routes a file by its folder either to a flat section or, through
 * appendToGroupedSection and insert, to nested group nodes made from its parent folders.
 * removeFromSidebar deletes a path at every depth. index flattens the sections into a path-keyed
 * FileIndex, which rebuildDeliverablesSection reads to redo the deliverables section from the
 * manifest. Every list that gains an item is re-sorted with sortByPath, so each level stays in
 * path order.
 */
#include "core/project/ProjectTree.h"

#include <algorithm>

#include <QMap>
#include <QSet>

#include "core/base/CodePointOrder.h"
#include "core/base/ProjectError.h"
#include "core/base/ProjectLayout.h"
#include "core/project/DeliverableRef.h"
#include "core/project/ProjectLoader.h"
#include "core/project/ShowYaml.h"
#include "core/project/SidebarBuilder.h"

namespace ProjectTree {

namespace {

// Walks depth-first, so group nodes and every descendant get an entry, not just the top-level
// items.
void indexNode(const ProjectFile &node, FileIndex &index)
{
    index.insert(node.path, node);
    for (const ProjectFile &child : node.children)
        indexNode(child, index);
}

// Empty pieces are dropped, so "deliverables//pilot/" gives ["deliverables", "pilot"] and doubled
// or trailing slashes do not shift the positions callers test.
QList<QStringView> pieces(QStringView path)
{
    QList<QStringView> result;
    for (QStringView piece : path.tokenize(u'/', Qt::SkipEmptyParts))
        result.append(piece);
    return result;
}

// The pointer points into `sections` and is usable only until that list is next resized.
SidebarSection *findSection(QList<SidebarSection> &sections, const QString &id)
{
    for (SidebarSection &section : sections) {
        if (section.id == id)
            return &section;
    }
    return nullptr;
}

// Removes matches at this level, then recurses into the items left, so a path is found at any
// depth; removing a group removes its children with it.
void removeFrom(QList<ProjectFile> &items, const QString &path)
{
    items.removeIf([&](const ProjectFile &item) { return item.path == path; });
    for (ProjectFile &item : items)
        removeFrom(item.children, path);
}

} // namespace

FileIndex index(const QList<SidebarSection> &sections)
{
    FileIndex result;
    for (const SidebarSection &section : sections) {
        for (const ProjectFile &item : section.items)
            indexNode(item, result);
    }
    return result;
}

// "deliverables/pilot/script.md" gives "pilot", and so does "deliverables/pilot"; a bare
// "deliverables" or a path in any other folder gives nothing.
std::optional<QString> deliverableSlug(QStringView path)
{
    const QList<QStringView> parts = pieces(path);
    if (parts.size() >= 2 && parts.first() == ProjectLayout::deliverablesFolder)
        return parts.at(1).toString();
    return std::nullopt;
}

// True only for the folder of one deliverable, exactly two pieces such as "deliverables/pilot",
// and not for the files inside it.
bool isDeliverableFolder(QStringView path)
{
    const QList<QStringView> parts = pieces(path);
    return parts.size() == 2 && parts.first() == ProjectLayout::deliverablesFolder;
}

// The tests run top to bottom and the first match wins, so the exact scorecard path goes to
// Project before the bible and later folder tests. A file at the top level goes to Project only
// after every folder test failed, and a path inside any other folder matches nothing and is not
// added. Character, location and deliverable files keep their subfolders as groups; the rest go
// into flat lists.
void insertIntoSidebar(QList<SidebarSection> &sections, const ProjectFile &file)
{
    const QString &path = file.path;
    if (ProjectLayout::isInside(path, ProjectLayout::skillsFolder))
        appendToSection(sections, QStringLiteral("skills"), QStringLiteral("Skills"), file);
    else if (ProjectLayout::isInside(path, ProjectLayout::rulesFolder))
        appendToSection(sections, QStringLiteral("rules"), QStringLiteral("Rules"), file);
    else if (path == ProjectLayout::scorecardFile)
        appendToSection(sections, QStringLiteral("sources"), QStringLiteral("Project"), file);
    else if (ProjectLayout::isInside(path, ProjectLayout::bibleFolder))
        appendToSection(sections, QStringLiteral("bible"), QStringLiteral("Bible"), file);
    else if (ProjectLayout::isInside(path, ProjectLayout::charactersFolder))
        appendToGroupedSection(sections, QStringLiteral("characters"), QStringLiteral("Characters"),
                               file);
    else if (ProjectLayout::isInside(path, ProjectLayout::locationsFolder))
        appendToGroupedSection(sections, QStringLiteral("locations"), QStringLiteral("Locations"),
                               file);
    else if (ProjectLayout::isInside(path, ProjectLayout::deliverablesFolder))
        appendToGroupedSection(sections, QStringLiteral("deliverables"),
                               QStringLiteral("Deliverables"), file);
    else if (!path.contains(u'/'))
        appendToSection(sections, QStringLiteral("sources"), QStringLiteral("Project"), file);
}

// A missing section is created holding just this file and appended after the existing sections;
// otherwise the file joins the items, which are then re-sorted.
void appendToSection(QList<SidebarSection> &sections, const QString &id, const QString &title,
                     const ProjectFile &file)
{
    SidebarSection *section = findSection(sections, id);
    if (!section) {
        sections.append(SidebarSection{id, title, {file}});
        return;
    }
    section->items.append(file);
    sortByPath(section->items);
}

// A file directly in the folder (two pieces or fewer) is added flat. Deeper files get one group
// path per parent folder below the top one: "characters/mara/notes/a.md" gives "characters/mara"
// and "characters/mara/notes", so the file lands in the notes group inside the mara group.
void appendToGroupedSection(QList<SidebarSection> &sections, const QString &id,
                            const QString &title, const ProjectFile &file)
{
    const QList<QStringView> parts = pieces(file.path);
    if (parts.size() <= 2) {
        appendToSection(sections, id, title, file);
        return;
    }
    QStringList groupPaths;
    QString prefix = parts.first().toString();
    for (qsizetype i = 1; i + 1 < parts.size(); ++i) {
        prefix += u'/' + parts.at(i);
        groupPaths.append(prefix);
    }
    SidebarSection *section = findSection(sections, id);
    if (!section) {
        // Created empty because insert below fills it, possibly through new group nodes.
        sections.append(SidebarSection{id, title, {}});
        section = &sections.last();
    }
    insert(file, std::move(groupPaths), section->items);
}

// Uses up one group path per level: it descends into an existing item with that path, or else
// builds a group titled by ProjectLayout::displayName of the path's last piece, fills it and adds
// it. When no group paths are left, the file itself is appended. New groups and the file are both
// sorted into their level.
void insert(const ProjectFile &file, QStringList groupPaths, QList<ProjectFile> &items)
{
    if (groupPaths.isEmpty()) {
        items.append(file);
        sortByPath(items);
        return;
    }
    const QString groupPath = groupPaths.takeFirst();
    for (ProjectFile &item : items) {
        if (item.path == groupPath) {
            insert(file, std::move(groupPaths), item.children);
            return;
        }
    }
    ProjectFile group(groupPath, ProjectLayout::displayName(groupPath.section(u'/', -1)));
    insert(file, std::move(groupPaths), group.children);
    items.append(std::move(group));
    sortByPath(items);
}

void removeFromSidebar(QList<SidebarSection> &sections, const QString &path)
{
    for (SidebarSection &section : sections)
        removeFrom(section.items, path);
}

// Returns false and leaves `sections` untouched when the index has no manifest, the manifest does
// not parse, or there is no deliverables section. Otherwise every non-group file below a
// deliverable folder, at any depth, is gathered flat under its slug. Manifest entries come first
// with their metadata; then come folders that no entry names, as "custom" deliverables titled by
// their slug with no season or number.
bool rebuildDeliverablesSection(QList<SidebarSection> &sections, const FileIndex &files)
{
    const auto manifestNode = files.constFind(ProjectLayout::manifestFile.toString());
    if (manifestNode == files.cend())
        return false;
    ShowManifest manifest;
    try {
        manifest = ShowYaml::parse(manifestNode->contents);
    } catch (const ProjectError &) {
        return false;
    }

    // Keyed by slug; QMap keeps the slugs sorted for the unlisted folders below.
    QMap<QString, QList<ProjectFile>> filesBySlug;
    for (const ProjectFile &node : files) {
        if (node.isGroup() ||
            !ProjectLayout::isInside(node.path, ProjectLayout::deliverablesFolder))
            continue;
        const QList<QStringView> parts = pieces(node.path);
        if (parts.size() > 2)
            filesBySlug[parts.at(1).toString()].append(node);
    }
    for (QList<ProjectFile> &slugFiles : filesBySlug)
        sortByPath(slugFiles);

    QList<DeliverableRef> deliverables;
    QSet<QString> listed;
    for (const ShowManifest::Entry &entry : std::as_const(manifest.deliverables)) {
        // An entry whose folder holds no files still appears, with the empty list that value()
        // returns for a missing slug.
        deliverables.append(DeliverableRef{entry.slug, entry.kind, entry.title, entry.season,
                                           entry.number, filesBySlug.value(entry.slug)});
        listed.insert(entry.slug);
    }
    QStringList unlisted;
    for (auto it = filesBySlug.cbegin(); it != filesBySlug.cend(); ++it) {
        if (!listed.contains(it.key()))
            unlisted.append(it.key());
    }
    // Re-sorted with CodePointOrder::less, the same comparison sortByPath uses for paths.
    std::sort(unlisted.begin(), unlisted.end(),
              [](const QString &a, const QString &b) { return CodePointOrder::less(a, b); });
    for (const QString &slug : std::as_const(unlisted))
        deliverables.append(DeliverableRef{slug, QStringLiteral("custom"), slug, std::nullopt,
                                           std::nullopt, filesBySlug.value(slug)});

    SidebarSection *section = findSection(sections, QStringLiteral("deliverables"));
    if (!section)
        return false;
    *section = SidebarBuilder::groupDeliverables(manifest.type, std::move(deliverables)).first();
    return true;
}

void sortByPath(QList<ProjectFile> &files)
{
    // Stable, so items with equal paths keep the order they were appended in.
    std::stable_sort(files.begin(), files.end(), [](const ProjectFile &a, const ProjectFile &b) {
        return CodePointOrder::less(a.path, b.path);
    });
}

} // namespace ProjectTree
