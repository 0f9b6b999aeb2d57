/*
 * Builds one QAction per Command, owned by this object and kept in a hash, and wires each trigger
 * to the account session, the updater, the window list, the focused project session or the focused
 * widget. Each window's menu bar is filled from these shared actions, so changing an action's
 * title, visibility or enablement changes every menu at once. updateAccountCommands and
 * updateProjectCommands recompute that state whenever the account, the updater or the focused
 * session signals a change; the focused session is swapped in through setFocusedSession, which
 * moves its connections along with it.
 */
#include "ui/app/AppCommands.h"

#include <exception>

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMetaObject>
#include <QWidget>

#include "core/app/AccountMenuTitles.h"
#include "core/app/AppState.h"
#include "core/app/ProjectCommandState.h"
#include "core/app/UpdaterModel.h"
#include "core/base/UserFacingError.h"
#include "core/project/ProjectTree.h"
#include "core/service/AccountSession.h"
#include "core/session/ProjectSession.h"
#include "ui/app/AppWindows.h"
#include "ui/cut/CutView.h"
#include "ui/widgets/FindCommands.h"
#include "ui/widgets/LiteralText.h"

namespace {

// The standard editing commands go to the focused widget's slot of that name (QLineEdit,
// QTextEdit and the editor all have them); widgets that handle the keys themselves never let
// the shortcut reach the menu.
void sendToFocusWidget(const char *slot)
{
    QWidget *target = QApplication::focusWidget();
    if (!target)
        return;
    // indexOfMethod needs the full signature, so "selectAll" becomes "selectAll()"; a focus widget
    // without that slot is skipped without an invokeMethod call.
    const QByteArray signature = QByteArray(slot) + "()";
    if (target->metaObject()->indexOfMethod(signature.constData()) >= 0)
        QMetaObject::invokeMethod(target, slot);
}

} // namespace

AppCommands::AppCommands(AccountSession &account, AppState &appState, UpdaterModel &updater,
                         AppWindows &windows, QObject *parent)
    : QObject(parent)
    , m_account(account)
    , m_appState(appState)
    , m_updater(updater)
    , m_windows(windows)
{
    // The order matters: connectActions and both updates look actions up through action(), which
    // yields null for a command that make has not yet inserted.
    createActions();
    connectActions();
    updateAccountCommands();
    updateProjectCommands();
}

AppCommands::~AppCommands() = default;

QAction *AppCommands::make(Command command, const QString &text, const QString &objectName)
{
    auto *action = new QAction(text, this);
    action->setObjectName(objectName);
    // Nothing moves between menus on any platform: the placements are fixed.
    action->setMenuRole(QAction::NoRole);
    // Inserting the same command twice would replace the hash entry and leave the earlier action
    // orphaned in the menus.
    m_actions.insert(command, action);
    return action;
}

void AppCommands::createActions()
{
    using C = Command;
    make(C::CheckForUpdates, u"Check for Updates…"_qs, u"check-for-updates"_qs);
    make(C::Settings, u"Settings…"_qs, u"settings"_qs)->setShortcut(QKeySequence(u"Ctrl+,"_qs));
    make(C::SignOut, u"Sign Out…"_qs, u"sign-out"_qs);
    make(C::SignIn, u"Sign In…"_qs, u"sign-in-command"_qs);
    make(C::CreateAccount, u"Create Account…"_qs, u"create-account-command"_qs);
    make(C::Quit, u"Quit Slatebox"_qs, u"quit"_qs)->setShortcut(QKeySequence(u"Ctrl+Q"_qs));

    make(C::NewProject, u"New Project…"_qs, u"new-project"_qs)
        ->setShortcut(QKeySequence(u"Ctrl+Shift+N"_qs));
    make(C::OpenProject, u"Open Project…"_qs, u"open-project"_qs)
        ->setShortcut(QKeySequence(u"Ctrl+Shift+O"_qs));
    make(C::Save, u"Save"_qs, u"save"_qs)->setShortcut(QKeySequence(u"Ctrl+S"_qs));
    make(C::ShowInFileManager, u"Show in File Manager"_qs, u"show-in-file-manager"_qs);
    make(C::ExportCut, u"Export Cut…"_qs, u"export-cut-command"_qs);
    make(C::Open, u"Open"_qs, u"open"_qs);
    make(C::Delete, u"Delete"_qs, u"delete"_qs);
    make(C::CloseWindow, u"Close Window"_qs, u"close-window"_qs)
        ->setShortcut(QKeySequence(u"Ctrl+W"_qs));

    // The standard key sequences resolve to each platform's own bindings rather than a fixed
    // chord.
    make(C::Undo, u"Undo"_qs, u"undo"_qs)->setShortcut(QKeySequence::Undo);
    make(C::Redo, u"Redo"_qs, u"redo"_qs)->setShortcut(QKeySequence::Redo);
    make(C::Cut, u"Cut"_qs, u"cut"_qs)->setShortcut(QKeySequence::Cut);
    make(C::Copy, u"Copy"_qs, u"copy"_qs)->setShortcut(QKeySequence::Copy);
    make(C::Paste, u"Paste"_qs, u"paste"_qs)->setShortcut(QKeySequence::Paste);
    make(C::SelectAll, u"Select All"_qs, u"select-all"_qs)->setShortcut(QKeySequence::SelectAll);
    make(C::Find, u"Find…"_qs, u"find"_qs)->setShortcut(QKeySequence(u"Ctrl+F"_qs));
    make(C::FindAndReplace, u"Find and Replace…"_qs, u"find-and-replace"_qs)
        ->setShortcut(QKeySequence(u"Ctrl+Alt+F"_qs));
    make(C::FindNext, u"Find Next"_qs, u"find-next"_qs)->setShortcut(QKeySequence(u"Ctrl+G"_qs));
    make(C::FindPrevious, u"Find Previous"_qs, u"find-previous"_qs)
        ->setShortcut(QKeySequence(u"Ctrl+Shift+G"_qs));
    make(C::UseSelectionForFind, u"Use Selection for Find"_qs, u"use-selection-for-find"_qs)
        ->setShortcut(QKeySequence(u"Ctrl+E"_qs));

    make(C::ToggleAgent, u"Show Agent"_qs, u"toggle-agent"_qs)
        ->setShortcut(QKeySequence(u"Ctrl+Shift+A"_qs));
}

