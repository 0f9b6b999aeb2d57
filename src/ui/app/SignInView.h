#pragma once

#include <QWidget>

class AccountSession;
class ErrorLabel;
class QWidget;

// What the welcome window shows while nobody is signed in: a welcome, then either the two
// sign-in buttons or, while the browser sign-in runs, a note and "Cancel"; the account's last
// sign-in error below.
class SignInView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SignInView)

public:
    explicit SignInView(AccountSession &account, QWidget *parent = nullptr);

private:
    QWidget *makeBusyRow();
    QWidget *makeButtonRow();
    void showAccountState();

    AccountSession &m_account;
    QWidget *m_busyRow;
    QWidget *m_buttonRow;
    ErrorLabel *m_error;
};
