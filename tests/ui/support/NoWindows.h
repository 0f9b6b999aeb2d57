#pragma once

#include "ui/app/AppWindows.h"

// The windows of a test that opens project windows itself: every request is ignored.
class NoWindows final : public AppWindows {
public:
    void openProjectWindow(const ProjectRef &) override {}
    void closeProjectWindow(const ProjectRef &) override {}
    void showWelcomeWindow() override {}
    void closeWelcomeWindow() override {}
};
