#pragma once

#include <memory>

#include <QString>

#include "core/app/AppState.h"
#include "core/app/UpdaterModel.h"
#include "core/project/ProjectRef.h"
#include "core/service/AccountSession.h"
#include "ui/app/AppCommands.h"
#include "ui/app/AppWindows.h"
#include "ui/app/ProjectWindowRoot.h"

// A project window on the clone at $HOME/Slatebox/bench/<slug>, opened as the app opens one,
// with no other windows and the service wherever SLATEBOX_API_BASE_URL points.
class BenchProjectWindow {
public:
    explicit BenchProjectWindow(const QString &slug)
        : m_commands(m_account, m_state, UpdaterModel::shared(), m_windows)
        , m_window(std::make_unique<ProjectWindowRoot>(ProjectRef{QStringLiteral("bench"), slug},
                                                       m_commands))
    {
    }

    ProjectWindowRoot &root() { return *m_window; }

private:
    class NoWindows final : public AppWindows {
    public:
        void openProjectWindow(const ProjectRef &) override {}
        void closeProjectWindow(const ProjectRef &) override {}
        void showWelcomeWindow() override {}
        void closeWelcomeWindow() override {}
    };

    AccountSession m_account{[](const QUrl &) {}};
    AppState m_state;
    NoWindows m_windows;
    AppCommands m_commands;
    std::unique_ptr<ProjectWindowRoot> m_window;
};
