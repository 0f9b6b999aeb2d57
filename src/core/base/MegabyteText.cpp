/*
 * Formats bytes as whole mebibytes rounded half up with a floor of one: 1.5 MiB gives "2 MB", 100
 * bytes "1 MB".
 */
#include "core/base/MegabyteText.h"

#include <algorithm>

namespace MegabyteText {

QString of(qint64 bytes)
{
    constexpr qint64 megabyte = 1024 * 1024;
    const qint64 whole = std::max<qint64>(1, (bytes + megabyte / 2) / megabyte);
    return QString::number(whole) + u" MB";
}

} // namespace MegabyteText
