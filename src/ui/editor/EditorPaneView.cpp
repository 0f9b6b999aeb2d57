#include "ui/editor/EditorPaneView.h"

#include "core/session/ProjectSession.h"

// A placeholder until the editor pane is built: an empty column.
EditorPaneView::EditorPaneView(ProjectSession &session, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("editor-pane"));
}
