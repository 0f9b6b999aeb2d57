#pragma once

#include <optional>

#include <QString>
#include <QTextBrowser>

#include "ui/widgets/MarkdownLinks.h"
#include "ui/widgets/TranscriptColourRuns.h"

// A Markdown file rendered as a read-only, selectable document. Setting the same text again
// does nothing; a new text renders anew and keeps the reader's scroll position. Its links are
// followed as MarkdownLinks says, relative ones from the file's folder.
class MarkdownPreview final : public QTextBrowser {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MarkdownPreview)

public:
    explicit MarkdownPreview(QWidget *parent = nullptr);

    void setText(const QString &text);
    void setLinkOpener(MarkdownLinks::LinkOpener opener);
    void setFileOpener(MarkdownLinks::FileOpener opener);
    void setCloneRoot(const std::optional<QString> &root);
    // The project folder of the file shown ("" for the project's root).
    void setFolder(const QString &folder);
    // The text last rendered.
    const std::optional<QString> &rendered() const { return m_rendered; }

    // Nothing: QTextBrowser would read an image's name as a file to load, and no image here
    // comes from disk (thumbnails are the document's own resources).
    QVariant loadResource(int type, const QUrl &name) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void applyColours();

    std::optional<QString> m_rendered;
    TranscriptColourRuns m_colours;
    MarkdownLinks m_links;
};
