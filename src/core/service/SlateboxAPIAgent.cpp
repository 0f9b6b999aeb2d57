// The agent endpoints of SlateboxAPI: the streamed turn and the conversation title.

#include "core/service/SlateboxAPI.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>

#include "core/base/DecodingError.h"
#include "core/base/JsonFields.h"
#include "core/service/AgentChatHandle.h"
#include "core/service/AgentChatStream.h"

namespace {

// Takes the API by value, so its own copy lives in the coroutine frame while the post is awaited.
QCoro::Task<std::optional<QString>> titleOf(SlateboxAPI api, QList<AgentChatBody::Message> messages)
{
    QJsonArray encoded;
    for (const AgentChatBody::Message &message : messages)
        encoded.append(message.toJson());
    QJsonObject request;
    request.insert(QStringLiteral("messages"), encoded);
    const APIResponse response = co_await api.post(QStringLiteral("v1/agent/title"), request);
    api.check(response, {200});
    // Parsed here instead of through JsonFields::object, so a non-object answer gets a message
    // about the title.
    const QJsonDocument document = QJsonDocument::fromJson(response.body);
    if (!document.isObject())
        throw DecodingError(u"The title answer is not a JSON object."_qs);
    std::optional<QString> title;
    // A DecodingError from the field read is replaced by one that names the "title" field.
    try {
        title = JsonFields::optionalString(document.object(), u"title");
    } catch (const DecodingError &) {
        throw DecodingError(u"The title answer's \"title\" is not a string."_qs);
    }
    co_return title;
}

} // namespace

QCoro::AsyncGenerator<AgentChatEvent> SlateboxAPI::agentChat(AgentChatBody body,
                                                             AgentChatHandle handle) const
{
    // Built from `url` directly rather than `request`, so SharedNetwork's transfer timeout is not
    // set on this request.
    QNetworkRequest request(url(u"v1/agent/chat"_qs));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // The result is not checked: a request that may not carry the token goes out without it.
    authorize(request);
    // The request and its compact JSON body are handed over now, together with the base URL as
    // text.
    return AgentChatStream::open(std::move(request),
                                 QJsonDocument(body.toJson()).toJson(QJsonDocument::Compact),
                                 m_baseURL.toString(), std::move(handle));
}

QCoro::Task<std::optional<QString>>
SlateboxAPI::agentTitle(QList<AgentChatBody::Message> messages) const
{
    return titleOf(*this, std::move(messages));
}
