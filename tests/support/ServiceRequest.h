#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

// One JSON request to a test's reference service, as the signed-in user `token`, waited for
// in place: how tests set up projects and script the service's next answers.
namespace ServiceRequest {

// The reply's JSON object; empty when the reply is not one.
QJsonObject send(QNetworkAccessManager &network, const QUrl &baseUrl, const QString &token,
                 const QByteArray &verb, const QString &path, const QJsonObject &body);

} // namespace ServiceRequest
