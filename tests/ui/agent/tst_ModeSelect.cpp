/*
 * Checks the Ask/Agent mode selector: its menu layout and check state, when modeChosen is emitted,
 * its tooltip, and that the keyboard opens it. Ask is the starting mode. Triggering a menu entry
 * emits, while setMode does not, and both update the check mark and the tooltip.
 */
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "ui/agent/ModeSelect.h"
#include "ui/support/MenuEntries.h"

class tst_ModeSelect : public QObject {
    Q_OBJECT

private slots:
    void menuHoldsTheModesUnderOneSection();
    void choosingAModeEmitsIt();
    void settingTheModeEmitsNothing();
    void keyboardOpensTheMenu_data();
    void keyboardOpensTheMenu();
};

void tst_ModeSelect::menuHoldsTheModesUnderOneSection()
{
    ModeSelect select;
    const QList<QAction *> actions = select.menu()->actions();
    QCOMPARE(actions.size(), 3);
    // A section is a separator action whose text is the heading.
    QVERIFY(actions[0]->isSeparator());
    QCOMPARE(actions[0]->text(), u"Mode"_qs);
    QCOMPARE(actions[1]->text(), u"Ask"_qs);
    QCOMPARE(actions[2]->text(), u"Agent"_qs);
    // Starts in Ask, with exactly one entry checked.
    QCOMPARE(MenuEntries::checked(*select.menu()), QStringList{u"Ask"_qs});
    QCOMPARE(select.toolTip(), u"Mode: Ask"_qs);
    QCOMPARE(select.objectName(), u"agent-mode"_qs);
    // Reachable by Tab, which the keyboard test depends on.
    QVERIFY(select.focusPolicy() & Qt::TabFocus);
}

void tst_ModeSelect::choosingAModeEmitsIt()
{
    ModeSelect select;
    QSignalSpy chosen(&select, &ModeSelect::modeChosen);
    MenuEntries::entry(*select.menu(), u"Agent"_qs)->trigger();
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.first().first().value<AgentMode>(), AgentMode::Agent);
    QCOMPARE(MenuEntries::checked(*select.menu()), QStringList{u"Agent"_qs});
    QCOMPARE(select.toolTip(), u"Mode: Agent"_qs);
    MenuEntries::entry(*select.menu(), u"Agent"_qs)
        ->trigger(); // the mode in use: still checked, nothing new
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(MenuEntries::checked(*select.menu()), QStringList{u"Agent"_qs});
}

void tst_ModeSelect::settingTheModeEmitsNothing()
{
    ModeSelect select;
    QSignalSpy chosen(&select, &ModeSelect::modeChosen);
    // setMode changes the state without emitting, so applying a stored mode raises no new choice.
    select.setMode(AgentMode::Agent);
    QCOMPARE(chosen.size(), 0);
    QCOMPARE(MenuEntries::checked(*select.menu()), QStringList{u"Agent"_qs});
    QCOMPARE(select.toolTip(), u"Mode: Agent"_qs);
}

void tst_ModeSelect::keyboardOpensTheMenu_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("space") << int(Qt::Key_Space);
    QTest::newRow("return") << int(Qt::Key_Return);
    QTest::newRow("enter") << int(Qt::Key_Enter);
}

void tst_ModeSelect::keyboardOpensTheMenu()
{
    QFETCH(int, key);
    ModeSelect select;
    select.show();
    bool opened = false;
    // The menu runs its own event loop while open: look at it from inside, then close it.
    connect(select.menu(), &QMenu::aboutToShow, &select, [&] {
        opened = true;
        // Closing straight from aboutToShow would act before the menu is up; queuing the close
        // lets the menu open and then ends it, so the test is not left blocked inside it.
        QTimer::singleShot(0, select.menu(), &QMenu::close);
    });
    // Space, Return and Enter must each open the menu.
    QTest::keyClick(&select, Qt::Key(key));
    QTRY_VERIFY(opened);
}

QTEST_MAIN(tst_ModeSelect)
#include "tst_ModeSelect.moc"
