/*
 * Registers the project endpoints. Each one authenticates first, then hands the work to
 * ctx.projects or ctx.projectService, and turns an outcome without a project into an error with
 * the status and message the service chose.
 */
#include <QJsonArray>

#include <httplib.h>

#include "BoundedPost.h"
#include "HttpReply.h"
#include "JsonBody.h"
#include "ProjectService.h"
#include "ProjectStore.h"
#include "RequestAuth.h"
#include "Routes.h"
#include "ServerContext.h"

// Listing, creating and deleting projects.
void registerProjectRoutes(httplib::Server &server, ServerContext &ctx)
{
    server.Get("/v1/projects", [&ctx](const httplib::Request &req, httplib::Response &res) {
        const auto user = RequestAuth::requireUser(ctx, req, res);
        if (!user)
            return;
        QJsonArray projects;
        // Only the caller's projects are listed, each rendered with ctx.baseUrl().
        for (const ProjectRecord &project : ctx.projects.projectsOf(user->id))
            projects.append(project.toJson(ctx.baseUrl()));
        HttpReply::wrapped(res, 200, u"projects"_qs, projects);
    });

    BoundedPost::add(server, "/v1/projects",
                     [&ctx](const httplib::Request &req, httplib::Response &res) {
                         const auto authorized = RequestAuth::requireUserWithBody(ctx, req, res);
                         if (!authorized)
                             return;
                         // The four fields are read in the order of keys; the first one that fails
                         // ends the request with whatever requiredString put in the response.
                         std::optional<QString> fields[4];
                         const QString keys[4] = {u"org"_qs, u"slug"_qs, u"title"_qs, u"type"_qs};
                         for (int i = 0; i < 4; ++i) {
                             fields[i] = JsonBody::requiredString(authorized->body, keys[i], res);
                             if (!fields[i])
                                 return;
                         }
                         const auto outcome = ctx.projectService.create(
                             authorized->user, *fields[0], *fields[1], *fields[2], *fields[3]);
                         if (!outcome.project) {
                             HttpReply::error(res, outcome.status, outcome.error);
                             return;
                         }
                         // Creation answers 201 with the new project's JSON.
                         HttpReply::json(res, 201, outcome.project->toJson(ctx.baseUrl()));
                     });

    // The org and slug come from the two path segments, each non-empty and slash-free by the
    // pattern.
    server.Delete(R"(/v1/projects/([^/]+)/([^/]+))",
                  [&ctx](const httplib::Request &req, httplib::Response &res) {
                      const auto user = RequestAuth::requireUser(ctx, req, res);
                      if (!user)
                          return;
                      const QString org = QString::fromStdString(req.matches[1]);
                      const QString slug = QString::fromStdString(req.matches[2]);
                      const auto outcome = ctx.projectService.remove(*user, org, slug);
                      if (!outcome.project) {
                          HttpReply::error(res, outcome.status, outcome.error);
                          return;
                      }
                      // The removed project is echoed beside deleted: true, so the caller sees
                      // what was deleted.
                      HttpReply::json(res, 200,
                                      {{u"deleted"_qs, true},
                                       {u"project"_qs, outcome.project->toJson(ctx.baseUrl())}});
                  });
}
