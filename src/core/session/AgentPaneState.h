#pragma once

#include <optional>

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringView>
#include <QUuid>

#include "core/agent/AgentMode.h"

class AgentConversation;

// What the agent pane of one project window shows and how it is set up: the mode, auto flag and
// model of the next turn, the conversation tabs, the running turn's conversation, activity and
// live reasoning, the reasoning folds and whether the pane is shown.
//
// Owned by its session; views read and hear it here, and the chat store and the preferences
// follow it through these notices. Holds values only: the rules that change
// them live with the agent turn and the session's conversation operations. UI thread only.
class AgentPaneState final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AgentPaneState)
    Q_MOC_INCLUDE("core/agent/AgentConversation.h")

    Q_PROPERTY(AgentMode mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(bool automatic READ isAutomatic WRITE setAutomatic NOTIFY automaticChanged)
    Q_PROPERTY(QString modelId READ modelId WRITE setModelId NOTIFY modelIdChanged)
    Q_PROPERTY(QList<AgentConversation *> conversations READ conversations WRITE setConversations
                   NOTIFY conversationsChanged)
    Q_PROPERTY(QUuid activeConversationId READ activeConversationId WRITE setActiveConversationId
                   NOTIFY activeConversationIdChanged)
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible NOTIFY visibleChanged)
    Q_PROPERTY(bool busy READ isBusy WRITE setBusy NOTIFY busyChanged)
    Q_PROPERTY(std::optional<QUuid> busyConversationId READ busyConversationId WRITE
                   setBusyConversationId NOTIFY busyConversationIdChanged)
    Q_PROPERTY(
        std::optional<QString> activity READ activity WRITE setActivity NOTIFY activityChanged)
    Q_PROPERTY(
        std::optional<QString> reasoning READ reasoning WRITE setReasoning NOTIFY reasoningChanged)
    Q_PROPERTY(bool liveThinkingCollapsed READ liveThinkingCollapsed WRITE setLiveThinkingCollapsed
                   NOTIFY liveThinkingCollapsedChanged)
    Q_PROPERTY(QSet<QString> expandedThoughts READ expandedThoughts WRITE setExpandedThoughts NOTIFY
                   expandedThoughtsChanged)

public:
    static inline const QString DefaultModelId = QStringLiteral("grok-4.6");

    explicit AgentPaneState(AgentMode mode, QObject *parent);

    AgentMode mode() const { return m_mode; }
    void setMode(AgentMode mode);
    bool isAutomatic() const { return m_automatic; }
    void setAutomatic(bool automatic);
    const QString &modelId() const { return m_modelId; }
    void setModelId(const QString &modelId);

    // The tabs of the pane, in order. The state owns them.
    const QList<AgentConversation *> &conversations() const { return m_conversations; }
    // Takes ownership of every conversation in the list; conversations left out are deleted.
    void setConversations(const QList<AgentConversation *> &conversations);
    const QUuid &activeConversationId() const { return m_activeConversationId; }
    void setActiveConversationId(const QUuid &id);
    // The conversation with `activeConversationId`, or the first one when none matches.
    AgentConversation *activeConversation() const;

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    bool isBusy() const { return m_busy; }
    void setBusy(bool busy);
    const std::optional<QUuid> &busyConversationId() const { return m_busyConversationId; }
    void setBusyConversationId(const std::optional<QUuid> &id);
    const std::optional<QString> &activity() const { return m_activity; }
    void setActivity(const std::optional<QString> &activity);
    const std::optional<QString> &reasoning() const { return m_reasoning; }
    void setReasoning(const std::optional<QString> &reasoning);
    // Appends one streamed piece in place (present and empty when it was absent), so a long
    // reasoning grows in amortised constant time per piece instead of being copied whole.
    void appendReasoning(QStringView text);
    bool liveThinkingCollapsed() const { return m_liveThinkingCollapsed; }
    void setLiveThinkingCollapsed(bool collapsed);
    const QSet<QString> &expandedThoughts() const { return m_expandedThoughts; }
    void setExpandedThoughts(const QSet<QString> &keys);

signals:
    void modeChanged();
    void automaticChanged();
    void modelIdChanged();
    void conversationsChanged();
    void activeConversationIdChanged();
    void visibleChanged();
    void busyChanged();
    void busyConversationIdChanged();
    void activityChanged();
    void reasoningChanged();
    // The live reasoning grew by `delta`: the streamed counterpart of `reasoningChanged`.
    void reasoningAppended(const QString &delta);
    void liveThinkingCollapsedChanged();
    void expandedThoughtsChanged();

private:
    AgentMode m_mode;
    bool m_automatic = true;
    QString m_modelId = DefaultModelId;
    QList<AgentConversation *> m_conversations;
    QUuid m_activeConversationId;
    bool m_visible = true;
    bool m_busy = false;
    std::optional<QUuid> m_busyConversationId;
    std::optional<QString> m_activity;
    std::optional<QString> m_reasoning;
    bool m_liveThinkingCollapsed = false;
    QSet<QString> m_expandedThoughts;
};
