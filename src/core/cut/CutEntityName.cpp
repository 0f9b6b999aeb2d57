/*
 * Names an entity by the display name of its reference's last non-empty "/" piece; empty when
 * there is none.
 */
#include "core/cut/CutEntityName.h"

#include <QStringList>

#include "core/base/ProjectLayout.h"

QString cutEntityName(const QString &ref)
{
    const QStringList pieces = ref.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString() : ProjectLayout::displayName(pieces.constLast());
}
