/*
 * Turns a window's render, save and agent-turn events into desktop notifications through a shared
 * DesktopNotifier. Each notification gets a tag made of the scope and a rising sequence number.
 * show() records each tag with its target, and activate() maps the notifier's activated tag back
 * to openRequested. Render endings are grouped per deliverable folder in a Roll that reuses one
 * tag.
 */
#include "core/app/ProjectNotifier.h"

#include <algorithm>

#include "core/app/DesktopNotificationSetting.h"
#include "core/app/ProjectNotificationTexts.h"
#include "core/platform/DesktopNotifier.h"
#include "core/platform/SettingsStore.h"

using namespace Qt::StringLiterals;

ProjectNotifier::ProjectNotifier(std::shared_ptr<DesktopNotifier> desktop, QString scope,
                                 ActiveCheck isWindowActive, QObject *parent)
    : QObject(parent)
    , m_desktop(std::move(desktop))
    , m_scope(std::move(scope))
    , m_isWindowActive(std::move(isWindowActive))
    , m_clock([] { return std::chrono::steady_clock::now(); })
{
    connect(m_desktop.get(), &DesktopNotifier::activated, this, &ProjectNotifier::activate);
}

ProjectNotifier::~ProjectNotifier() = default;

bool ProjectNotifier::shouldNotify() const
{
    return !m_isWindowActive() && DesktopNotificationSetting::enabled(*SettingsStore::current());
}

QString ProjectNotifier::nextTag()
{
    return m_scope + u'#' + QString::number(++m_sequence);
}

void ProjectNotifier::renderEnded(const QString &deliverable, const QString &shot, bool succeeded)
{
    // Dropping the roll while notifications are suppressed means the next shown ending starts a
    // fresh tag rather than growing an older notification.
    if (!shouldNotify()) {
        m_rolls.remove(deliverable);
        return;
    }
    const auto now = m_clock();
    Roll &roll = m_rolls[deliverable];
    // A new roll starts when there is none (empty tag) or the previous ending was over 30 seconds
    // ago. Endings at 0 s and 20 s share a tag, while one at 55 s gets a new tag and counts from
    // zero.
    if (roll.tag.isEmpty() || now - roll.last > RollWindow)
        roll = Roll{nextTag(), {}, 0, 0, now};
    roll.last = now;
    // A shot that ends twice is listed once but counted twice in the totals.
    if (!roll.shots.contains(shot))
        roll.shots << shot;
    ++(succeeded ? roll.succeeded : roll.failed);
    show(roll.tag, ProjectNotificationTexts::rollSummary(roll.succeeded, roll.failed),
         ProjectNotificationTexts::rollBody(m_project, deliverable.section(u'/', -1), roll.shots),
         {NotificationTarget::Kind::Cut, deliverable, {}});
}

void ProjectNotifier::saveFailed(const QStringList &unsaved, const QString &message)
{
    if (!shouldNotify())
        return;
    QStringList paths = unsaved;
    // Sorting makes the named and opened file independent of the caller's order. An empty list
    // yields "" as first and "0 files".
    std::sort(paths.begin(), paths.end());
    const QString first = paths.value(0);
    const QString file =
        paths.size() == 1 ? first.section(u'/', -1) : QString::number(paths.size()) + u" files"_s;
    show(nextTag(), ProjectNotificationTexts::saveSummary(),
         ProjectNotificationTexts::saveBody(m_project, file, message),
         {NotificationTarget::Kind::File, first, {}});
}

void ProjectNotifier::turnEnded(const QUuid &conversationId, const QString &conversationTitle)
{
    if (!shouldNotify())
        return;
    show(nextTag(), ProjectNotificationTexts::turnSummary(),
         ProjectNotificationTexts::turnBody(m_project, conversationTitle),
         {NotificationTarget::Kind::Conversation, {}, conversationId});
}

void ProjectNotifier::windowActivated()
{
    m_rolls.clear();
}

void ProjectNotifier::show(const QString &tag, const QString &summary, const QString &body,
                           const NotificationTarget &target)
{
    // Re-showing a tag moves its entry to the end, so a growing roll stays among the newest and is
    // not dropped by the 64-entry limit.
    const auto known = std::find_if(m_targets.begin(), m_targets.end(),
                                    [&tag](const auto &entry) { return entry.first == tag; });
    if (known != m_targets.end())
        m_targets.erase(known);
    m_targets.append({tag, target});
    if (m_targets.size() > MaxRemembered)
        m_targets.removeFirst();
    m_desktop->notify({tag, summary, body});
}

void ProjectNotifier::activate(const QString &tag)
{
    for (const auto &[shown, target] : std::as_const(m_targets)) {
        if (shown == tag) {
            emit openRequested(target);
            return;
        }
    }
}
