#pragma once

#include <QString>

class QMimeData;

// What a tab's drag carries: its key under a MIME type private to its strip, and no text. So text
// dragged out of an editor or the composer is never taken for a tab (a move accepted over a tab
// would cut the text from its file), a tab dropped on a text field inserts nothing, and a tab of
// one strip is no tab to another.
namespace TabDragMime {

inline const QString editorTab = QStringLiteral("application/x-slatebox-editor-tab");
inline const QString conversationTab = QStringLiteral("application/x-slatebox-conversation-tab");

// A new drag's data: `key` under `type` and nothing else. The caller owns it.
QMimeData *make(const QString &type, const QString &key);
// Whether `data` is a drag of a tab of `type`'s strip.
bool carries(const QMimeData *data, const QString &type);

} // namespace TabDragMime
