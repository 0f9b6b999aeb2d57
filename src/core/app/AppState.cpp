/*
 * The setter emits showNewProjectChanged only when the value actually changes.
 */
#include "core/app/AppState.h"

AppState::AppState(QObject *parent)
    : QObject(parent)
{
}

void AppState::setShowNewProject(bool show)
{
    if (m_showNewProject == show)
        return;
    m_showNewProject = show;
    emit showNewProjectChanged();
}
