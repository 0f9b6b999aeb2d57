/*
 * The welcome window's sign-in screen. The busy row and the button row are built in the
 * initializer list and stacked between two stretches with the welcome and the error.
 * showAccountState shows one row or the other from the account's busy state and passes on its
 * error message. It runs on busyChanged and errorMessageChanged, and once at the end of the
 * constructor. The buttons only call the account; the view changes when the account signals back.
 */
#include "ui/app/SignInView.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/service/AccountSession.h"
#include "ui/widgets/EmptyStateView.h"
#include "ui/widgets/ErrorLabel.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/ProminentButton.h"

// Members are set in declaration order, so m_account is set before the rows whose handlers use it
// are made.
SignInView::SignInView(AccountSession &account, QWidget *parent)
    : QWidget(parent)
    , m_account(account)
    , m_busyRow(makeBusyRow())
    , m_buttonRow(makeButtonRow())
    , m_error(new ErrorLabel(this))
{
    setObjectName(QStringLiteral("sign-in"));
    m_error->setObjectName(QStringLiteral("sign-in-error"));
    m_error->setAlignment(Qt::AlignHCenter);

    auto *welcome =
        new EmptyStateView(FilmSymbol::Kind::Film, QStringLiteral("Welcome to Slatebox"),
                           QStringLiteral("Sign in or create an account to get started."), this);
    // The Maximum vertical policy keeps the welcome at its hint, so the two stretches share the
    // spare height and the block stays centred.
    welcome->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(16);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addStretch();
    layout->addWidget(welcome);
    layout->addWidget(m_busyRow, 0, Qt::AlignHCenter);
    layout->addWidget(m_buttonRow, 0, Qt::AlignHCenter);
    layout->addWidget(m_error);
    layout->addStretch();

    connect(&m_account, &AccountSession::busyChanged, this, &SignInView::showAccountState);
    connect(&m_account, &AccountSession::errorMessageChanged, this, &SignInView::showAccountState);
    showAccountState();
}

QWidget *SignInView::makeBusyRow()
{
    auto *row = new QWidget(this);
    row->setObjectName(QStringLiteral("sign-in-busy"));
    auto *progress = new QProgressBar(row);
    progress->setObjectName(QStringLiteral("sign-in-progress"));
    progress->setAccessibleName(QStringLiteral("Signing in"));
    // A range of 0 to 0 makes the bar indeterminate.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedSize(48, 8);
    auto *note = new PlainLabel(QStringLiteral("Finish signing in in your browser…"), row);
    note->setObjectName(QStringLiteral("sign-in-note"));
    note->setForegroundRole(QPalette::PlaceholderText);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), row);
    cancel->setObjectName(QStringLiteral("sign-in-cancel"));
    // Cancel does not hide the row itself; the row only goes when the account's busyChanged
    // reaches showAccountState.
    connect(cancel, &QPushButton::clicked, this, [this] { m_account.cancelSignIn(); });

    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(progress);
    layout->addWidget(note);
    layout->addWidget(cancel);
    return row;
}

QWidget *SignInView::makeButtonRow()
{
    auto *row = new QWidget(this);
    auto *signIn = new ProminentButton(QStringLiteral("Sign In"), row);
    signIn->setObjectName(QStringLiteral("sign-in-button"));
    signIn->setDefault(true);
    signIn->setAutoDefault(true);
    auto *createAccount = new QPushButton(QStringLiteral("Create Account"), row);
    createAccount->setObjectName(QStringLiteral("create-account-button"));
    for (QPushButton *button : {static_cast<QPushButton *>(signIn), createAccount})
        button->setMinimumSize(140, 34);
    // Both buttons start the same sign-in call: Sign In passes false and Create Account passes
    // true.
    connect(signIn, &QPushButton::clicked, this, [this] { m_account.signIn(false); });
    connect(createAccount, &QPushButton::clicked, this, [this] { m_account.signIn(true); });

    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(signIn);
    layout->addWidget(createAccount);
    return row;
}

void SignInView::showAccountState()
{
    // The two rows always take opposite values, so exactly one shows at a time.
    m_busyRow->setVisible(m_account.isBusy());
    m_buttonRow->setVisible(!m_account.isBusy());
    m_error->setMessage(m_account.errorMessage());
}
