/*
 * Builds the read-only banner with EditorPaneRules' text for the file's size and a fixed object
 * name.
 */
#include "ui/editor/TooLargeBanner.h"

#include "core/editor/EditorPaneRules.h"

using namespace Qt::StringLiterals;

TooLargeBanner::TooLargeBanner(qint64 fileSize, QWidget *parent)
    : ReadOnlyBanner(EditorPaneRules::tooLargeBanner(fileSize), parent)
{
    setObjectName(u"too-large-banner"_s);
}
