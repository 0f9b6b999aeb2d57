#pragma once

#include <optional>

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include "core/editor/EditorContentKind.h"
#include "core/editor/TabCloseArea.h"

// The editor pane's decisions, from plain facts the pane reads off the session.
namespace EditorPaneRules {

// The pointer over a tab wins; otherwise unsaved changes show, clickable only when selected.
TabCloseArea closeArea(bool hovering, bool selected, bool dirty);
bool closesOnClick(TabCloseArea area);
// "Close Others" needs another tab to close.
bool closeOthersEnabled(qsizetype openTabCount);

// What fits the active tab. `fileIsBinary` is absent when the session has no file at `path`.
EditorContentKind contentKind(const std::optional<QString> &activeTab, bool isCutTab,
                              std::optional<bool> fileIsBinary, bool previewed);
// mp3, wav, m4a and aac, in any case.
bool isAudioPath(QStringView path);
// Markdown files (".md", ".markdown", in any case) offer the Preview/Markdown switcher.
bool offersViewModeSwitcher(QStringView path);
// Where an image or audio file is read from: the clone folder joined with the path, when the
// session has a binary file there and a clone.
std::optional<QString> mediaFilePath(const QString &path, std::optional<bool> fileIsBinary,
                                     const std::optional<QString> &cloneFolder);

// The banner in place of a text file too large to load: "This file is too large to edit here
// (17 MB)."
QString tooLargeBanner(qint64 fileSize);

// File-type glyphs fade while their window is not the active one.
qreal dimmedOpacity(bool windowActive);

} // namespace EditorPaneRules
