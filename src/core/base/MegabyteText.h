#pragma once

#include <QString>
#include <QtGlobal>

// "16 MB": a byte count as whole megabytes (MiB), rounded to the nearest and never below 1, the
// way the messages about input limits state a size.
namespace MegabyteText {

QString of(qint64 bytes);

} // namespace MegabyteText