void AppCommands::connectActions()
{
    using C = Command;
    connect(action(C::CheckForUpdates), &QAction::triggered, &m_updater,
            &UpdaterModel::checkForUpdates);
    connect(action(C::Settings), &QAction::triggered, this, &AppCommands::settingsRequested);
    connect(action(C::SignOut), &QAction::triggered, &m_account, &AccountSession::signOut);
    // Sign In and Create Account both call signIn and differ only in the flag they pass.
    connect(action(C::SignIn), &QAction::triggered, this, [this] { m_account.signIn(false); });
    connect(action(C::CreateAccount), &QAction::triggered, this,
            [this] { m_account.signIn(true); });
    connect(action(C::Quit), &QAction::triggered, qApp, [] {
        // Windows are closed first so each receives its close event before the event loop stops.
        QApplication::closeAllWindows();
        QApplication::quit();
    });

    connect(action(C::NewProject), &QAction::triggered, this, [this] {
        // The welcome window is shown first and then told, through AppState, to open its
        // new-project form.
        m_windows.showWelcomeWindow();
        m_appState.setShowNewProject(true);
    });
    connect(action(C::OpenProject), &QAction::triggered, this,
            [this] { m_windows.showWelcomeWindow(); });
    connect(action(C::Save), &QAction::triggered, this, &AppCommands::saveFocused);
    connect(action(C::ShowInFileManager), &QAction::triggered, this,
            &AppCommands::revealActiveItem);
    connect(action(C::Open), &QAction::triggered, this, &AppCommands::openActiveItem);
    connect(action(C::ExportCut), &QAction::triggered, this, &AppCommands::exportActiveCut);
    connect(action(C::Delete), &QAction::triggered, this, &AppCommands::deleteActiveItem);
    connect(action(C::CloseWindow), &QAction::triggered, this, [] {
        if (QWidget *window = QApplication::activeWindow())
            window->close();
    });

    const QList<std::pair<C, const char *>> editing{
        {C::Undo, "undo"}, {C::Redo, "redo"},   {C::Cut, "cut"},
        {C::Copy, "copy"}, {C::Paste, "paste"}, {C::SelectAll, "selectAll"}};
    // The init-capture copies the slot name pointer, which points at a string literal that lives
    // for the whole program.
    for (const auto &[command, slot] : editing)
        connect(action(command), &QAction::triggered, this,
                [slot = slot] { sendToFocusWidget(slot); });

    const QList<std::pair<C, int>> finding{{C::Find, FindCommands::ShowFindInterface},
                                           {C::FindAndReplace, FindCommands::ShowReplaceInterface},
                                           {C::FindNext, FindCommands::NextMatch},
                                           {C::FindPrevious, FindCommands::PreviousMatch},
                                           {C::UseSelectionForFind, FindCommands::SetSearchString}};
    // Each find command is sent to FindCommands as its integer code.
    for (const auto &[command, number] : finding)
        connect(action(command), &QAction::triggered, this,
                [number = number] { FindCommands::send(number); });

    connect(action(C::ToggleAgent), &QAction::triggered, this, [this] {
        // Without a focused project window there is no agent pane, so the toggle does nothing.
        if (m_session)
            m_session->agentPane().setAgentVisible(!m_session->agentPane().agentVisible());
    });

    // The updater's signal also lands here because updateAccountCommands sets Check for Updates as
    // well.
    connect(&m_account, &AccountSession::userChanged, this, &AppCommands::updateAccountCommands);
    connect(&m_account, &AccountSession::busyChanged, this, &AppCommands::updateAccountCommands);
    connect(&m_account, &AccountSession::hasCredentialsChanged, this,
            &AppCommands::updateAccountCommands);
    connect(&m_updater, &UpdaterModel::canCheckForUpdatesChanged, this,
            &AppCommands::updateAccountCommands);
}

