/*
 * Splits a line at its first colon into a trimmed key and a trimmed, unquoted value, so later
 * colons stay in the value; a line without a colon gives none.
 */
#include "core/cut/OutlineKeyValue.h"

#include "core/base/YamlScalar.h"
#include "core/cut/OutlineLine.h"

std::optional<OutlineKeyValue> OutlineKeyValue::from(QStringView line)
{
    const qsizetype colon = line.indexOf(u':');
    if (colon < 0)
        return std::nullopt;
    return OutlineKeyValue{OutlineLine::trim(line.first(colon)),
                           YamlScalar::unquoted(OutlineLine::trim(line.sliced(colon + 1)))};
}
