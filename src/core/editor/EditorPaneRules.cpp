/*
 * Pure decisions for the editor pane: tab close glyphs, the view that fits the active tab, media
 * file paths, banner text and glyph opacity. Each function reads only its arguments, and the two
 * extension tests share one lowercasing helper.
 */
#include "core/editor/EditorPaneRules.h"

#include "core/base/MegabyteText.h"

namespace {

QString lowerExtension(QStringView path)
{
    // Only the last path component is searched, so a dot in a folder name gives no extension; with
    // no slash, -1 + 1 keeps the whole path.
    const QStringView name = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // Lowercased, so "Song.MP3" is audio; a name ending in a dot gives an empty extension.
    return dot < 0 ? QString() : name.mid(dot + 1).toString().toLower();
}

} // namespace

namespace EditorPaneRules {

TabCloseArea closeArea(bool hovering, bool selected, bool dirty)
{
    if (hovering)
        return TabCloseArea::Cross;
    if (!dirty)
        return TabCloseArea::Empty;
    return selected ? TabCloseArea::FilledCircle : TabCloseArea::Dot;
}

bool closesOnClick(TabCloseArea area)
{
    return area == TabCloseArea::Cross || area == TabCloseArea::FilledCircle;
}

bool closeOthersEnabled(qsizetype openTabCount)
{
    return openTabCount >= 2;
}

EditorContentKind contentKind(const std::optional<QString> &activeTab, bool isCutTab,
                              std::optional<bool> fileIsBinary, bool previewed)
{
    if (!activeTab)
        return EditorContentKind::Empty;
    if (isCutTab)
        return EditorContentKind::Cut;
    // A tab whose file the session lacks shows empty; this comes after the cut check, so a cut tab
    // needs no file.
    if (!fileIsBinary)
        return EditorContentKind::Empty;
    if (*fileIsBinary)
        return isAudioPath(*activeTab) ? EditorContentKind::Audio : EditorContentKind::Image;
    return previewed ? EditorContentKind::Preview : EditorContentKind::Source;
}

bool isAudioPath(QStringView path)
{
    const QString extension = lowerExtension(path);
    return extension == u"mp3" || extension == u"wav" || extension == u"m4a" || extension == u"aac";
}

bool offersViewModeSwitcher(QStringView path)
{
    const QString extension = lowerExtension(path);
    return extension == u"md" || extension == u"markdown";
}

std::optional<QString> mediaFilePath(const QString &path, std::optional<bool> fileIsBinary,
                                     const std::optional<QString> &cloneFolder)
{
    if (!fileIsBinary || !*fileIsBinary || !cloneFolder)
        return std::nullopt;
    // Joined with a plain '/', so `path` is taken as relative to the clone folder.
    return *cloneFolder + u'/' + path;
}

QString tooLargeBanner(qint64 fileSize)
{
    return u"This file is too large to edit here ("_qs + MegabyteText::of(fileSize) + u")."_qs;
}

qreal dimmedOpacity(bool windowActive)
{
    return windowActive ? 1.0 : 0.45;
}

} // namespace EditorPaneRules
