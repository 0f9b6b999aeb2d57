/*
 * Runs a seeded random sequence of operations against an open ProjectSession and announces each
 * one on stdout. pickKind chooses the operation from the Mix percentages, pickPath chooses its
 * file, and m_nextSeq numbers it. Every operation except typing first appends "edit <seq>" through
 * edit and editedText, then reaches its own durability step (a commit, an autosave, a chats write
 * or a finished agent turn) before its closing line. Typing instead makes one random keystroke in
 * a typed file and then pauses. All choices come from m_random.
 */
#include "CrashLoop.h"

#include <memory>

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QUrl>

#include <qcoro/qcorotimer.h>

#include "CrashLine.h"
#include "ScriptedReply.h"
#include "core/agent/AgentConversation.h"
#include "core/agent/AgentMessage.h"
#include "core/base/UserFacingError.h"
#include "core/session/AgentTurn.h"
#include "core/session/ChatStore.h"
#include "core/session/ProjectSession.h"
#include "core/session/SessionSaver.h"

using namespace std::chrono_literals;

namespace {

// A handful of files that keep growing, and now and then a new one.
constexpr int KeptFiles = 4;
// About one path in ten is a fresh "bible/crash-new-<seq>.md"; the rest cycle through the kept
// files.
constexpr int NewFilePercent = 10;
// Typing: a few files, words of a few letters, a pause between keystrokes as a person makes.
constexpr int TypedFiles = 3;
// Deletion is only considered when the file has text, so an empty file always gets an insertion.
constexpr int DeletePercent = 35;
constexpr int MaxInserted = 8;
constexpr int MaxRemoved = 5;
// bounded(MaxPauseMs - MinPauseMs) yields 0 to 34, so each pause lasts between 5 and 39 ms.
constexpr int MinPauseMs = 5;
constexpr int MaxPauseMs = 40;
const QString TypedPrefix = u"bible/typed-"_qs;
// Thirty characters in all: three spaces and a newline break the letters into short words and
// lines.
const QString TypedAlphabet = u"abcdefghijklmnopqrstuvwxyz   \n"_qs;

QString encoded(const QString &text)
{
    // The leading '=' keeps the field non-empty, so a deletion with nothing inserted still ends
    // its line with "=".
    return u'=' + QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Gives "-" when the store has no chat file or the file cannot be opened.
QString sha256Of(const std::optional<QString> &file)
{
    if (!file)
        return u"-"_qs;
    QFile chats(*file);
    if (!chats.open(QIODevice::ReadOnly))
        return u"-"_qs;
    return QString::fromLatin1(
        QCryptographicHash::hash(chats.readAll(), QCryptographicHash::Sha256).toHex());
}

QString seqText(qint64 seq)
{
    return QString::number(seq);
}

} // namespace

CrashLoop::CrashLoop(ProjectSession &session, quint64 seed, qint64 firstSeq, Mix mix)
    : m_session(session)
    , m_random(seed)
    , m_mix(mix)
    , m_nextSeq(firstSeq)
{
}

QString CrashLoop::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Save:
        return u"save"_qs;
    case Kind::Autosave:
        return u"autosave"_qs;
    case Kind::Chats:
        return u"chats"_qs;
    case Kind::Agent:
        return u"agent"_qs;
    case Kind::Type:
        return u"type"_qs;
    }
    return {};
}

void CrashLoop::announceTypedFiles(const ProjectSession &session)
{
    for (auto it = session.files().index().cbegin(); it != session.files().index().cend(); ++it) {
        if (!it.key().startsWith(TypedPrefix))
            continue;
        announce(u"text "_qs + it.key() + u' ' + encoded(it->contents));
        // A dirty line always follows the text line of its own file.
        if (session.files().dirtyPaths().contains(it.key()))
            announce(u"dirty "_qs + it.key());
    }
}

QCoro::Task<bool> CrashLoop::run(int count)
{
    for (int i = 0; i < count; ++i) {
        const Kind kind = pickKind();
        const QString path = pickPath();
        // pickPath reads m_nextSeq before the increment, so a new file's name carries the seq of
        // its first edit: with m_nextSeq at 7, crash-new-7.md is edited as seq 7. A Type operation
        // also uses up a seq even though it never announces one.
        if (!co_await runOne(kind, m_nextSeq++, path))
            co_return false;
    }
    co_return true;
}

QCoro::Task<bool> CrashLoop::saveOnce()
{
    const QString path = pickPath();
    return runOne(Kind::Save, m_nextSeq++, path);
}

QCoro::Task<bool> CrashLoop::runOne(Kind kind, qint64 seq, QString path)
{
    // Typing announces through its own "typed" line, so it gets no begin line and its seq goes
    // unused.
    if (kind == Kind::Type) {
        co_await type();
        co_return true;
    }
    announce(u"begin "_qs + kindName(kind) + u' ' + seqText(seq) + u' ' + path);
    switch (kind) {
    case Kind::Save:
        // Only a save can end the run early; the other kinds always return true.
        co_return co_await save(seq, path);
    case Kind::Autosave:
        autosave(seq, path);
        break;
    case Kind::Chats:
        chats(seq, path);
        break;
    case Kind::Agent:
        co_await agentTurn(seq, path);
        break;
    case Kind::Type:
        break;
    }
    co_return true;
}

QCoro::Task<bool> CrashLoop::save(qint64 seq, QString path)
{
    edit(seq, path);
    QString commit;
    try {
        commit = co_await m_session.saver().saveNowReturningCommit(std::nullopt);
    } catch (const UserFacingError &error) {
        announce(u"fault save "_qs + seqText(seq) + u' ' + error.message());
        co_return false;
    }
    announce(u"saved "_qs + seqText(seq) + u' ' + path + u' ' + commit);
    co_return true;
}

