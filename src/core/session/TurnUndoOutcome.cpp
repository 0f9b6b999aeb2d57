/*
 * Joins the non-empty groups of an outcome into one line with their paths comma-separated;
 * restored paths never appear in it.
 */
#include "core/session/TurnUndoOutcome.h"

using namespace Qt::StringLiterals;

namespace {

QString listed(const QStringList &paths)
{
    return paths.join(u", "_s);
}

} // namespace

QString TurnUndoOutcome::summary() const
{
    QStringList parts;
    if (!merged.isEmpty())
        parts.append(u"Merged with your edits to "_s + listed(merged));
    if (!conflicted.isEmpty())
        parts.append(u"Conflicts with your edits, kept yours: "_s + listed(conflicted));
    if (!skipped.isEmpty())
        parts.append(u"Changed since, left as it is: "_s + listed(skipped));
    // Example: "Merged with your edits to a · Changed since, left as it is: b".
    return parts.join(u" \u00B7 "_s);
}
