#pragma once

#include <optional>

#include <QString>
#include <QTextBrowser>

#include "ui/widgets/MarkdownLinks.h"
#include "ui/widgets/TranscriptColourRuns.h"

class SourceFindBar;

// A Markdown file rendered as a read-only, selectable document. Setting the same text again
// does nothing; a new text renders anew and keeps the reader's scroll position. Its links are
// followed as MarkdownLinks says, relative ones from the file's folder.
//
// The Edit menu's find commands and the find keys search the rendered text as the source
// editor searches its own, in a find bar over the top of the text (never with its replace row:
// nothing here is edited).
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
    SourceFindBar *findBar() const { return m_findBar; }

    // Nothing: QTextBrowser would read an image's name as a file to load, and no image here
    // comes from disk (thumbnails are the document's own resources).
    QVariant loadResource(int type, const QUrl &name) override;

public slots:
    // The Edit menu's find commands (FindCommands::Action), sent to the focused text view.
    void performTextFinderAction(int action);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void applyColours();
    void openFindBar();
    void placeFindBar();
    void closeFindBar();
    void findMatch(bool backwards, bool fromSelectionStart = false);
    void updateCount();

    SourceFindBar *m_findBar;
    std::optional<QString> m_rendered;
    TranscriptColourRuns m_colours;
    MarkdownLinks m_links;
};
