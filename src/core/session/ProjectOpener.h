#pragma once

#include <array>
#include <functional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "core/project/ProjectRef.h"

class ProjectSession;

// The one way a clone becomes an open project: the project window, the tests and the crash
// worker all go through `open`, so what they check is what the app does.
namespace ProjectOpener {

// What opening does, in this order.
enum class Step {
    // A run of the app killed in the middle of a save or a fetch leaves lock files that would
    // fail every later save of the clone; the ones no process holds go (GitStaleLocks).
    ClearingStaleLocks,
    // The clone is fast-forwarded from its remote, or, when it also has commits of its own,
    // merged with it as a save merges (files that need a decision open with both versions);
    // any failure (offline, local changes in the way) leaves it as it is.
    FastForwarding,
    // The project is read off the UI thread (`ProjectLoader::readAhead`): files that differ
    // from HEAD start dirty.
    Reading,
    // The recovery journal is scanned, and its unsaved texts are put back as edits.
    RestoringUnsavedWork,
};

inline constexpr std::array<Step, 4> steps{Step::ClearingStaleLocks, Step::FastForwarding,
                                           Step::Reading, Step::RestoringUnsavedWork};

// Told of each step as it starts, on the calling thread.
using StepObserver = std::function<void(Step)>;

// Opens the clone in `root` as the project `ref` names. A ref whose slugs cannot name a folder
// is refused before anything is touched (ProjectError with `ref.validationError()`): the chats
// file and the recovery journal are named after it. Otherwise throws the loader's ProjectError
// when the manifest cannot be read. The caller owns the session.
QCoro::Task<ProjectSession *> open(QString root, ProjectRef ref, StepObserver onStep = {});

} // namespace ProjectOpener
