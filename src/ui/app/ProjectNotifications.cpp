/*
 * Links one project window's events to desktop notifications through a ProjectNotifier it owns.
 * attach creates it as a child of the window. If the window has no session yet, it waits for one,
 * then follows title changes, failed saves, agent turns and the renders of each cut view. Cut
 * views created later are caught by filtering ChildAdded on the editor pane and checking the
 * child's type on a later pass of the event loop. A clicked notification comes back through open,
 * which opens its target and brings the window forward.
 */
#include "ui/app/ProjectNotifications.h"

#include <utility>

#include <QChildEvent>
#include <QEvent>
#include <QPointer>

#include "core/agent/AgentConversation.h"
#include "core/app/NotificationTarget.h"
#include "core/app/ProjectNotifier.h"
#include "core/platform/DesktopNotifier.h"
#include "core/session/AgentPaneState.h"
#include "core/session/AgentTurn.h"
#include "core/session/CutSession.h"
#include "core/session/ProjectFiles.h"
#include "core/session/ProjectSession.h"
#include "core/session/SessionSaver.h"
#include "ui/app/ProjectWindow.h"
#include "ui/app/ProjectWindowRoot.h"
#include "ui/cut/CutView.h"
#include "ui/editor/EditorPaneView.h"

using namespace Qt::StringLiterals;

// The object is parented to the window and is deleted with it.
ProjectNotifications *ProjectNotifications::attach(ProjectWindowRoot &window,
                                                   std::shared_ptr<DesktopNotifier> desktop)
{
    return new ProjectNotifications(window, std::move(desktop));
}

ProjectNotifications::ProjectNotifications(ProjectWindowRoot &window,
                                           std::shared_ptr<DesktopNotifier> desktop)
    : QObject(&window)
    , m_window(window)
    , m_desktop(std::move(desktop))
{
    const ProjectRef &ref = window.ref();
    m_notifier = new ProjectNotifier(
        m_desktop, ref.org + u'/' + ref.slug, [this] { return m_window.isActiveWindow(); }, this);
    m_notifier->setProjectName(ref.slug);
    connect(m_notifier, &ProjectNotifier::openRequested, this, &ProjectNotifications::open);
    window.installEventFilter(this);
    // A session that exists now is followed at once; otherwise the connection waits for
    // sessionChanged and stays in place, so it follows any later session too.
    if (ProjectSession *session = window.session())
        followSession(*session);
    else
        connect(&window, &ProjectWindowRoot::sessionChanged, this, [this] {
            if (ProjectSession *loaded = m_window.session())
                followSession(*loaded);
        });
}

void ProjectNotifications::followSession(ProjectSession &session)
{
    // The session's window title replaces the slug set in the constructor.
    m_notifier->setProjectName(session.windowTitle());
    connect(&session, &ProjectSession::titleChanged, m_notifier,
            [this, &session] { m_notifier->setProjectName(session.windowTitle()); });
    connect(&session.saver(), &SessionSaver::saveFailed, m_notifier,
            [this, &session](const QString &message) {
                // The message goes out with the paths that are still dirty after the failed save.
                m_notifier->saveFailed(session.files().dirtyPaths().values(), message);
            });
    followAgentTurns(session);
    ProjectWindow *content = m_window.projectWindow();
    if (!content)
        return;
    // A cut restored as the active tab was made with the window, before anyone listened.
    EditorPaneView *pane = content->editorPane();
    // Catches children added to the pane from now on; the loop below covers cut views that already
    // exist.
    followNewChildren(pane);
    // findChildren searches recursively, while the event filter sees only direct children of the
    // pane.
    for (CutView *cut : pane->findChildren<CutView *>())
        followCut(*cut);
}

void ProjectNotifications::followAgentTurns(ProjectSession &session)
{
    // The turn clears the busy conversation before it says it ended: remember it while it runs.
    AgentPaneState &pane = session.agentPane();
    connect(&pane, &AgentPaneState::busyConversationIdChanged, this, [this, &pane] {
        // Only a set id is kept; when the busy id clears as the turn ends, the remembered one
        // stays.
        if (pane.busyConversationId())
            m_turnConversation = pane.busyConversationId();
    });
    connect(&session.agentTurn(), &AgentTurn::turnEnded, m_notifier, [this, &session] {
        // Taken and cleared, so a second turnEnded with no new busy id notifies nothing.
        const std::optional<QUuid> id = std::exchange(m_turnConversation, std::nullopt);
        if (!id)
            return;
        for (const AgentConversation *conversation : session.agentPane().conversations()) {
            // A conversation that was removed during the turn produces no notification.
            if (conversation->id() == *id)
                m_notifier->turnEnded(*id, conversation->title());
        }
    });
}

void ProjectNotifications::followNewChildren(QObject *parent)
{
    if (parent)
        parent->installEventFilter(this);
}

bool ProjectNotifications::eventFilter(QObject *watched, QEvent *event)
{
    // Tells the notifier each time the window is activated.
    if (watched == &m_window && event->type() == QEvent::WindowActivate)
        m_notifier->windowActivated();
    // ChildAdded on the window itself is ignored; only the other watched objects are followed.
    if (event->type() == QEvent::ChildAdded && watched != &m_window) {
        // A child is told of from QObject's constructor, before it is the type it will be.
        QPointer<QObject> child = static_cast<QChildEvent *>(event)->child();
        // Queued, so followChild runs after the child's constructors have finished and
        // qobject_cast can recognise a CutView; if the child is deleted in the meantime, the
        // QPointer becomes null and qobject_cast rejects it.
        QMetaObject::invokeMethod(
            this, [this, child] { followChild(child); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void ProjectNotifications::followChild(QObject *child)
{
    // Other child types are ignored, and their own children are not watched.
    if (auto *cut = qobject_cast<CutView *>(child))
        followCut(*cut);
}

void ProjectNotifications::followCut(CutView &cut)
{
    CutSession &session = cut.cutSession();
    // Copied once: the lambdas report the deliverable the cut had when it was first followed.
    const QString deliverable = cut.deliverable();
    // m_notifier is the context object, so these connections end when the notifier is destroyed.
    connect(&session, &CutSession::takeRendered, m_notifier,
            [this, deliverable](const QString &shotId) {
                m_notifier->renderEnded(deliverable, shotId, true);
            });
    connect(&session, &CutSession::renderFailed, m_notifier,
            [this, deliverable](const QString &shotId) {
                m_notifier->renderEnded(deliverable, shotId, false);
            });
}

void ProjectNotifications::open(const NotificationTarget &target)
{
    ProjectSession *session = m_window.session();
    if (!session)
        return;
    switch (target.kind) {
    case NotificationTarget::Kind::Cut:
    case NotificationTarget::Kind::File:
        // An empty path opens nothing, but the window is still brought forward below.
        if (!target.path.isEmpty())
            session->open(target.path);
        break;
    case NotificationTarget::Kind::Conversation:
        session->agentPane().setAgentVisible(true);
        session->agentPane().setActiveConversationId(target.conversationId);
        break;
    }
    // A minimised window is restored first; show, raise and activateWindow then bring it to the
    // front.
    if (m_window.isMinimized())
        m_window.showNormal();
    m_window.show();
    m_window.raise();
    m_window.activateWindow();
}
