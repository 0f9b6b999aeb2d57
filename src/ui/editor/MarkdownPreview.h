#pragma once

#include <optional>

#include <QString>
#include <QTextEdit>

#include "ui/agent/TranscriptColourRuns.h"

// A Markdown file rendered as a read-only, selectable document. Setting the same text again
// does nothing; a new text renders anew and keeps the reader's scroll position.
class MarkdownPreview final : public QTextEdit {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MarkdownPreview)

public:
    explicit MarkdownPreview(QWidget *parent = nullptr);

    void setText(const QString &text);
    // The text last rendered.
    const std::optional<QString> &rendered() const { return m_rendered; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyColours();

    std::optional<QString> m_rendered;
    TranscriptColourRuns m_colours;
};
