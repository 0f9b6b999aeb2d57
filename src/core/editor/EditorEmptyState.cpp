/*
 * Builds the fixed panels the editor pane shows in place of a file, each a symbol, a title and a
 * description; the two unreadable cases share one description, and the too-large one puts its byte
 * count into the text through MegabyteText.
 */
#include "core/editor/EditorEmptyState.h"

#include "core/base/MegabyteText.h"

using namespace Qt::StringLiterals;

namespace {

const QString unreadable = u"The file could not be read from the project folder."_s;

} // namespace

EditorEmptyState EditorEmptyState::noFileOpen()
{
    return {u"doc"_s, u"No file open"_s, u"Open a source from the sidebar."_s};
}

EditorEmptyState EditorEmptyState::imageUnavailable()
{
    return {u"photo"_s, u"Image unavailable"_s, unreadable};
}

EditorEmptyState EditorEmptyState::imageTooLarge(qint64 bytes)
{
    return {u"photo"_s, u"Image too large"_s,
            u"This image is too large to show ("_s + MegabyteText::of(bytes) + u")."_s};
}

EditorEmptyState EditorEmptyState::audioUnavailable()
{
    return {u"waveform.slash"_s, u"Audio unavailable"_s, unreadable};
}