void AppCommands::installMenuBar(QMainWindow &window)
{
    // Each window gets its own bar, parented to the window so it goes with it; only the actions
    // are shared.
    auto *bar = new QMenuBar(&window);
    fillApplicationMenu(*bar->addMenu(u"&Slatebox"_qs));
    fillFileMenu(*bar->addMenu(u"&File"_qs));
    fillEditMenu(*bar->addMenu(u"&Edit"_qs));
    fillViewMenu(*bar->addMenu(u"&View"_qs));
    window.setMenuBar(bar);
}

void AppCommands::fillApplicationMenu(QMenu &menu)
{
    using C = Command;
    menu.addAction(action(C::CheckForUpdates));
    menu.addSeparator();
    menu.addAction(action(C::Settings));
    menu.addSeparator();
    menu.addAction(action(C::Quit));
    // Menus are kept as QPointer so a closed window's menu turns null instead of dangling.
    m_applicationMenus.append(&menu);
    placeAccountActions(menu);
}

void AppCommands::placeAccountActions(QMenu &menu) const
{
    using C = Command;
    const QList<QAction *> account = {action(C::SignOut), action(C::SignIn),
                                      action(C::CreateAccount)};
    // Removing every account action first, even ones not in the menu, lets this run again on each
    // account change without duplicating items.
    for (QAction *item : account)
        menu.removeAction(item);
    QList<QAction *> shown;
    for (QAction *item : account) {
        if (item->isVisible())
            shown.append(item);
    }
    const QList<QAction *> items = menu.actions();
    const qsizetype settings = items.indexOf(action(C::Settings));
    // Inserts before the item after Settings, which is the separator. For [Check for Updates,
    // separator, Settings…, separator, Quit] while signed out, Settings is at 2, so Sign In and
    // Create Account go before index 3. If Settings were missing, indexOf gives -1 and value(0)
    // puts them first; a null from value appends them at the end.
    menu.insertActions(items.value(settings + 1), shown);
}

void AppCommands::fillFileMenu(QMenu &menu) const
{
    using C = Command;
    menu.addAction(action(C::NewProject));
    menu.addAction(action(C::OpenProject));
    menu.addSeparator();
    menu.addAction(action(C::Save));
    menu.addAction(action(C::ExportCut));
    // A divider before each of the active item's commands keeps "Delete" apart from the rest.
    for (C command : {C::ShowInFileManager, C::Open, C::Delete}) {
        menu.addSeparator();
        menu.addAction(action(command));
    }
    menu.addSeparator();
    menu.addAction(action(C::CloseWindow));
}

void AppCommands::fillEditMenu(QMenu &menu) const
{
    using C = Command;
    for (C command : {C::Undo, C::Redo})
        menu.addAction(action(command));
    menu.addSeparator();
    for (C command : {C::Cut, C::Copy, C::Paste, C::SelectAll})
        menu.addAction(action(command));
    menu.addSeparator();
    for (C command :
         {C::Find, C::FindAndReplace, C::FindNext, C::FindPrevious, C::UseSelectionForFind})
        menu.addAction(action(command));
}

void AppCommands::fillViewMenu(QMenu &menu) const
{
    menu.addAction(action(Command::ToggleAgent));
}

ProjectSession *AppCommands::focusedSession() const
{
    // Null once the session object has been destroyed, since QPointer clears itself.
    return m_session.data();
}

