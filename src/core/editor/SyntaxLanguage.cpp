/*
 * Picks a highlighting language from a path's file name. The lock file named by ProjectLayout is
 * YAML whatever its extension; any other name goes by its last extension, compared without regard
 * to case.
 */
#include "core/editor/SyntaxLanguage.h"
#include "core/base/ProjectLayout.h"

#include <QString>

namespace SyntaxLanguages {

std::optional<SyntaxLanguage> detect(QStringView path)
{
    // With no '/', lastIndexOf gives -1, so the whole path is taken as the file name.
    const QStringView fileName = path.mid(path.lastIndexOf(u'/') + 1);
    if (fileName.compare(ProjectLayout::lockFile, Qt::CaseInsensitive) == 0)
        return SyntaxLanguage::Yaml;
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return std::nullopt;
    const QString extension = fileName.mid(dot + 1).toString().toLower();
    if (extension == u"md" || extension == u"mdc" || extension == u"markdown")
        return SyntaxLanguage::Markdown;
    if (extension == u"yaml" || extension == u"yml")
        return SyntaxLanguage::Yaml;
    return std::nullopt;
}

} // namespace SyntaxLanguages
