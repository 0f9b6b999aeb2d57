#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QUrl>

class QPoint;
class QTextCharFormat;
class QTextEdit;

// How a view of rendered markdown follows its links, by LinkTarget: web and mail links go to
// the link opener (the desktop's browser unless replaced), project files to the file opener,
// and the rest stay shut with a short note at the link. The pointer over a link shows where it
// leads. Both texts come from the link's untrusted address, so they are escaped inside markup
// composed here: a tooltip would read a bare "<img" as an image to load.
class MarkdownLinks final {
public:
    using LinkOpener = std::function<void(const QUrl &)>;
    using FileOpener = std::function<void(const QString &)>;

    // `view` outlives this object (it is the view's member).
    explicit MarkdownLinks(QTextEdit &view);

    void setLinkOpener(LinkOpener opener);
    // Opens a project path in the editor; links to files do nothing without it.
    void setFileOpener(FileOpener opener);
    // The clone's folder, which absolute paths in links must lie in.
    void setCloneRoot(const std::optional<QString> &root);
    // The project folder relative links start from ("" for the project's root).
    void setFolder(const QString &folder);

    // The format of the link `view` has just activated as `url` (QTextBrowser selects a link
    // before it tells of it), with the address as written; nothing when the selection is not
    // that link.
    static std::optional<QTextCharFormat> activatedLink(const QTextEdit &view, const QUrl &url);
    // Follows the link the view has just activated, with its text cursor on the link.
    void follow(const QString &href);
    // Shows where the link under the pointer leads as the view's tooltip, or none off links.
    // Links whose format has `skippedProperty` set get none either.
    void hoverAt(const QPoint &viewportPoint, std::optional<int> skippedProperty = std::nullopt);

private:
    void showNote(const QString &note);
    void setHovered(const QString &href);

    QTextEdit &m_view;
    LinkOpener m_openLink;
    FileOpener m_openFile;
    std::optional<QString> m_cloneRoot;
    QString m_folder;
    QString m_hovered;
};