void AppCommands::setFocusedSession(ProjectSession *session)
{
    if (m_session == session)
        return;
    // Only the old session's connections are cut; the account and updater connections stay.
    for (const QMetaObject::Connection &connection : std::as_const(m_sessionConnections))
        disconnect(connection);
    m_sessionConnections.clear();
    m_session = session;
    if (session) {
        const auto update = [this] { updateProjectCommands(); };
        m_sessionConnections << connect(&session->saver(), &SessionSaver::isSavingChanged, this,
                                        update)
                             << connect(session, &ProjectSession::activeTabChanged, this, update)
                             << connect(&session->agentPane(), &AgentPaneState::agentVisibleChanged,
                                        this, update)
                             << connect(session, &QObject::destroyed, this, update);
    }
    // Runs even for a null session so the project commands disable when no project window has
    // focus.
    updateProjectCommands();
}

void AppCommands::updateAccountCommands()
{
    using C = Command;
    // Signed-in state comes from stored credentials, not from whether a user object is known.
    const bool signedIn = m_account.hasCredentials();
    const bool busy = m_account.isBusy();
    action(C::CheckForUpdates)->setEnabled(m_updater.canCheckForUpdates());
    action(C::SignOut)->setVisible(signedIn);
    action(C::SignOut)->setText(AccountMenuTitles::signOutTitle(m_account.user()));
    action(C::SignIn)->setVisible(!signedIn);
    action(C::SignIn)->setEnabled(!busy);
    action(C::CreateAccount)->setVisible(!signedIn);
    action(C::CreateAccount)->setEnabled(!busy);
    action(C::NewProject)->setEnabled(signedIn);
    // Drops the menus of windows that have since closed before the list is walked.
    m_applicationMenus.removeAll(nullptr);
    for (const QPointer<QMenu> &menu : std::as_const(m_applicationMenus))
        placeAccountActions(*menu);
}

void AppCommands::updateProjectCommands()
{
    using C = Command;
    const ProjectSession *session = m_session.data();
    // With no session every flag passed in is false, and ProjectCommandState derives the
    // enablement and the agent toggle's title from them.
    const ProjectCommandState state =
        ProjectCommandState::of(session != nullptr, session && session->saver().isSaving(),
                                session && session->activeTab().has_value(),
                                session && session->agentPane().agentVisible());
    action(C::Save)->setEnabled(state.canSave);
    for (C command : {C::ShowInFileManager, C::Open, C::Delete})
        action(command)->setEnabled(state.hasActiveItem);
    // Export Cut needs an active tab that ProjectTree classes as a deliverable folder.
    action(C::ExportCut)
        ->setEnabled(session && session->activeTab() &&
                     ProjectTree::isDeliverableFolder(*session->activeTab()));
    action(C::ToggleAgent)->setEnabled(state.canToggleAgent);
    action(C::ToggleAgent)->setText(state.agentToggleTitle);
}

// The cut on screen in the focused window is the one the active tab shows.
void AppCommands::exportActiveCut()
{
    QWidget *window = QApplication::activeWindow();
    if (!window)
        return;
    // Cut views in hidden tabs are skipped; only the first visible one opens its export sheet, and
    // with no active window nothing happens.
    for (CutView *cut : window->findChildren<CutView *>()) {
        if (cut->isVisible()) {
            cut->showExportSheet();
            return;
        }
    }
}

void AppCommands::saveFocused()
{
    // The session shows a failed save in its agent chat itself.
    if (m_session && !m_session->saver().isSaving())
        m_session->save();
}

void AppCommands::revealActiveItem()
{
    if (!m_session || !m_session->activeTab())
        return;
    // A UserFacingError shows its own message; any other std::exception goes through describe;
    // anything else propagates.
    try {
        m_session->revealInFinder(*m_session->activeTab());
    } catch (const UserFacingError &error) {
        showFailure(error.message());
    } catch (const std::exception &error) {
        showFailure(UserFacingError::describe(error));
    }
}

void AppCommands::openActiveItem()
{
    if (m_session && m_session->activeTab())
        m_session->openItem(*m_session->activeTab());
}

void AppCommands::deleteActiveItem()
{
    if (!m_session || !m_session->activeTab())
        return;
    try {
        m_session->deleteItem(*m_session->activeTab());
    } catch (const UserFacingError &error) {
        showFailure(error.message());
    } catch (const std::exception &error) {
        showFailure(UserFacingError::describe(error));
    }
}

void AppCommands::showFailure(const QString &message) const
{
    // Window-modal and not awaited: a command never runs a nested event loop.
    QMessageBox *box =
        LiteralText::messageBox(QMessageBox::Warning, u"Slatebox"_qs, message, QString(),
                                QMessageBox::Ok, QApplication::activeWindow());
    box->setObjectName(u"command-failure"_qs);
    // Nothing keeps the box after it is dismissed, so it deletes itself on close.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
