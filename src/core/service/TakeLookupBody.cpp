#include "core/service/TakeLookupBody.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The string as a JSON literal, escaped by the same writer that writes whole objects.
QByteArray jsonString(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.sliced(1, array.size() - 2);
}

} // namespace

TakeLookupBody::TakeLookupBody()
    : TakeLookupBody(QString())
{
}

TakeLookupBody::TakeLookupBody(const QString &shots)
    : m_shots(shots)
    , m_shotsJson(jsonString(shots))
{
}

QByteArray TakeLookupBody::forShot(const QString &shotId) const
{
    const QByteArray id = jsonString(shotId);
    QByteArray body;
    body.reserve(m_shotsJson.size() + id.size() + 22);
    // The keys in the order a QJsonObject writes them.
    body.append("{\"shotId\":").append(id).append(",\"shots\":").append(m_shotsJson).append('}');
    return body;
}
