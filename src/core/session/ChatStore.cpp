#include "core/session/ChatStore.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariantMap>

#include "core/agent/AgentConversation.h"
#include "core/agent/AgentMode.h"
#include "core/agent/SavedChats.h"
#include "core/base/AtomicFile.h"
#include "core/base/PrivateFolder.h"
#include "core/platform/AppFolders.h"
#include "core/platform/SettingsStore.h"
#include "core/project/ProjectRef.h"
#include "core/service/AgentModel.h"
#include "core/session/AgentPaneState.h"
#include "core/session/ProjectSession.h"
#include "core/session/TurnCheckpoints.h"

namespace {

const QString modeKey = QStringLiteral("mode");
const QString autoKey = QStringLiteral("auto");
const QString modelKey = QStringLiteral("model");

// The base folder the chats live under, read once like the chats folder itself.
const QString &dataHome()
{
    static const QString folder = AppFolders::current()->dataHome();
    return folder;
}

bool hasMessage(const QList<AgentMessage> &messages, const QUuid &id)
{
    return std::any_of(messages.cbegin(), messages.cend(),
                       [&id](const AgentMessage &m) { return m.id == id; });
}

// The checkpoints of the conversation's replies; absent when it has none, so a chats file of a
// project whose turns changed no file reads as before.
std::optional<QList<TurnCheckpoint>> checkpointsOf(const AgentConversation &conversation,
                                                   const QList<TurnCheckpoint> &checkpoints)
{
    QList<TurnCheckpoint> own;
    for (const TurnCheckpoint &checkpoint : checkpoints) {
        if (hasMessage(conversation.messages(), checkpoint.reply))
            own.append(checkpoint);
    }
    return own.isEmpty() ? std::nullopt : std::make_optional(own);
}

} // namespace

ChatStore::ChatStore(ProjectSession &session, AgentPaneState &pane)
    : QObject(&session)
    , m_session(session)
    , m_pane(pane)
{
    m_pendingWrite.setSingleShot(true);
    connect(&m_pendingWrite, &QTimer::timeout, this, &ChatStore::pendingWriteDue);
}

QString ChatStore::chatsRoot()
{
    static const QString root = dataHome() + u"/Slatebox/Chats";
    return root;
}

QString ChatStore::chatFile(const QString &org, const QString &slug)
{
    // The slugs name a folder and a file of their own: nothing that could climb out of the
    // chats folder or into another project's file.
    if (!ProjectRef{org, slug}.isValid())
        return {};
    return chatsRoot() + u'/' + org + u'/' + slug + u".json";
}

std::optional<QString> ChatStore::chatFileURL() const
{
    if (!m_session.localURL())
        return std::nullopt;
    const QString file = chatFile(m_session.org(), m_session.slug());
    if (file.isEmpty())
        return std::nullopt;
    return file;
}

void ChatStore::persistChatNow()
{
    const auto file = chatFileURL();
    if (!file)
        return;
    cancelPendingWrite();
    m_lastWrite = now();

    SavedChats saved;
    saved.activeId = m_pane.activeConversationId();
    const QList<TurnCheckpoint> checkpoints = m_session.turnCheckpoints().checkpoints();
    for (const AgentConversation *conversation : m_pane.conversations()) {
        if (conversation->hasUserMessages()) {
            SavedChat chat = SavedChat::of(*conversation);
            chat.checkpoints = checkpointsOf(*conversation, checkpoints);
            saved.chats.append(std::move(chat));
        }
    }
    if (saved.chats.isEmpty())
        return;
    const QByteArray bytes = saved.encode();

    // Sending writes the same chats twice in a row (once for the new message, once before the
    // turn starts), and a file of inline images is costly to rewrite: unchanged bytes that are
    // still on disk are not written again.
    if (bytes == m_lastWritten && QFile::exists(*file))
        return;
    // Conversations are the user's own: nobody else on the computer may read them.
    PrivateFolder::make(QFileInfo(*file).absolutePath(), dataHome());
    keepUnreadableFile(*file);
    if (AtomicFile::writePrivate(*file, bytes)) {
        ++m_writeCount;
        m_lastWritten = bytes;
    }
}

void ChatStore::scheduleChatPersist()
{
    // A streamed reply comes here for every piece. While a write is pending the file was known
    // when it was scheduled, and every write looks for it again: its path is not built each time.
    if (!m_pendingWrite.isActive() && !chatFileURL())
        return;
    if (m_lastWrite.msecsTo(now()) > LeadingWriteAfter.count()) {
        persistChatNow();
        return;
    }
    // Each call moves the pending write to 0.8 s after it. A streamed reply calls this for every
    // piece, so the timer is not restarted each time: it checks when it fires whether a later
    // call moved the deadline.
    m_lastRequest.start();
    if (!m_pendingWrite.isActive())
        m_pendingWrite.start(m_debounceDelay);
}

