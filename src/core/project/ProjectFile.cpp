/*
 * Builds tree nodes with a name defaulting to the last path part. Equality and qHash both recurse
 * through children, so two trees compare and hash by their whole contents.
 */
#include "core/project/ProjectFile.h"

#include <QHash>

ProjectFile::ProjectFile(QString path, std::optional<QString> name, QString contents,
                         QList<ProjectFile> children, std::optional<QString> labelPrefix,
                         bool isBinary)
    : path(std::move(path))
    , contents(std::move(contents))
    , children(std::move(children))
    , labelPrefix(std::move(labelPrefix))
    , isBinary(isBinary)
{
    // "bible/a.md" gives "a.md"; a path with no '/' gives itself.
    this->name = name ? *name : this->path.section(QLatin1Char('/'), -1);
}

bool ProjectFile::operator==(const ProjectFile &other) const
{
    return path == other.path && name == other.name && contents == other.contents &&
           labelPrefix == other.labelPrefix && isBinary == other.isBinary &&
           tooLargeSize == other.tooLargeSize && children == other.children;
}

size_t qHash(const ProjectFile &file, size_t seed)
{
    // has_value is hashed apart from the value, so an empty prefix and no prefix differ. A
    // tooLargeSize of none hashes as -1.
    seed = qHashMulti(seed, file.path, file.name, file.contents, file.isBinary,
                      file.labelPrefix.value_or(QString()), file.labelPrefix.has_value(),
                      file.tooLargeSize.value_or(-1));
    for (const ProjectFile &child : file.children)
        seed = qHash(child, seed);
    return seed;
}
