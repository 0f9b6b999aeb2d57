#pragma once

#include <QTimer>
#include <QWidget>

// What the welcome window shows until the account's state is known: the window's background and
// nothing else, so that neither the sign-in nor the project list shows and is then replaced.
// Says when it is first on screen, so that reading the keychain waits for the first frame rather
// than holding it back.
class AccountPendingView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AccountPendingView)

public:
    // A window the desktop never exposes gets no paint; the state is read after this long anyway.
    static constexpr int LongestWait = 250; // ms

    explicit AccountPendingView(QWidget *parent = nullptr);

signals:
    // Once, after the first paint was delivered (or after LongestWait from the first show).
    void onScreen();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void announce();

    QTimer m_longestWait;
    bool m_announced = false;
};
