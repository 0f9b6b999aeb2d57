/*
 * Registers one size-bounded POST that, for an authorized user, reads a required shots string and
 * an optional lock string from the JSON body and replies with the result of CutPricing::dryRun.
 */
#include <httplib.h>

#include "BoundedPost.h"
#include "CutPricing.h"
#include "HttpReply.h"
#include "JsonBody.h"
#include "ProjectAccess.h"
#include "RequestAuth.h"
#include "Routes.h"
#include "ServerContext.h"

// Pricing what a render of a deliverable's cut would rebuild (see CutPricing for the prices).
void registerCutGraphRoutes(httplib::Server &server, ServerContext &ctx)
{
    BoundedPost::add(server, "/v1/cutgraph/dry-run",
                     [&ctx](const httplib::Request &req, httplib::Response &res) {
                         const auto authorized = RequestAuth::requireUserWithBody(ctx, req, res);
                         if (!authorized)
                             return;
                         const auto shots =
                             JsonBody::requiredString(authorized->body, u"shots"_qs, res, true);
                         // Each helper is given res; an empty result ends the handler here without
                         // anything more being written.
                         if (!shots)
                             return;
                         const auto lock =
                             ProjectAccess::optionalString(authorized->body, u"lock"_qs, res);
                         if (!lock)
                             return;
                         HttpReply::json(res, 200, CutPricing::dryRun(*shots, *lock));
                     });
}
