#pragma once

#include <QMainWindow>

class AccountSession;
class AppState;
class AppWindows;

// The window work starts in: the sign-in screen while signed out, the user's projects on the
// service once signed in. Opening a project opens its window and closes this one.
class WelcomeWindow final : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WelcomeWindow)

public:
    WelcomeWindow(AccountSession &account, AppState &appState, AppWindows &windows,
                  QWidget *parent = nullptr);
    ~WelcomeWindow() override;

signals:
    // The window's content was shown (first show, or shown again after being closed): the
    // application runs its start-up task on it.
    void contentShown();
};
