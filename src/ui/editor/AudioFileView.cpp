#include "ui/editor/AudioFileView.h"

#include <QVBoxLayout>

#include "core/editor/EditorEmptyState.h"
#include "ui/widgets/EmptyStateView.h"

using namespace Qt::StringLiterals;

AudioFileView::AudioFileView(ProjectSession &, const QString &path, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"audio-viewer"_s);
    setAccessibleName(path.section(u'/', -1));
    const EditorEmptyState state = EditorEmptyState::audioUnavailable();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new EmptyStateView(symbolNamed(state.symbol).value_or(Symbol::Doc),
                                         state.title, state.description, this));
}
