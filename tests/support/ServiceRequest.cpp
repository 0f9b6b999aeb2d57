/*
 * Sends one JSON request carrying a bearer token. It blocks in a local event loop until the reply
 * finishes, then parses the reply body.
 */
#include "support/ServiceRequest.h"

#include <memory>

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>

QJsonObject ServiceRequest::send(QNetworkAccessManager &network, const QUrl &baseUrl,
                                 const QString &token, const QByteArray &verb, const QString &path,
                                 const QJsonObject &body)
{
    QNetworkRequest request(baseUrl.resolved(QUrl(path)));
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    // The unique_ptr owns the reply, so the reply is deleted when send() returns.
    std::unique_ptr<QNetworkReply> reply(
        network.sendCustomRequest(request, verb, QJsonDocument(body).toJson()));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // A body that is not a JSON object, such as an error page or an array, parses to an empty
    // object.
    return QJsonDocument::fromJson(reply->readAll()).object();
}