void ChatStore::pendingWriteDue()
{
    const auto remaining = m_debounceDelay - std::chrono::milliseconds(m_lastRequest.elapsed());
    if (remaining > std::chrono::milliseconds(0))
        m_pendingWrite.start(remaining);
    else
        persistChatNow();
}

void ChatStore::persistClosedConversations()
{
    for (const AgentConversation *conversation : m_pane.conversations()) {
        if (conversation->hasUserMessages()) {
            persistChatNow();
            return;
        }
    }
    const auto file = chatFileURL();
    if (!file)
        return;
    cancelPendingWrite();
    m_lastWrite = now();
    keepUnreadableFile(*file);
    QFile::remove(*file);
    m_lastWritten.clear();
}

void ChatStore::restoreChat()
{
    const auto path = chatFileURL();
    if (!path)
        return;
    // One window of a project writes its chats, and it is opening: a temporary file beside the
    // chats file is what a killed run left.
    AtomicFile::removeLeftovers(*path);
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    file.close();
    const std::optional<SavedChats> saved = SavedChats::decode(bytes);
    if (!saved) {
        m_unreadableOnDisk = true;
        return;
    }
    // What is on disk counts as written: closing a project whose chats did not change leaves
    // the file alone.
    m_lastWritten = bytes;

    QList<AgentConversation *> restored;
    QList<TurnCheckpoint> checkpoints;
    for (const SavedChat &chat : saved->chats) {
        QList<AgentMessage> messages = chat.restorableMessages();
        if (messages.isEmpty())
            continue;
        for (const TurnCheckpoint &checkpoint :
             chat.checkpoints.value_or(QList<TurnCheckpoint>())) {
            if (hasMessage(messages, checkpoint.reply))
                checkpoints.append(checkpoint);
        }
        auto *conversation =
            new AgentConversation(chat.id.value_or(QUuid::createUuid()), chat.title,
                                  chat.generatedTitle, std::move(messages));
        conversation->setConversationLayout(chat.layout);
        conversation->setLastUsage(chat.usage);
        attach(*conversation);
        restored.append(conversation);
    }
    if (restored.isEmpty())
        return;

    QUuid active = restored.last()->id();
    for (const AgentConversation *conversation : restored) {
        if (saved->activeId && conversation->id() == *saved->activeId)
            active = conversation->id();
    }
    m_pane.setConversations(restored);
    m_pane.setActiveConversationId(active);
    // Oldest first across conversations, as they were kept, so the cap drops the same ones.
    m_session.turnCheckpoints().restore(checkpoints);
}

QString ChatStore::prefsKey(const QString &org, const QString &slug)
{
    return u"agentPrefs." + org + u'/' + slug;
}

void ChatStore::persistAgentPrefs()
{
    QVariantMap prefs;
    prefs.insert(modeKey, AgentModes::rawValue(m_pane.agentMode()));
    prefs.insert(autoKey, m_pane.agentAuto());
    prefs.insert(modelKey, m_pane.agentModelId());
    SettingsStore::current()->setValue(prefsKey(m_session.org(), m_session.slug()), prefs);
}

void ChatStore::restoreAgentPrefs()
{
    const QVariant stored =
        SettingsStore::current()->value(prefsKey(m_session.org(), m_session.slug()));
    if (stored.typeId() != QMetaType::QVariantMap)
        return;
    const QVariantMap prefs = stored.toMap();
    const QVariant mode = prefs.value(modeKey);
    if (mode.typeId() == QMetaType::QString) {
        if (const auto parsed = AgentModes::fromRaw(mode.toString()))
            m_pane.setAgentMode(*parsed);
    }
    const QVariant automatic = prefs.value(autoKey);
    if (automatic.typeId() == QMetaType::Bool)
        m_pane.setAgentAuto(automatic.toBool());
    const QVariant model = prefs.value(modelKey);
    if (model.typeId() == QMetaType::QString && AgentModel::named(model.toString()))
        m_pane.setAgentModelId(model.toString());
}

void ChatStore::attach(AgentConversation &conversation) const
{
    conversation.setOnMessagesChanged([session = QPointer<ProjectSession>(&m_session)] {
        if (session)
            session->scheduleChatPersist();
    });
}

void ChatStore::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

void ChatStore::setDebounceDelay(std::chrono::milliseconds delay)
{
    m_debounceDelay = delay;
}

QDateTime ChatStore::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

void ChatStore::cancelPendingWrite()
{
    m_pendingWrite.stop();
}

void ChatStore::keepUnreadableFile(const QString &file)
{
    if (!m_unreadableOnDisk)
        return;
    m_unreadableOnDisk = false;
    const QString aside = file + UnreadableSuffix;
    QFile::remove(aside);
    QFile::rename(file, aside);
}
