/*
 * Checks, row by row, that ProjectCommandState::of turns four inputs into the command flags and
 * the agent toggle's title. The inputs are whether there is a session, whether it is saving,
 * whether a tab is active and whether the agent pane shows. enablement_data supplies the inputs
 * with the expected outputs, and enablement compares each field of the result.
 */
#include <QTest>

#include "core/app/ProjectCommandState.h"

class tst_ProjectCommandState : public QObject {
    Q_OBJECT
private slots:
    void enablement_data();
    void enablement();
};

void tst_ProjectCommandState::enablement_data()
{
    QTest::addColumn<bool>("hasSession");
    QTest::addColumn<bool>("isSaving");
    QTest::addColumn<bool>("hasActiveTab");
    QTest::addColumn<bool>("agentVisible");
    // Across the rows, canSave needs a session that is not saving, hasActiveItem needs a session
    // and a tab, and canToggleAgent follows hasSession alone.
    QTest::addColumn<bool>("canSave");
    QTest::addColumn<bool>("hasActiveItem");
    QTest::addColumn<bool>("canToggleAgent");
    QTest::addColumn<QString>("agentTitle");

    // The session's flags must not leak through when there is no focused window, and there
    // is no pane to hide.
    QTest::newRow("no session") << false << false << true << false << false << false << false
                                << u"Show Agent"_qs;
    // With no session the title stays Show Agent even though agentVisible is true.
    QTest::newRow("no session, pane shown")
        << false << false << true << true << false << false << false << u"Show Agent"_qs;
    QTest::newRow("idle, no tab") << true << false << false << true << true << false << true
                                  << u"Hide Agent"_qs;
    QTest::newRow("saving, tab") << true << true << true << true << false << true << true
                                 << u"Hide Agent"_qs;
    QTest::newRow("agent hidden") << true << false << true << false << true << true << true
                                  << u"Show Agent"_qs;
}

void tst_ProjectCommandState::enablement()
{
    QFETCH(bool, hasSession);
    QFETCH(bool, isSaving);
    QFETCH(bool, hasActiveTab);
    QFETCH(bool, agentVisible);
    const ProjectCommandState state =
        ProjectCommandState::of(hasSession, isSaving, hasActiveTab, agentVisible);
    QTEST(state.canSave, "canSave");
    QTEST(state.hasActiveItem, "hasActiveItem");
    QTEST(state.canToggleAgent, "canToggleAgent");
    QTEST(state.agentToggleTitle, "agentTitle");
}

QTEST_GUILESS_MAIN(tst_ProjectCommandState)
#include "tst_ProjectCommandState.moc"
