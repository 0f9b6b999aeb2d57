#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include "ui/agent/ModeSelect.h"

namespace {

QAction *entry(const ModeSelect &select, const QString &text)
{
    for (QAction *action : select.menu()->actions()) {
        if (action->text() == text && !action->isSeparator())
            return action;
    }
    return nullptr;
}

QStringList checkedEntries(const ModeSelect &select)
{
    QStringList checked;
    for (const QAction *action : select.menu()->actions()) {
        if (action->isChecked())
            checked << action->text();
    }
    return checked;
}

} // namespace

class tst_ModeSelect : public QObject {
    Q_OBJECT

private slots:
    void menuHoldsTheModesUnderOneSection();
    void choosingAModeEmitsIt();
    void settingTheModeEmitsNothing();
};

void tst_ModeSelect::menuHoldsTheModesUnderOneSection()
{
    ModeSelect select;
    const QList<QAction *> actions = select.menu()->actions();
    QCOMPARE(actions.size(), 3);
    QVERIFY(actions[0]->isSeparator());
    QCOMPARE(actions[0]->text(), u"Mode"_qs);
    QCOMPARE(actions[1]->text(), u"Ask"_qs);
    QCOMPARE(actions[2]->text(), u"Agent"_qs);
    QCOMPARE(checkedEntries(select), QStringList{u"Ask"_qs});
    QCOMPARE(select.toolTip(), u"Mode: Ask"_qs);
    QCOMPARE(select.objectName(), u"agent-mode"_qs);
    QVERIFY(select.focusPolicy() & Qt::TabFocus);
}

void tst_ModeSelect::choosingAModeEmitsIt()
{
    ModeSelect select;
    QSignalSpy chosen(&select, &ModeSelect::modeChosen);
    entry(select, u"Agent"_qs)->trigger();
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.first().first().value<AgentMode>(), AgentMode::Agent);
    QCOMPARE(checkedEntries(select), QStringList{u"Agent"_qs});
    QCOMPARE(select.toolTip(), u"Mode: Agent"_qs);
    entry(select, u"Agent"_qs)->trigger(); // the mode in use: still checked, nothing new
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(checkedEntries(select), QStringList{u"Agent"_qs});
}

void tst_ModeSelect::settingTheModeEmitsNothing()
{
    ModeSelect select;
    QSignalSpy chosen(&select, &ModeSelect::modeChosen);
    select.setMode(AgentMode::Agent);
    QCOMPARE(chosen.size(), 0);
    QCOMPARE(checkedEntries(select), QStringList{u"Agent"_qs});
    QCOMPARE(select.toolTip(), u"Mode: Agent"_qs);
}

QTEST_MAIN(tst_ModeSelect)
#include "tst_ModeSelect.moc"
