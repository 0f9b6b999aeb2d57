/*
 * Runs asynchronous service and git calls to completion with QCoro::waitFor. createAndCloneTask
 * turns a UserFacingError into its message and returns an empty string on success, which
 * createAndClone maps to a ref or a warning. renderShot starts a render, then polls its status
 * until it succeeds or time runs out.
 */
#include "ui/support/ServiceProject.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <qcoro/qcorotask.h>

#include "core/base/UserFacingError.h"
#include "core/git/GitTasks.h"
#include "core/service/CreatedProject.h"
#include "core/service/RenderBody.h"
#include "core/service/SlateboxAPI.h"

namespace {

QCoro::Task<QString> createAndCloneTask(QString org, QString slug)
{
    try {
        const CreatedProject created = co_await SlateboxAPI::current().createProject(
            org, slug, QStringLiteral("Harbour Lights"), ProjectType::Series);
        const ProjectRef ref{org, slug};
        // Clears any earlier clone at the local path and creates its parent folder before cloning
        // into it.
        QDir(ref.localURL()).removeRecursively();
        QDir().mkpath(QFileInfo(ref.localURL()).absolutePath());
        co_await GitTasks::clone(created.cloneUrl, ref.localURL());
        // The empty string stands for success; any message makes createAndClone warn and return a
        // default ref.
        co_return QString();
    } catch (const UserFacingError &error) {
        co_return error.message();
    }
}

} // namespace

namespace ServiceProject {

ProjectRef createAndClone(const QString &org, const QString &slug)
{
    const QString error = QCoro::waitFor(createAndCloneTask(org, slug));
    if (!error.isEmpty()) {
        qWarning() << "creating and cloning" << org << slug << "failed:" << error;
        return {};
    }
    return {org, slug};
}

bool renderShot(const ProjectRef &ref, const QString &shots, const QString &shotId)
{
    RenderBody body;
    body.org = ref.org;
    body.slug = ref.slug;
    // The deliverable is fixed at s1e01 for every render.
    body.deliverable = u"s1e01"_qs;
    body.shots = shots;
    body.shotId = shotId;
    const Take started = QCoro::waitFor(SlateboxAPI::current().createRender(body));
    // qWaitFor keeps calling the lambda, processing events between tries, until it returns true or
    // 20000 ms pass; every status but "succeeded", a failed one included, keeps it polling, so
    // failure returns false only at the timeout.
    return QTest::qWaitFor(
        [&started] {
            return QCoro::waitFor(SlateboxAPI::current().render(started.id)).status == u"succeeded";
        },
        20000);
}

} // namespace ServiceProject
