#pragma once

#include <QString>
#include <QStringView>

// Where a project keeps its files, as paths relative to the clone's root. The client, its
// loader and the reference service all read and write these places, so they are spelled once.
namespace ProjectLayout {

inline constexpr QStringView manifestFile = u"slatebox.yaml";
inline constexpr QStringView lockFile = u"slatebox.lock";
// Each deliverable's shot list, inside the deliverable's folder.
inline constexpr QStringView shotsFile = u"shots.yaml";

inline constexpr QStringView deliverablesFolder = u"deliverables";
inline constexpr QStringView bibleFolder = u"bible";
inline constexpr QStringView charactersFolder = u"characters";
inline constexpr QStringView locationsFolder = u"locations";
inline constexpr QStringView rulesFolder = u".slatebox/rules";
inline constexpr QStringView skillsFolder = u".slatebox/skills";
inline constexpr QStringView scorecardFile = u".slatebox/scorecard.yaml";

// True when `path` starts with "<folder>/".
inline bool isInside(QStringView path, QStringView folder)
{
    return path.size() > folder.size() && path.startsWith(folder) && path.at(folder.size()) == u'/';
}

// "deliverables/<slug>"
inline QString deliverableFolder(QStringView slug)
{
    return deliverablesFolder + u'/' + slug;
}

// "deliverables/<slug>/shots.yaml"
inline QString shotsPath(QStringView slug)
{
    return deliverableFolder(slug) + u'/' + shotsFile;
}

// How a folder's name is shown: words split at hyphens, each capitalised ("mara-quinn" →
// "Mara Quinn").
QString displayName(QStringView name);

} // namespace ProjectLayout
