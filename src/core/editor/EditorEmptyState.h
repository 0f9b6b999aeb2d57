#pragma once

#include <QString>

// The symbol, title and line of text of a panel the editor pane shows in place of a file.
struct EditorEmptyState {
    QString symbol;
    QString title;
    QString description;

    bool operator==(const EditorEmptyState &) const = default;

    static EditorEmptyState noFileOpen();
    static EditorEmptyState imageUnavailable();
    static EditorEmptyState audioUnavailable();
};
