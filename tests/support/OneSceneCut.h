#pragma once

#include <memory>

#include <QString>

#include "core/project/DeliverableRef.h"
#include "core/project/SidebarBuilder.h"
#include "core/session/ProjectSession.h"
#include "support/SampleProject.h"

// A series project held in memory whose pilot's cut is one scene of one-second shots, for the
// tests of a cut's takes and pictures.
namespace OneSceneCut {

inline const QString shotsPath = u"deliverables/s1e01/shots.yaml"_qs;

inline QString shotId(int index)
{
    return u"sh%1"_qs.arg(index, 2, 10, QChar(u'0'));
}

// `count` shots of one second in one scene, sh00 first.
inline QString outline(int count)
{
    QString text = u"scenes:\n  - id: s1\n    slugline: INT. PIER - NIGHT\n    shots:\n"_qs;
    for (int i = 0; i < count; ++i)
        text += u"      - id: %1\n        duration: 1\n        intent: quay %1\n"_qs.arg(shotId(i));
    return text;
}

inline ProjectFile file(const QString &path, const QString &contents)
{
    return ProjectFile(path, std::nullopt, contents);
}

inline std::unique_ptr<ProjectSession> memorySession(const QString &shots)
{
    const QString manifest = QString::fromUtf8(SampleProject::harbourManifest());
    const QList<SidebarSection> sections = SidebarBuilder::sections(
        ProjectType::Series,
        {file(u"slatebox.yaml"_qs, manifest),
         file(u"slatebox.lock"_qs, u"version: 1\npins: {}\n"_qs)},
        {}, {}, {},
        {DeliverableRef{u"s1e01"_qs, u"episode"_qs, u"Pilot"_qs, 1, 1, {file(shotsPath, shots)}}},
        {}, {}, std::nullopt);
    return std::make_unique<ProjectSession>(u"Harbour Lights"_qs, u"reel"_qs, u"alice"_qs,
                                            ProjectType::Series, sections, QStringList());
}

} // namespace OneSceneCut
