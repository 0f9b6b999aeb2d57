/*
 * Tests the view that shows a three-way merge conflict, both alone and inside the editor pane. In
 * the texts below, mine and theirs both change the pier line, a conflict, while only theirs
 * changes the last line. Adding a conflict to the session's mergeConflicts() swaps the pane's
 * SourceEditor for a MergeConflictView; choosing a side writes the file's new contents into the
 * session, marks it dirty, drops the conflict and brings the editor back.
 */
#include <memory>

#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "core/editor/LineMerge.h"
#include "core/project/ProjectLoader.h"
#include "core/session/ChatStore.h"
#include "core/session/MergeConflicts.h"
#include "core/session/ProjectSession.h"
#include "support/ScratchHome.h"
#include "support/TempTree.h"
#include "ui/editor/EditorPaneView.h"
#include "ui/editor/MergeConflictView.h"
#include "ui/editor/SourceEditor.h"
#include "ui/support/Screenshots.h"

using namespace Qt::StringLiterals;

namespace {

const ScratchHome scratchHome;
// Mine changes only "The pier at dawn." while theirs changes it and "Mara waits."; only the pier
// line conflicts, so each side gets one highlighted selection.
const QString base = u"# Harbour\n\nThe pier at dawn.\nGulls.\n\nMara waits.\n"_s;
const QString mine = u"# Harbour\n\nThe pier at dawn, fog on the water.\nGulls.\n\nMara waits.\n"_s;
const QString theirs = u"# Harbour\n\nThe pier at night.\nGulls.\n\nMara waits alone.\n"_s;

} // namespace

class tst_MergeConflictView : public QObject {
    Q_OBJECT

private slots:
    void showsBothSidesAndTakesEither()
    {
        const LineMergeResult result = LineMerge::merge3(base, mine, theirs);
        QVERIFY(result.hasConflicts());
        // The side labels are built into the buttons: "Mine" gives "Keep Mine" and "Agent's" gives
        // "Take Agent's".
        MergeConflictView view(result, u"They differ."_s, u"Mine"_s, u"Agent's"_s);
        QCOMPARE(view.keepOursButton()->text(), u"Keep Mine"_s);
        QCOMPARE(view.takeTheirsButton()->text(), u"Take Agent's"_s);
        // Each side's pane shows the whole merged text with that side taken at the conflict, not
        // just the conflicting line.
        QCOMPARE(view.oursText()->toPlainText(), result.resolved(LineMergeSide::Ours));
        QCOMPARE(view.theirsText()->toPlainText(), result.resolved(LineMergeSide::Theirs));
        QCOMPARE(view.oursText()->accessibleName(), u"Mine"_s);
        QVERIFY(view.oursText()->isReadOnly());
        // Only the conflicting line is marked on each side.
        QCOMPARE(view.oursText()->extraSelections().size(), 1);
        QCOMPARE(view.theirsText()->extraSelections().size(), 1);

        QSignalSpy chosen(&view, &MergeConflictView::sideChosen);
        view.takeTheirsButton()->click();
        view.keepOursButton()->click();
        QCOMPARE(chosen.size(), 2);
        // One sideChosen per click, in click order, each carrying the chosen side.
        QCOMPARE(chosen.at(0).at(0).value<LineMergeSide>(), LineMergeSide::Theirs);
        QCOMPARE(chosen.at(1).at(0).value<LineMergeSide>(), LineMergeSide::Ours);
        QSignalSpy editing(&view, &MergeConflictView::editBothChosen);
        QCOMPARE(view.editBothButton()->text(), u"Edit Both"_s);
        view.editBothButton()->click();
        QCOMPARE(editing.size(), 1);
    }

    void editorPaneShowsAConflictUntilASideIsTaken_data()
    {
        QTest::addColumn<QString>("theirsLabel");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("screenshot");
        QTest::addColumn<bool>("editBoth");
        QTest::newRow("the agent's edit")
            << u"Agent's"_s
            << u"The agent changed bible/harbour.md while you were editing it: your text is "
               u"kept, and the agent's version is beside it."_s
            << u"editor-pane-conflict"_s << false;
        QTest::newRow("another clone's save")
            << u"Theirs"_s
            << u"Someone else saved bible/harbour.md while you were editing it, and both of you "
               u"changed the same part: your text is kept, and theirs is beside it."_s
            << u"editor-pane-conflict-clone"_s << true;
    }

    // The pane shows the conflict in place of the file until a side is taken, then the file.
    void editorPaneShowsAConflictUntilASideIsTaken()
    {
        QFETCH(QString, theirsLabel);
        QFETCH(QString, message);
        QFETCH(QString, screenshot);
        // Clears stored chats so files left by earlier runs cannot change the session built here.
        QDir(ChatStore::chatsRoot()).removeRecursively();
        TempTree clone;
        const QString path = u"bible/harbour.md"_s;
        QVERIFY(clone.write(u"slatebox.yaml"_s, "type: film\ntitle: Harbour\n"));
        // The file on disk holds mine, the text the user has been editing.
        QVERIFY(clone.write(path, mine.toUtf8()));
        const LoadedProject loaded = ProjectLoader::read(clone.root(), u"alice"_s, u"harbour"_s);
        ProjectSession session(loaded.title, loaded.slug, loaded.org, loaded.type, loaded.sections,
                               QStringList{path});
        EditorPaneView pane(session, nullptr);
        pane.resize(760, 360);
        pane.show();
        // Before any conflict, the pane shows the file in a SourceEditor.
        QVERIFY(pane.content()->findChild<SourceEditor *>());

        MergeConflict conflict{LineMerge::merge3(base, mine, theirs), mine, u"Mine"_s, theirsLabel,
                               message};
        // Adding the conflict is enough to make the pane swap its content for a MergeConflictView.
        session.mergeConflicts().add(path, conflict);
        auto *view = qobject_cast<MergeConflictView *>(pane.content());
        QVERIFY(view);
        QCOMPARE(view->takeTheirsButton()->text(), u"Take "_s + theirsLabel);
        Screenshots::save(&pane, screenshot);

        QFETCH(bool, editBoth);
        if (editBoth) {
            // Edit Both writes the whole text with conflict markers labelled Mine, Base and the
            // theirs label, so both versions can be edited by hand.
            view->editBothButton()->click();
            QCOMPARE(session.files().index().value(path).contents,
                     conflict.result.textWithMarkers(u"Mine", u"Base", theirsLabel));
            QVERIFY(session.files().index().value(path).contents.contains(u"<<<<<<< Mine\n"_s));
        } else {
            view->takeTheirsButton()->click();
            QCOMPARE(session.files().index().value(path).contents,
                     conflict.result.resolved(LineMergeSide::Theirs));
        }
        // Either choice leaves the file dirty and removes its conflict; the SourceEditor is waited
        // for with QTRY, since the pane may bring it back after the click returns.
        QVERIFY(session.files().dirtyPaths().contains(path));
        QVERIFY(!session.mergeConflicts().contains(path));
        QTRY_VERIFY(pane.content()->findChild<SourceEditor *>());
    }
};

QTEST_MAIN(tst_MergeConflictView)
#include "tst_MergeConflictView.moc"
