#pragma once

struct ProjectRef;

// The windows the application object keeps, as the welcome window and the menus need them:
// project windows keyed by their ProjectRef (opening an open one brings it forward) and the one
// welcome window. Tests put a recorder in its place.
class AppWindows {
public:
    virtual ~AppWindows() = default;

    virtual void openProjectWindow(const ProjectRef &ref) = 0;
    // Does nothing when no window of `ref` is open. Returns once the window and its session are
    // gone, so everything they write as they go (the clone's edits, the chats) is written.
    virtual void closeProjectWindow(const ProjectRef &ref) = 0;
    // Opens the welcome window, or brings it forward.
    virtual void showWelcomeWindow() = 0;
    virtual void closeWelcomeWindow() = 0;
};
