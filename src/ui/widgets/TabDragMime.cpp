/*
 * Packs a tab's key as UTF-8 under one MIME type and checks for that type; null data carries
 * nothing.
 */
#include "ui/widgets/TabDragMime.h"

#include <QMimeData>

namespace TabDragMime {

QMimeData *make(const QString &type, const QString &key)
{
    auto *data = new QMimeData;
    data->setData(type, key.toUtf8());
    return data;
}

bool carries(const QMimeData *data, const QString &type)
{
    return data && data->hasFormat(type);
}

} // namespace TabDragMime
