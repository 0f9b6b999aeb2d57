/*
 * Registers the agent chat, the chat title and, when test hooks are on, a route that queues a
 * scripted turn; all three are size-bounded POSTs that first require an authorized user. The chat
 * and test routes share one PendingTurns object keyed by the request's bearer token, so a script
 * set through the test route is what the chat route plays for that token instead of the demo
 * agent's turn. A script with status 200 is streamed line by line; any other status is sent whole.
 */
#include <chrono>
#include <memory>
#include <thread>

#include <httplib.h>

#include "AgentChatRequest.h"
#include "BoundedPost.h"
#include "DemoAgent.h"
#include "HttpReply.h"
#include "JsonBody.h"
#include "PendingTurns.h"
#include "RequestAuth.h"
#include "Routes.h"
#include "ServerContext.h"

namespace {

QString bearerToken(const httplib::Request &req)
{
    // Drops the first seven characters, the length of "Bearer ", and trims the rest; the result
    // serves only as the PendingTurns key.
    return QString::fromStdString(req.get_header_value("Authorization")).mid(7).trimmed();
}

// Sends the script's lines as they fall due. Each line is its own chunk and leaves at once, so a
// client sees the pauses between them; a drop closes the connection without the closing chunk.
void stream(httplib::Response &res, const TurnScript &script)
{
    res.status = 200;
    res.set_header("Cache-Control", "no-cache");
    // The provider runs after this function has returned, so the steps are copied into a shared
    // pointer that the lambda owns.
    auto steps = std::make_shared<QList<TurnScript::Step>>(script.steps);
    // The provider ignores its offset and writes every step in a single call, sleeping before each
    // line for that step's pause.
    res.set_chunked_content_provider("text/event-stream", [steps](size_t, httplib::DataSink &sink) {
        for (const TurnScript::Step &step : std::as_const(*steps)) {
            if (step.pauseMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(step.pauseMs));
            if (step.drop)
                return false;
            if (step.line) {
                const QByteArray line = *step.line + '\n';
                // A failed write means the client is gone, so the remaining steps are abandoned.
                if (!sink.write(line.constData(), size_t(line.size())))
                    return false;
            }
        }
        sink.done();
        return true;
    });
}

void reply(httplib::Response &res, const TurnScript &script)
{
    if (script.status == 200) {
        stream(res, script);
        return;
    }
    res.status = script.status;
    res.set_content(script.body.toStdString(), script.contentType.toStdString());
}

} // namespace

// The streamed agent turn, the chat title, and (with --test-hooks) the script of the next turn.
void registerAgentRoutes(httplib::Server &server, ServerContext &ctx)
{
    // Shared by the chat and test-hook lambdas, so both see the same pending scripts for as long
    // as the routes exist.
    auto pending = std::make_shared<PendingTurns>();

    BoundedPost::add(server, "/v1/agent/chat",
                     [&ctx, pending](const httplib::Request &req, httplib::Response &res) {
                         const auto authorized = RequestAuth::requireUserWithBody(ctx, req, res);
                         if (!authorized)
                             return;
                         QString error;
                         const auto request = AgentChatRequest::fromJson(authorized->body, &error);
                         if (!request) {
                             HttpReply::error(res, 400, error);
                             return;
                         }
                         const std::optional<TurnScript> scripted = pending->take(bearerToken(req));
                         // A script set for this token replaces the demo turn; otherwise DemoAgent
                         // builds one from the parsed request.
                         reply(res, scripted ? *scripted : DemoAgent::turn(*request));
                     });

    BoundedPost::add(
        server, "/v1/agent/title", [&ctx](const httplib::Request &req, httplib::Response &res) {
            const auto authorized = RequestAuth::requireUserWithBody(ctx, req, res);
            if (!authorized)
                return;
            QString error;
            const auto messages =
                AgentChatRequest::messagesFromJson(authorized->body.value(u"messages"), &error);
            if (!messages) {
                HttpReply::error(res, 400, error);
                return;
            }
            QJsonObject answer;
            // When no title can be made, the answer is an empty JSON object, still with status
            // 200.
            if (const std::optional<QString> title = DemoAgent::title(*messages))
                answer.insert(u"title"_qs, *title);
            HttpReply::json(res, 200, answer);
        });

    // Without test hooks the route below is not registered, so nothing calls pending->set.
    if (!ctx.options.testHooks)
        return;
    // The next turn of the calling token plays this script (see TurnScript for its form).
    BoundedPost::add(
        server, "/v1/test/agent-turn",
        [&ctx, pending](const httplib::Request &req, httplib::Response &res) {
            const auto authorized = RequestAuth::requireUserWithBody(ctx, req, res);
            if (!authorized)
                return;
            QString error;
            const auto script = TurnScript::fromJson(authorized->body, &error);
            if (!script) {
                HttpReply::error(res, 400, error);
                return;
            }
            pending->set(bearerToken(req), *script);
            // Answers with the number of parsed steps, for example {"steps": 5}.
            HttpReply::json(res, 200, QJsonObject{{u"steps"_qs, qint64(script->steps.size())}});
        });
}
