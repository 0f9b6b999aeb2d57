#pragma once

#include <QString>

struct CreatedProject;

// The texts of the confirmation asked before a project is deleted from the service.
namespace ProjectDeletePrompt {

// "Delete “<title>”?"
QString title(const CreatedProject &project);
// Names the project as "<org>/<slug>" and says what else goes with it.
QString message(const CreatedProject &project);

} // namespace ProjectDeletePrompt
