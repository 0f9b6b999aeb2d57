/*
 * Takes each whole-body API call from request to answer. `request` builds the URL below the base
 * path, sets the transfer timeout and adds the token through `authorize`. `send` issues it on the
 * shared manager with a redirect guard and a size guard on the reply and awaits the end. It turns
 * a refused redirect, an oversized answer or a transport failure into an exception, and otherwise
 * copies status, headers and body into an APIResponse. The endpoints then judge the status with
 * `check`.
 */
#include "core/service/SlateboxAPI.h"

#include <memory>

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <qcoro/qcoronetworkreply.h>

#include "core/base/APIError.h"
#include "core/base/HttpsOrLoopback.h"
#include "core/platform/KeychainStore.h"
#include "core/service/APIEnvironment.h"
#include "core/service/ErrorPayload.h"
#include "core/service/OriginRedirectGuard.h"
#include "core/service/ResponseSizeGuard.h"
#include "core/service/SharedNetwork.h"
#include "core/service/TransportError.h"

namespace {

// deleteLater rather than delete: the coroutine resumes from within the reply's own finished
// signal, where the sender must not be deleted.
struct ReplyDeleter {
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

// A failing HTTP status is an answer to judge. A failure of the connection is not, even after the
// status line came: a body cut short or stalled must not reach the decoder as if it were whole.
void throwIfTransportFailed(const QNetworkReply &reply, bool hasStatus)
{
    const QNetworkReply::NetworkError error = reply.error();
    // Nothing else aborts these replies (a refused redirect is reported before), so a
    // cancellation is Qt's transfer timeout.
    if (error == QNetworkReply::OperationCanceledError)
        throw TransportError::timeout();
    // With a status, only errors counted as transport failures throw, and the rest come back as a
    // response for `check`; without a status, any error throws.
    if (TransportError::isTransportFailure(error) ||
        (!hasStatus && error != QNetworkReply::NoError))
        throw TransportError(error, reply.errorString());
}

// Parameters are taken by value, so the coroutine frame holds its own request, verb and body while
// suspended.
QCoro::Task<APIResponse> send(QNetworkRequest request, QByteArray verb, QByteArray body)
{
    QNetworkAccessManager *manager = SharedNetwork::manager();
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(
        verb == "GET" ? manager->get(request) : manager->sendCustomRequest(request, verb, body));
    // Both guards are made before the first suspension and live until the reply has ended, as they
    // require. Being declared after `reply`, they disconnect before the reply is handed to
    // deleteLater.
    const OriginRedirectGuard redirects(reply.get());
    const ResponseSizeGuard size(reply.get(), SharedNetwork::responseLimit());
    co_await reply.get();
    // Both guards abort the reply, so they are asked before its error is read; otherwise their
    // aborts would show up as OperationCanceledError and be reported as a timeout.
    redirects.throwIfRefused();
    size.throwIfExceeded();

    APIResponse response;
    response.url = reply->url();
    // The attribute is invalid when no HTTP status line arrived, leaving `statusCode` empty.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        response.statusCode = status.toInt();
    throwIfTransportFailed(*reply, response.statusCode.has_value());
    response.headers = reply->rawHeaderPairs();
    response.body = reply->readAll();
    co_return response;
}

} // namespace

SlateboxAPI::SlateboxAPI(QUrl baseURL, std::optional<QString> bearerToken)
    : m_baseURL(std::move(baseURL))
    , m_bearerToken(std::move(bearerToken))
{
}

SlateboxAPI SlateboxAPI::current()
{
    // The token goes only to the service that issued it.
    const QUrl baseURL = APIEnvironment::configured().baseURL;
    return SlateboxAPI(baseURL, KeychainStore::deviceTokenFor(baseURL));
}

QUrl SlateboxAPI::url(const QString &path, const QUrlQuery &query) const
{
    QUrl url = m_baseURL;
    // A base path of "/api" joined with "v1/me" gives "/api/v1/me"; a base of "/api/" keeps its
    // single slash.
    QString joined = url.path();
    if (!joined.endsWith(u'/'))
        joined += u'/';
    joined += path;
    // Decoded mode: every character of the pieces is literal, so "?", "#", "%" and spaces are
    // encoded rather than read as URL syntax.
    url.setPath(joined, QUrl::DecodedMode);
    // An empty query clears any query of the base URL rather than leaving a bare "?".
    if (query.isEmpty())
        url.setQuery(QString());
    else
        url.setQuery(query);
    url.setFragment(QString());
    return url;
}

QNetworkRequest SlateboxAPI::request(const QString &path, const QUrlQuery &query) const
{
    QNetworkRequest request(url(path, query));
    request.setTransferTimeout(int(SharedNetwork::transferTimeout().count()));
    authorize(request);
    return request;
}

bool SlateboxAPI::authorize(QNetworkRequest &request) const
{
    // Without a token, or when the URL may not carry one, the request goes out without the header
    // and without `restrict`, so Qt's own redirect policy applies.
    if (!m_bearerToken)
        return false;
    if (!HttpsOrLoopback::allows(request.url()))
        return false;
    request.setRawHeader("Authorization", "Bearer " + m_bearerToken->toUtf8());
    // Restricted only once the header is set, so only requests carrying the token are held to
    // their origin.
    OriginRedirectGuard::restrict(request);
    return true;
}

void SlateboxAPI::check(const APIResponse &response, const QList<int> &allow) const
{
    // No status means the answer was not HTTP at all.
    if (!response.statusCode)
        throw APIError(u"unexpected response from "_qs + m_baseURL.toString());
    const int status = *response.statusCode;
    if (allow.contains(status))
        return;
    // The service's own error text wins; without one the message names the status, as in "API
    // request failed (503)".
    const std::optional<ErrorPayload> payload = ErrorPayload::fromJson(response.body);
    if (payload && payload->error)
        throw APIError(*payload->error);
    throw APIError(u"API request failed ("_qs + QString::number(status) + u')');
}

QCoro::Task<APIResponse> SlateboxAPI::get(QString path, QUrlQuery query) const
{
    return send(request(path, query), "GET", {});
}

QCoro::Task<APIResponse> SlateboxAPI::post(QString path, QJsonObject json) const
{
    return postJson(std::move(path), QJsonDocument(json).toJson(QJsonDocument::Compact));
}

QCoro::Task<APIResponse> SlateboxAPI::postJson(QString path, QByteArray json) const
{
    QNetworkRequest request = this->request(path);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    return send(request, "POST", std::move(json));
}

QCoro::Task<APIResponse> SlateboxAPI::post(QString path, QMap<QString, QString> body) const
{
    // Each map entry becomes one string member of a flat object, which is then posted as compact
    // JSON.
    QJsonObject json;
    for (auto it = body.cbegin(); it != body.cend(); ++it)
        json.insert(it.key(), it.value());
    return post(std::move(path), std::move(json));
}

QCoro::Task<APIResponse> SlateboxAPI::deleteResource(QString path) const
{
    return send(request(path), "DELETE", {});
}
