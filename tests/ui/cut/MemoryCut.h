/*
 * Builds an in-memory series project for cut tests. `session` puts the manifest, a lockfile with
 * no pins and two episodes into sidebar sections, then wraps them in a `ProjectSession`. Only the
 * pilot carries a file: the given shots text, stored at `shotsPath`. `manifest` supplies the
 * default manifest text, with optional extra fields.
 */
#pragma once

#include <memory>

#include <QString>

#include "core/project/DeliverableRef.h"
#include "core/project/SidebarBuilder.h"
#include "core/service/ServiceClient.h"
#include "core/service/SlateboxAPI.h"
#include "core/session/ProjectSession.h"
#include "support/SampleProject.h"

// The sample series held in memory only (no clone), with the pilot's shot list `shots` and a
// manifest with further pilot and ferry fields; and a service client that reaches nobody, so the
// cut's lookups fail at once and quietly.
namespace MemoryCut {

inline const QString deliverable = QStringLiteral("deliverables/s1e01");
// This resolves to "deliverables/s1e01/shots.yaml", the path `session` files the shots text under,
// so tests can look the text up by it.
inline const QString shotsPath = deliverable + QStringLiteral("/shots.yaml");

inline ProjectFile file(const QString &path, const QString &contents)
{
    return ProjectFile(path, std::nullopt, contents);
}

// Both field sets default to empty; the sample's bytes are read as UTF-8.
inline QString manifest(const QByteArray &pilotFields = {}, const QByteArray &ferryFields = {})
{
    return QString::fromUtf8(SampleProject::harbourManifest(pilotFields, ferryFields));
}

inline std::unique_ptr<ProjectSession> session(const QString &shots,
                                               const QString &manifestText = manifest())
{
    // The ferry episode has no files, so only the pilot has a shot list for a cut to read.
    const QList<SidebarSection> sections = SidebarBuilder::sections(
        ProjectType::Series,
        {file(QStringLiteral("slatebox.yaml"), manifestText),
         file(QStringLiteral("slatebox.lock"), QStringLiteral("version: 1\npins: {}\n"))},
        {}, {}, {},
        {DeliverableRef{QStringLiteral("s1e01"),
                        QStringLiteral("episode"),
                        QStringLiteral("Pilot"),
                        1,
                        1,
                        {file(shotsPath, shots)}},
         DeliverableRef{QStringLiteral("s1e02"),
                        QStringLiteral("episode"),
                        QStringLiteral("The Ferry"),
                        1,
                        2,
                        {}}},
        {}, {}, std::nullopt);
    return std::make_unique<ProjectSession>(QStringLiteral("Harbour Lights"),
                                            QStringLiteral("harbour"), QStringLiteral("acme"),
                                            ProjectType::Series, sections, QStringList());
}

inline ServiceClient nobody()
{
    return ServiceClient(
        SlateboxAPI(QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("token")));
}

} // namespace MemoryCut
