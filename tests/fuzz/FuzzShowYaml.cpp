/*
 * Parses any text as a show manifest, collects the slug "a" and up to four real entry slugs, and
 * checks settingDeliverableStatus for each against entryRange. An entry that is not found must
 * leave the text unchanged. Otherwise lines may change only inside the range, at most two may be
 * added, and a parsable manifest keeps its type, title and entry count. The only parse failure
 * accepted is the missing-type error.
 */
#include "fuzz/FuzzTargets.h"

#include <QString>
#include <QStringList>

#include "core/base/ProjectError.h"
#include "core/project/ShowYaml.h"
#include "fuzz/FuzzSupport.h"

using FuzzSupport::decoded;
using FuzzSupport::require;

namespace {

// The status edit rewrites or inserts lines only inside the entry's range and never touches the
// top-level lines, so the manifest keeps its type, title and number of entries.
void checkStatusEdit(const QString &text, const QString &slug)
{
    const QStringList lines = text.split(u'\n');
    const auto range = ShowYaml::entryRange(lines, slug);
    const QString edited = ShowYaml::settingDeliverableStatus(text, slug, QStringLiteral("shipped"),
                                                              QStringLiteral("2025-01-01"));
    if (!range) {
        require(edited == text, "an entry that is not found leaves the text unchanged");
        return;
    }
    require(range->start >= 0 && range->start < range->end && range->end <= lines.size(),
            "the entry range lies inside the text");
    require(range->keyIndent >= 3, "entries are indented, so their keys are too");

    const QStringList editedLines = edited.split(u'\n');
    const qsizetype inserted = editedLines.size() - lines.size();
    require(inserted >= 0 && inserted <= 2, "at most the two keys are inserted");
    require(editedLines.mid(0, range->start) == lines.mid(0, range->start),
            "lines before the entry are kept");
    require(editedLines.mid(range->end + inserted) == lines.mid(range->end),
            "lines after the entry are kept");

    try {
        const ShowManifest before = ShowYaml::parse(text);
        const ShowManifest after = ShowYaml::parse(edited);
        require(after.type == before.type && after.title == before.title,
                "the edit keeps the type and the title");
        require(after.deliverables.size() == before.deliverables.size(),
                "the edit keeps the number of entries");
    } catch (const ProjectError &) {
        // The edited text may fail to parse only if the original failed too, so an edit never
        // turns a valid manifest invalid.
        bool rejectedBefore = false;
        try {
            ShowYaml::parse(text);
        } catch (const ProjectError &) {
            rejectedBefore = true;
        }
        require(rejectedBefore, "the edit keeps a valid type valid");
    }
}

} // namespace

namespace FuzzTargets {

int showYaml(const uint8_t *data, size_t size)
{
    const QString text = decoded(data, size);
    // "a" is checked whether or not it names an entry, so unparsable text still drives the edit.
    QStringList slugs{QStringLiteral("a")};
    try {
        const ShowManifest manifest = ShowYaml::parse(text);
        for (const ShowManifest::Entry &entry : manifest.deliverables.mid(0, 4))
            slugs << entry.slug;
    } catch (const ProjectError &error) {
        require(error.message() == QStringLiteral("slatebox.yaml has no valid type"),
                "the only parse error is the missing type");
    }
    for (const QString &slug : std::as_const(slugs))
        checkStatusEdit(text, slug);
    return 0;
}

} // namespace FuzzTargets
