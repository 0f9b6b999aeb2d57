#pragma once

#include <QWidget>

class ProjectSession;

// The middle column of a project window: the session's open tabs and the content of the active
// one (a source editor, a preview, a viewer, the cut, or an empty state).
class EditorPaneView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EditorPaneView)

public:
    explicit EditorPaneView(ProjectSession &session, QWidget *parent = nullptr);

private:
    ProjectSession &m_session;
};
