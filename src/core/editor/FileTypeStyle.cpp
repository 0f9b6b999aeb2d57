/*
 * Picks a file's glyph and tint from the extension of its last path component, compared as
 * written. The cases are checked in a fixed order, and anything unmatched falls back to a plain
 * document in the secondary tint.
 */
#include "core/editor/FileTypeStyle.h"

using namespace Qt::StringLiterals;

namespace {

// The extension of the last path component, without its dot; empty when it has none.
QStringView extension(QStringView path)
{
    const QStringView name = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // A trailing dot gives an empty extension, the same as none, so "cut." counts as a folder when
    // flagged.
    return dot < 0 ? QStringView() : name.mid(dot + 1);
}

bool isOneOf(QStringView value, std::initializer_list<QStringView> candidates)
{
    for (const QStringView candidate : candidates) {
        if (value == candidate)
            return true;
    }
    return false;
}

} // namespace

FileTypeStyle FileTypeStyle::forPath(QStringView path, bool isDeliverableFolder)
{
    const QStringView ext = extension(path);
    // Only paths without an extension can be a cut, so a deliverable folder whose name has a dot
    // takes that extension's style.
    if (ext.isEmpty() && isDeliverableFolder)
        return {u"film"_s, FileTypeColour::Purple};
    if (ext == u"fountain")
        return {u"text.justify.left"_s, FileTypeColour::Indigo};
    if (isOneOf(ext, {u"yaml", u"yml"}))
        return {u"list.bullet.indent"_s, FileTypeColour::Orange};
    if (ext == u"md")
        return {u"doc.richtext"_s, FileTypeColour::Blue};
    if (ext == u"lock")
        return {u"lock.doc"_s, FileTypeColour::Gray};
    if (isOneOf(ext, {u"png", u"jpg", u"jpeg", u"webp", u"gif", u"heic", u"heif", u"tiff", u"bmp"}))
        return {u"photo"_s, FileTypeColour::Teal};
    // Audio keeps the plain document glyph and differs only by its tint.
    if (isOneOf(ext, {u"mp3", u"wav", u"m4a", u"aac"}))
        return {u"doc"_s, FileTypeColour::Purple};
    return {u"doc"_s, FileTypeColour::Secondary};
}
