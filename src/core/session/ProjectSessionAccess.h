/*
 * Static forwards that let code outside ProjectSession's own classes call its setters for the
 * clone path, file index, parsed manifest, org and slug, dirty paths, baselines, agent busy state,
 * conversations and reasoning text. Each method takes the session by reference and passes its
 * arguments straight to the session method of the same name. The rules of each write therefore
 * stay inside ProjectSession, and this struct adds no checks or state of its own.
 */
#pragma once

#include <memory>
#include <optional>
#include <utility>

#include <QSet>
#include <QString>

#include "core/session/ProjectSession.h"

// The one way in to the session state that views must not write, for code outside the session's
// classes: the loader sets the clone, the save's helpers move the baselines, and tests put a
// session into the state a case needs. Nothing under src/ui includes this header.
struct ProjectSessionAccess {
    static void setLocalURL(ProjectSession &session, const std::optional<QString> &localURL)
    {
        session.setLocalURL(localURL);
    }
    static void setFiles(ProjectSession &session, const FileIndex &files)
    {
        session.setFiles(files);
    }
    static void setParsedManifest(ProjectSession &session,
                                  std::shared_ptr<const ShowManifest> parsed)
    {
        // Moving the shared pointer hands the manifest over without an extra reference count step.
        session.setParsedManifest(std::move(parsed));
    }
    static void setOrg(ProjectSession &session, const QString &org) { session.setOrg(org); }
    static void setSlug(ProjectSession &session, const QString &slug) { session.setSlug(slug); }
    static void insertDirtyPath(ProjectSession &session, const QString &path)
    {
        session.insertDirtyPath(path);
    }
    static void setDirtyPaths(ProjectSession &session, const QSet<QString> &paths)
    {
        session.setDirtyPaths(paths);
    }
    static void removeDirtyPaths(ProjectSession &session, const QSet<QString> &paths)
    {
        session.removeDirtyPaths(paths);
    }
    // Baseline reads started under an older epoch are dropped by storeBaselineRead when they
    // finish, so changing the epoch makes any git read still running go unused.
    static void setBaselineEpoch(ProjectSession &session, int epoch)
    {
        session.setBaselineEpoch(epoch);
    }
    // Once a path has no baseline, requestBaseline no longer returns early for it, and the next
    // request reads it again.
    static void removeBaseline(ProjectSession &session, const QString &path)
    {
        session.removeBaseline(path);
    }
    // An absent text stands for a file that has no version at HEAD, which is what headText returns
    // for a new file or a folder without a repository.
    static void setBaseline(ProjectSession &session, const QString &path,
                            const std::optional<QString> &text)
    {
        session.setBaseline(path, text);
    }
    static void setAgentBusy(ProjectSession &session, bool busy) { session.setAgentBusy(busy); }
    static void setBusyConversationId(ProjectSession &session, const std::optional<QUuid> &id)
    {
        session.setBusyConversationId(id);
    }
    static void setAgentActivity(ProjectSession &session, const std::optional<QString> &activity)
    {
        session.setAgentActivity(activity);
    }
    static void setConversations(ProjectSession &session,
                                 const QList<AgentConversation *> &conversations)
    {
        session.setConversations(conversations);
    }
    static void appendAgentReasoning(ProjectSession &session, QStringView text)
    {
        session.appendAgentReasoning(text);
    }
};
