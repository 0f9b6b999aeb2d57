#pragma once

#include <QString>
#include <QtGlobal>

// The symbol, title and line of text of a panel the editor pane shows in place of a file.
struct EditorEmptyState {
    QString symbol;
    QString title;
    QString description;

    bool operator==(const EditorEmptyState &) const = default;

    static EditorEmptyState noFileOpen();
    static EditorEmptyState imageUnavailable();
    // An image whose pixels would take more memory than the limit for one decoded image, which
    // would take `bytes`: "This image is too large to show (N MB)."
    static EditorEmptyState imageTooLarge(qint64 bytes);
    static EditorEmptyState audioUnavailable();
};