void CrashLoop::autosave(qint64 seq, const QString &path)
{
    edit(seq, path);
    m_session.autosaveToDisk();
    announce(u"autosaved "_qs + seqText(seq) + u' ' + path);
}

// The edit stays in memory only: a chats write promises nothing about the files.
void CrashLoop::chats(qint64 seq, const QString &path)
{
    edit(seq, path);
    // The chats line hashes the file that was just persisted, so the driver can check that it
    // holds this message.
    m_session.agentPane().activeConversation()->appendMessage(
        AgentMessage::user(u"chat "_qs + seqText(seq)));
    m_session.persistChatNow();
    announce(u"chats "_qs + seqText(seq) + u' ' + sha256Of(m_session.chatStore().chatFileURL()));
}

QCoro::Task<void> CrashLoop::agentTurn(qint64 seq, QString path)
{
    AgentTurn &turn = m_session.agentTurn();
    // The replacement text is computed now and captured by value, so the scripted reply carries
    // "edit <seq>" for this turn.
    turn.setStreamSource([path, contents = editedText(seq, path)](AgentChatBody, AgentChatHandle) {
        return scriptedReply(path, contents);
    });
    turn.setTitleSource([](QList<AgentChatBody::Message>) -> QCoro::Task<std::optional<QString>> {
        co_return std::nullopt;
    });
    // The flag is shared between the slot and this coroutine frame. It is polled every 1 ms until
    // turnEnded fires, and then the connection is dropped.
    auto ended = std::make_shared<bool>(false);
    const auto connection =
        QObject::connect(&turn, &AgentTurn::turnEnded, [ended] { *ended = true; });
    m_session.agentPane().activeConversation()->setComposer(u"agent "_qs + seqText(seq));
    m_session.sendComposer();
    while (!*ended)
        co_await QCoro::sleepFor(1ms);
    QObject::disconnect(connection);
    announce(u"agent "_qs + seqText(seq) + u' ' + path);
}

QCoro::Task<void> CrashLoop::type()
{
    const QString path = TypedPrefix + QString::number(m_random.bounded(TypedFiles)) + u".md"_qs;
    QString text = m_session.files().index().value(path).contents;
    qsizetype position = 0;
    qsizetype removed = 0;
    QString inserted;
    if (!text.isEmpty() && int(m_random.bounded(100)) < DeletePercent) {
        // Worked example: with 10 characters and position 8, a draw of 4 asks to remove 5, which
        // is clamped to the 2 characters left.
        position = qsizetype(m_random.bounded(int(text.size())));
        removed = qMin(qsizetype(1 + m_random.bounded(MaxRemoved)), text.size() - position);
    } else {
        // Insertion may land at text.size(), which appends at the end.
        position = qsizetype(m_random.bounded(int(text.size()) + 1));
        inserted = randomText(1 + int(m_random.bounded(MaxInserted)));
    }
    announce(u"typed "_qs + QString::number(QDateTime::currentMSecsSinceEpoch()) + u' ' + path +
             u' ' + QString::number(position) + u' ' + QString::number(removed) + u' ' +
             encoded(inserted));
    // A typed file is created only after its keystroke is announced, so a kill here can leave an
    // announced keystroke that was never made.
    if (!m_session.files().index().contains(path)) {
        const ProjectFile file(path, std::nullopt, QString());
        m_session.files().insertFile(file);
        m_session.insertIntoSidebar(file);
    }
    text.replace(position, removed, inserted);
    m_session.updateContents(path, text);
    co_await QCoro::sleepFor(
        std::chrono::milliseconds(MinPauseMs + m_random.bounded(MaxPauseMs - MinPauseMs)));
}

QString CrashLoop::randomText(int length)
{
    QString text;
    for (int i = 0; i < length; ++i)
        text.append(TypedAlphabet.at(m_random.bounded(int(TypedAlphabet.size()))));
    return text;
}

QString CrashLoop::editedText(qint64 seq, const QString &path)
{
    const QString current = m_session.files().index().value(path).contents;
    return current + u"edit "_qs + seqText(seq) + u'\n';
}

void CrashLoop::edit(qint64 seq, const QString &path)
{
    const QString text = editedText(seq, path);
    if (!m_session.files().index().contains(path)) {
        const ProjectFile file(path, std::nullopt, QString());
        m_session.files().insertFile(file);
        m_session.insertIntoSidebar(file);
    }
    m_session.updateContents(path, text);
}

CrashLoop::Kind CrashLoop::pickKind()
{
    const int roll = int(m_random.bounded(100));
    // The thresholds are cumulative. With the defaults 30,25,25,0, rolls 0–29 save, 30–54
    // autosave, 55–79 write chats and 80–99 run an agent turn, while typing never occurs.
    if (roll < m_mix.save)
        return Kind::Save;
    if (roll < m_mix.save + m_mix.autosave)
        return Kind::Autosave;
    if (roll < m_mix.save + m_mix.autosave + m_mix.chats)
        return Kind::Chats;
    if (roll < m_mix.save + m_mix.autosave + m_mix.chats + m_mix.typing)
        return Kind::Type;
    return Kind::Agent;
}

QString CrashLoop::pickPath()
{
    if (int(m_random.bounded(100)) < NewFilePercent)
        return u"bible/crash-new-"_qs + seqText(m_nextSeq) + u".md"_qs;
    // Kept files are crash-0.md through crash-3.md.
    return u"bible/crash-"_qs + QString::number(m_random.bounded(KeptFiles)) + u".md"_qs;
}
