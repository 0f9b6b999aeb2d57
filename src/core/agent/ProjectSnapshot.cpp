/*
 * Decides which project files a turn carries and in what order. isSendable is the filter shared
 * with the context estimate. projectSnapshot and projectLayout both sort by code point.
 * layoutSnapshot stores the first layout in the conversation, and later turns reuse it.
 */
#include "core/agent/ProjectSnapshot.h"

#include <algorithm>

#include "core/agent/AgentConversation.h"
#include "core/base/CodePointOrder.h"
#include "core/base/Graphemes.h"

namespace {

QStringView extension(QStringView path)
{
    // With no slash, lastIndexOf gives -1, and the whole path is the name; a dot in a folder name
    // is never taken as an extension.
    const QStringView name = path.sliced(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // "song.MP3" gives "MP3", which the caller lowers; "archive." and "README" give an empty
    // extension and so the image placeholder.
    return dot < 0 ? QStringView() : name.sliced(dot + 1);
}

bool codePointLess(const QString &a, const QString &b)
{
    return CodePointOrder::less(a, b);
}

} // namespace

bool ProjectSnapshot::isSendable(const ProjectFile &file)
{
    // A file too large to load has no text in memory to send.
    if (file.isGroup() || file.isTooLarge())
        return false;
    // A cluster holds at least one UTF-16 unit, so a shorter text needs no counting.
    if (file.contents.size() < maxFileCharacters)
        return true;
    // The limit is exclusive: exactly maxFileCharacters clusters is not sendable.
    return Graphemes::count(file.contents) < maxFileCharacters;
}

QString ProjectSnapshot::binaryPlaceholder(QStringView path)
{
    static const QStringList audio{u"mp3"_qs, u"wav"_qs, u"m4a"_qs, u"aac"_qs};
    const QString lowered = extension(path).toString().toLower();
    return audio.contains(lowered) ? u"(binary audio)"_qs : u"(binary image)"_qs;
}

QList<AgentChatBody::File> ProjectSnapshot::projectSnapshot(const FileIndex &files)
{
    QList<const ProjectFile *> sendable;
    for (const ProjectFile &file : files) {
        if (isSendable(file))
            sendable.append(&file);
    }
    // Pointers are sorted so that file texts are not copied; they point into `files` and are used
    // only within this call.
    std::sort(sendable.begin(), sendable.end(), [](const ProjectFile *a, const ProjectFile *b) {
        return codePointLess(a->path, b->path);
    });
    QList<AgentChatBody::File> snapshot;
    snapshot.reserve(sendable.size());
    for (const ProjectFile *file : sendable) {
        snapshot.append(AgentChatBody::File{
            file->path, file->isBinary ? binaryPlaceholder(file->path) : file->contents});
    }
    return snapshot;
}

QStringList ProjectSnapshot::projectLayout(const FileIndex &files)
{
    // Keys are taken unfiltered, so groups and unsendable files are listed too.
    QStringList paths = files.keys();
    std::sort(paths.begin(), paths.end(), codePointLess);
    return paths;
}

QStringList ProjectSnapshot::layoutSnapshot(AgentConversation &conversation, const FileIndex &files)
{
    // Once stored, the layout ignores `files`, so paths added later never appear in this
    // conversation's layout.
    if (const auto &frozen = conversation.conversationLayout())
        return *frozen;
    QStringList layout = projectLayout(files);
    conversation.setConversationLayout(layout);
    return layout;
}
