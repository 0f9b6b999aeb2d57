#pragma once

#include <optional>

#include <QString>
#include <QUrl>

// What following a link in rendered markdown may do, decided from its address alone. The
// address comes from text nobody here wrote (a reply, reasoning, an error, a project file), so
// only web and mail links reach the browser, only paths that stay inside the project reach the
// editor, and every other scheme is refused: the desktop would hand it to whatever program
// claims it. The transcript's own links are told apart by how they were made, not here: a
// markdown link to one of their schemes is refused like any other.
struct LinkTarget {
    enum class Kind { Browser, ProjectFile, Refused };

    Kind kind = Kind::Refused;
    QUrl url;     // Browser: what the browser gets
    QString path; // ProjectFile: the project path ("bible/world.md")
    QString note; // Refused: why, in one short sentence

    // `href` as written in the markdown. `cloneRoot` is the clone's folder, for absolute paths
    // (without it they are refused); relative paths start at the project folder `folder`
    // ("" for the project's root).
    static LinkTarget of(const QString &href, const std::optional<QString> &cloneRoot,
                         const QString &folder = {});

    // Plain text for the pointer over the link: the address, the project path or the note,
    // cut to a readable length.
    QString hoverText() const;

    bool operator==(const LinkTarget &) const = default;
};
