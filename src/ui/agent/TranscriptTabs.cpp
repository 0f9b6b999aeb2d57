/*
 * Holds one TranscriptTextView per conversation in a hash keyed by conversation id and stacks
 * them, creating a view the first time its conversation is shown and deleting it once the
 * conversation leaves the open list. The turn's inputs are stored here and passed to the current
 * view only, with applyInputs handing them to a view whenever it is shown; the link and file
 * openers and the clone root go to every view at once. Each view's edit and thought-toggle signals
 * are forwarded unchanged.
 */
#include "ui/agent/TranscriptTabs.h"

#include "core/agent/AgentConversation.h"

TranscriptTabs::TranscriptTabs(QWidget *parent)
    : QStackedWidget(parent)
{
}

void TranscriptTabs::showConversation(const QList<AgentConversation *> &open,
                                      AgentConversation *active)
{
    // Closed tabs are dropped first, even when there is no active conversation to show.
    dropClosed(open);
    if (!active)
        return;
    TranscriptTextView *view = m_views.value(active->id());
    if (!view)
        view = makeView(active);
    // Inputs set while another view was current reach this one only here.
    applyInputs(view);
    setCurrentWidget(view);
}

TranscriptTextView *TranscriptTabs::currentView() const
{
    return qobject_cast<TranscriptTextView *>(currentWidget());
}

TranscriptTextView *TranscriptTabs::viewFor(const QUuid &conversationId) const
{
    return m_views.value(conversationId);
}

void TranscriptTabs::setEditable(bool editable)
{
    m_editable = editable;
    // Only the current view gets turn inputs; the others catch up in showConversation.
    if (TranscriptTextView *view = currentView())
        view->setEditable(editable);
}

void TranscriptTabs::setActivity(const std::optional<QString> &activity)
{
    m_activity = activity;
    if (TranscriptTextView *view = currentView())
        view->setActivity(activity);
}

void TranscriptTabs::setReasoning(const std::optional<QString> &reasoning)
{
    m_reasoning = reasoning;
    if (TranscriptTextView *view = currentView())
        view->setReasoning(reasoning);
}

void TranscriptTabs::setThinkingCollapsed(bool collapsed)
{
    m_thinkingCollapsed = collapsed;
    if (TranscriptTextView *view = currentView())
        view->setThinkingCollapsed(collapsed);
}

void TranscriptTabs::setExpandedThoughts(const QSet<QString> &keys)
{
    m_expandedThoughts = keys;
    if (TranscriptTextView *view = currentView())
        view->setExpandedThoughts(keys);
}

void TranscriptTabs::setLinkOpener(TranscriptTextView::LinkOpener opener)
{
    m_openLink = std::move(opener);
    // Unlike the turn inputs, the openers and the clone root go to every view kept.
    for (TranscriptTextView *view : std::as_const(m_views))
        view->setLinkOpener(m_openLink);
}

void TranscriptTabs::setFileOpener(TranscriptTextView::FileOpener opener)
{
    m_openFile = std::move(opener);
    for (TranscriptTextView *view : std::as_const(m_views))
        view->setFileOpener(m_openFile);
}

void TranscriptTabs::setCloneRoot(const std::optional<QString> &root)
{
    m_cloneRoot = root;
    for (TranscriptTextView *view : std::as_const(m_views))
        view->setCloneRoot(root);
}

TranscriptTextView *TranscriptTabs::makeView(AgentConversation *conversation)
{
    auto *view = new TranscriptTextView(this);
    // An unset link opener is not passed on, leaving whatever the view already holds.
    if (m_openLink)
        view->setLinkOpener(m_openLink);
    view->setFileOpener(m_openFile);
    view->setCloneRoot(m_cloneRoot);
    // Inputs go in before the conversation is attached, so the render it schedules already sees
    // them.
    applyInputs(view);
    view->setConversation(conversation);
    connect(view, &TranscriptTextView::editMessageRequested, this,
            &TranscriptTabs::editMessageRequested);
    connect(view, &TranscriptTextView::thoughtToggleRequested, this,
            &TranscriptTabs::thoughtToggleRequested);
    connect(view, &TranscriptTextView::liveThinkingToggleRequested, this,
            &TranscriptTabs::liveThinkingToggleRequested);
    m_views.insert(conversation->id(), view);
    addWidget(view);
    return view;
}

void TranscriptTabs::dropClosed(const QList<AgentConversation *> &open)
{
    QSet<QUuid> openIds;
    for (const AgentConversation *conversation : open)
        openIds.insert(conversation->id());
    for (auto it = m_views.begin(); it != m_views.end();) {
        if (openIds.contains(it.key())) {
            ++it;
            continue;
        }
        // Taken out of the stack before deletion; erase returns the next entry, so the loop goes
        // on from there.
        removeWidget(it.value());
        delete it.value();
        it = m_views.erase(it);
    }
}

void TranscriptTabs::applyInputs(TranscriptTextView *view) const
{
    view->setEditable(m_editable);
    view->setActivity(m_activity);
    view->setReasoning(m_reasoning);
    view->setThinkingCollapsed(m_thinkingCollapsed);
    view->setExpandedThoughts(m_expandedThoughts);
}
