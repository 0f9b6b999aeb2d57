/*
 * Exercises the agent pane widget against a live project session, one behaviour per test slot.
 * Each test builds a fresh session in init(), seeds its conversations, composer drafts and busy
 * state, and then calls showPane() to construct and expose the view on that session. The tests
 * then drive it the way a user would: mouse, keys, drags, wheel events, the clipboard and
 * context-menu actions. They check both the widgets that result and the session model. cleanup()
 * destroys the pane before the session, and the shared helpers look up tabs and conversations
 * through the pane and the session.
 */
#include <functional>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QWheelEvent>

#include "core/agent/AgentConversation.h"
#include "core/agent/AgentMessage.h"
#include "core/agent/UuidText.h"
#include "core/project/ProjectFile.h"
#include "core/session/ProjectSession.h"
#include "ui/agent/AgentPaneView.h"
#include "ui/agent/AttachmentThumbnail.h"
#include "ui/agent/ComposerTextEdit.h"
#include "ui/agent/ComposerView.h"
#include "ui/agent/ContextUsageRing.h"
#include "ui/agent/ConversationTab.h"
#include "ui/agent/ConversationTabStrip.h"
#include "ui/agent/SlashSuggestionList.h"
#include "ui/agent/TranscriptTabs.h"
#include "ui/agent/TranscriptTextView.h"
#include "ui/support/DragOnto.h"
#include "ui/support/LinkPoint.h"
#include "ui/support/Screenshots.h"
#include "ui/widgets/AccessibleRole.h"
#include "ui/widgets/ErrorLabel.h"
#include "ui/widgets/TabDragMime.h"

using namespace Qt::StringLiterals;

namespace {

// Flattens a menu into comparable strings: a separator becomes "--", and a disabled action gets "
// (off)" after its text, so a whole menu's enablement fits in one QCOMPARE.
QStringList menuItems(QMenu *menu)
{
    QStringList items;
    for (const QAction *action : menu->actions()) {
        if (action->isSeparator())
            items << u"--"_s;
        else
            items << action->text() + (action->isEnabled() ? u""_s : u" (off)"_s);
    }
    return items;
}

// A missing child counts as not shown. A test can therefore ask about a widget the pane may never
// have built without dereferencing null.
bool shown(const QWidget *pane, const QString &objectName)
{
    const auto *widget = pane->findChild<QWidget *>(objectName);
    return widget && widget->isVisible();
}

// Thin wrapper so data-driven rows can pass a key and optional modifiers through one call.
void pressKey(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyClick(widget, key, modifiers);
}

} // namespace

// Where the focus is when a key is pressed: given the pane and a conversation that is not active.
using FocusTarget = std::function<QWidget *(AgentPaneView &pane, const QUuid &other)>;
// Registers the callable type with the meta-type system so QTest::addColumn and QFETCH can carry
// it through the data table.
Q_DECLARE_METATYPE(FocusTarget)

class tst_AgentPaneView : public QObject {
    Q_OBJECT

private slots:
    // Runs once for the whole test binary, before any init().
    void initTestCase();
    // Gives every test its own session, so no conversation, draft or busy flag leaks between tests
    // or data rows.
    void init();
    // Destroys the view and the session after every test, in a fixed order.
    void cleanup();

    void aTurnInAnotherTabBlocksOnlySending();
    void tabMenuEnablement();
    void closeAllLeavesOneFreshTab();
    void draggingReordersLive();
    void tabAndTextDragsStayApart();
    void tabDragCarriesTheConversationsUuidText();
    void tabsTellAssistiveToolsWhichIsSelected();
    void wheelScrollsAnOverflowingStrip_data();
    void wheelScrollsAnOverflowingStrip();
    void renameInPlace_data();
    void renameInPlace();
    void tabAnswersClicksAndKeys_data();
    void tabAnswersClicksAndKeys();
    void slashSuggestionsComplete();
    void composerKeys_data();
    void composerKeys();
    void ctrlReturnSendsFromAnywhereInThePane_data();
    void ctrlReturnSendsFromAnywhereInThePane();
    void doubleClickOnStopSendsNoDraft();
    void typingLeavesTheContextEstimateAlone();
    void escapeLeavesEditing();
    void attachingPhotos();
    void pastedImagesBecomeAttachments();
    void ringShowsADotWithoutUsage();
    void eachTabKeepsItsTranscript();
    void linksToProjectFilesOpenThem();
    void screenshots();

private:
    AgentPaneView &showPane();
    // Looks the tab up by conversation id on every call. Tabs can be rebuilt or reordered, so
    // holding a pointer would not follow them.
    ConversationTab *tab(const QUuid &id) const { return m_pane->tabStrip()->tabFor(id); }
    // Indexes the session's conversation list in its current order, which drag and close
    // operations change.
    AgentConversation *conversation(int index) const
    {
        return m_session->agentPane().conversations()[index];
    }

    // The model under test. Each test seeds it before showPane() so the pane starts from that
    // state.
    std::unique_ptr<ProjectSession> m_session;
    // Built only by showPane(). Tests that never call it leave this null, and cleanup() tolerates
    // that.
    std::unique_ptr<AgentPaneView> m_pane;
    // Scratch directory for files the attachment test writes. It is removed with the test object.
    QTemporaryDir m_files;
};

void tst_AgentPaneView::initTestCase()
{
    // Installed before any widget exists, so the accessibility interfaces the tab test queries use
    // the project's roles.
    AccessibleRole::installFactory();
    // Nothing listens here: a turn that starts fails at once without leaving the machine.
    QSettings().setValue(u"apiBaseURL"_s, u"http://127.0.0.1:9/"_s);
}

void tst_AgentPaneView::init()
{
    m_session =
        std::make_unique<ProjectSession>(u"Harbour"_s, u"harbour"_s, u"alice"_s, ProjectType::Film,
                                         QList<SidebarSection>(), QStringList());
}

void tst_AgentPaneView::cleanup()
{
    // The pane is constructed from a reference to *m_session, so it must go first; resetting the
    // session first would leave the view referring to a destroyed model.
    m_pane.reset();
    m_session.reset();
}

AgentPaneView &tst_AgentPaneView::showPane()
{
    // Constructing after seeding means the view reads the session's current state. Changes made
    // afterwards reach it only through the session's own updates.
    m_pane = std::make_unique<AgentPaneView>(*m_session);
    // A narrow, tall pane, so nine tabs overflow the strip and forty replies overflow the
    // transcript.
    m_pane->resize(336, 640);
    m_pane->show();
    // Only warns on failure, so a headless run can go on to the visibility assertions, which
    // report the real cause.
    if (!QTest::qWaitForWindowExposed(m_pane.get()))
        qWarning("pane not exposed");
    return *m_pane;
}

// Tab A runs a turn while B is shown: B can be typed into and closed, but nothing is sent.
void tst_AgentPaneView::aTurnInAnotherTabBlocksOnlySending()
{
    // The session starts with one conversation. It becomes A, the one whose turn runs.
    AgentConversation *a = m_session->agentPane().activeConversation();
    a->appendMessage(AgentMessage::user(u"Rewrite the pilot"_s));
    // newConversation() also makes B active (the accessibility test shows the new tab selected),
    // so B is what the pane shows.
    AgentConversation *b = m_session->newConversation();
    b->appendMessage(AgentMessage::user(u"What is the tone?"_s));
    b->setComposer(u"And the ending?"_s);
    // Busy flag, busy conversation id and activity text together describe a turn running in A.
    m_session->agentPane().setAgentBusy(true);
    m_session->agentPane().setBusyConversationId(a->id());
    m_session->agentPane().setAgentActivity(u"Thinking"_s);
    AgentPaneView &pane = showPane();

    // With the turn in another tab, a notice replaces the stop button, and Send stays visible but
    // disabled.
    QVERIFY(shown(&pane, u"agent-busy-elsewhere"_s));
    auto *send = pane.findChild<QAbstractButton *>(u"agent-send"_s);
    QVERIFY(send->isVisible());
    QVERIFY(!send->isEnabled());
    QVERIFY(!shown(&pane, u"agent-stop"_s));

    TranscriptTextView *transcript = pane.transcripts()->currentView();
    // Renders pending transcript content now, so the plain-text checks see the whole conversation.
    transcript->flush();
    const QString text = transcript->toPlainText();
    // B's transcript must offer no Edit links and no activity line while any turn is running.
    QVERIFY2(!text.contains(u"Edit"_s), qPrintable(text));
    QVERIFY2(!text.contains(u"Thinking"_s), qPrintable(text));

    // Only the busy conversation's tab loses its close button.
    QVERIFY(tab(b->id())->findChild<QWidget *>(u"agent-tab-close"_s)->isVisible());
    QVERIFY(!tab(a->id())->findChild<QWidget *>(u"agent-tab-close"_s)->isVisible());
    std::unique_ptr<QMenu> menu(pane.tabStrip()->contextMenuFor(a->id()));
    // For the busy A, Regenerate and Close are off, while Close Others and Close All stay on.
    QCOMPARE(menuItems(menu.get()),
             (QStringList{u"Rename…"_s, u"Regenerate (off)"_s, u"--"_s, u"Close (off)"_s,
                          u"Close Others"_s, u"Close All"_s}));

    // Back on A: the stop button and the activity line; still no Edit links.
    m_session->agentPane().setActiveConversationId(a->id());
    // The stop button may appear only after an update is processed, so the check polls.
    QTRY_VERIFY(shown(&pane, u"agent-stop"_s));
    QVERIFY(!shown(&pane, u"agent-busy-elsewhere"_s));
    QVERIFY(!shown(&pane, u"agent-send"_s));
    QTRY_VERIFY(pane.transcripts()->currentView()->toPlainText().contains(u"Thinking"_s));
}

void tst_AgentPaneView::tabMenuEnablement()
{
    // A fresh session has exactly one empty conversation.
    AgentPaneView &pane = showPane();
    const QUuid only = m_session->agentPane().activeConversationId();
    std::unique_ptr<QMenu> menu(pane.tabStrip()->contextMenuFor(only));
    // With one empty tab, Regenerate (nothing to regenerate) and Close Others (no other tab) are
    // off.
    QCOMPARE(menuItems(menu.get()),
             (QStringList{u"Rename…"_s, u"Regenerate (off)"_s, u"--"_s, u"Close"_s,
                          u"Close Others (off)"_s, u"Close All"_s}));

    // A message and a second conversation make Regenerate and Close Others available for the first
    // tab.
    m_session->agentPane().activeConversation()->appendMessage(AgentMessage::user(u"Hello"_s));
    m_session->newConversation();
    // The menu is rebuilt for each request, so it reflects the new state rather than the old one.
    menu.reset(pane.tabStrip()->contextMenuFor(only));
    QCOMPARE(menuItems(menu.get()), (QStringList{u"Rename…"_s, u"Regenerate"_s, u"--"_s, u"Close"_s,
                                                 u"Close Others"_s, u"Close All"_s}));
}

void tst_AgentPaneView::closeAllLeavesOneFreshTab()
{
    AgentPaneView &pane = showPane();
    m_session->agentPane().activeConversation()->appendMessage(AgentMessage::user(u"Hello"_s));
    m_session->newConversation();
    std::unique_ptr<QMenu> menu(pane.tabStrip()->contextMenuFor(conversation(0)->id()));
    // Close All is the last action, as the menu order checked above shows.
    menu->actions().last()->trigger();
    // Closing everything still leaves one conversation, new and empty, with a tab that matches it.
    QCOMPARE(m_session->agentPane().conversations().size(), 1);
    QVERIFY(conversation(0)->messages().isEmpty());
    QCOMPARE(pane.tabStrip()->tabs().size(), 1);
    QCOMPARE(pane.tabStrip()->tabs().front()->conversationId(), conversation(0)->id());
}

// A dragged tab takes the place of each tab it passes over; the drop ends the drag, and a drag
// that ends elsewhere leaves nothing behind to move later.
void tst_AgentPaneView::draggingReordersLive()
{
    // The three ids start in order a, b, c. Each new conversation is appended.
    const QUuid a = m_session->agentPane().activeConversationId();
    const QUuid b = m_session->newConversation()->id();
    const QUuid c = m_session->newConversation()->id();
    AgentPaneView &pane = showPane();
    // Reads the session's order, not the strip's: a live drag must reorder the model itself.
    const auto order = [this] {
        QList<QUuid> ids;
        for (const AgentConversation *each : m_session->agentPane().conversations())
            ids << each->id();
        return ids;
    };
    // Sends only a drag-enter carrying a's tab data to the target. The move happens on enter; no
    // drop is needed.
    const auto dragOver = [this, a](ConversationTab *target) {
        const std::unique_ptr<QMimeData> data(tab(a)->makeDragData());
        QDragEnterEvent enter(QPoint(4, 4), Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QCOMPARE(enter.dropAction(), Qt::MoveAction);
    };

    // Emitting the signal directly starts a drag without running a platform drag loop.
    emit tab(a)->dragStarted();
    QCOMPARE(pane.tabStrip()->draggingTabId(), std::make_optional(a));
    // a passes over c and takes c's place: from a, b, c the order becomes b, c, a.
    dragOver(tab(c));
    QCOMPARE(order(), (QList<QUuid>{b, c, a}));
    // Then over b, now first: a takes that slot, giving a, b, c again.
    dragOver(tab(b));
    QCOMPARE(order(), (QList<QUuid>{a, b, c}));
    dragOver(tab(a)); // its own tab: nothing moves
    QCOMPARE(order(), (QList<QUuid>{a, b, c}));
    // The strip's widgets follow the model order as well.
    QCOMPARE(pane.tabStrip()->tabs(), (QList<ConversationTab *>{tab(a), tab(b), tab(c)}));

    // A drop clears the dragging id.
    emit tab(a)->dropped();
    QCOMPARE(pane.tabStrip()->draggingTabId(), std::nullopt);
    emit tab(b)->dragStarted();
    // A drag that finishes without a drop also clears it. The next enter on c then moves nothing,
    // because no tab is being dragged.
    emit tab(b)->dragFinished();
    QCOMPARE(pane.tabStrip()->draggingTabId(), std::nullopt);
    dragOver(tab(c));
    QCOMPARE(order(), (QList<QUuid>{a, b, c}));
}

// A tab's drag is only ever a tab's: text dragged out of the composer over a tab is refused (a
// move accepted there would cut it from the field), and a tab dropped on the composer inserts
// nothing.
void tst_AgentPaneView::tabAndTextDragsStayApart()
{
    const QUuid a = m_session->agentPane().activeConversationId();
    const QUuid b = m_session->newConversation()->id();
    AgentPaneView &pane = showPane();
    ComposerTextEdit *field = pane.composer()->field();
    // Typing puts the draft into the composer so the drags can be checked against it.
    QTest::keyClicks(field, u"Draft"_s);

    QMimeData text;
    text.setText(u"Draft"_s);
    // Plain text dragged as a move over a tab must be refused.
    QVERIFY(!dragOnto(tab(a), &text, Qt::MoveAction));

    const std::unique_ptr<QMimeData> tabData(tab(b)->makeDragData());
    // A tab's drag data over the composer's viewport must be refused too. The draft stays as typed
    // and no attachment is added.
    QVERIFY(!dragOnto(field->viewport(), tabData.get(), Qt::CopyAction));
    QCOMPARE(field->toPlainText(), u"Draft"_s);
    QVERIFY(m_session->agentPane().activeConversation()->pendingAttachments().isEmpty());
}

void tst_AgentPaneView::tabDragCarriesTheConversationsUuidText()
{
    const QUuid id = m_session->agentPane().activeConversationId();
    AgentPaneView &pane = showPane();
    // The pane only has to exist so the tab is built; the test talks to the tab directly.
    Q_UNUSED(pane);
    const std::unique_ptr<QMimeData> data(tab(id)->makeDragData());
    // The tab MIME payload holds the id in UuidText's form, UTF-8 encoded.
    QCOMPARE(QString::fromUtf8(data->data(TabDragMime::conversationTab)), UuidText::toString(id));
}

// A screen reader hears which tab is the current one, and hears it move.
void tst_AgentPaneView::tabsTellAssistiveToolsWhichIsSelected()
{
    const QUuid a = m_session->agentPane().activeConversationId();
    const QUuid b = m_session->newConversation()->id();
    AgentPaneView &pane = showPane();
    Q_UNUSED(pane);
    // Returns (selectable, selected) from the tab's accessible state. Both are compared so a tab
    // that is not selectable cannot pass as merely unselected.
    const auto selected = [this](const QUuid &id) {
        QAccessibleInterface *tabInterface = QAccessible::queryAccessibleInterface(tab(id));
        return std::make_pair(bool(tabInterface->state().selectable),
                              bool(tabInterface->state().selected));
    };
    // Tabs report the page-tab role through the factory installed in initTestCase().
    QCOMPARE(QAccessible::queryAccessibleInterface(tab(a))->role(), QAccessible::PageTab);
    QCOMPARE(selected(a), std::make_pair(true, false));
    // b is active after newConversation(), so b is the selected tab.
    QCOMPARE(selected(b), std::make_pair(true, true));
    // Changing the active conversation in the model must move the selected state with no event
    // processing in between.
    m_session->agentPane().setActiveConversationId(a);
    QCOMPARE(selected(a), std::make_pair(true, true));
    QCOMPARE(selected(b), std::make_pair(true, false));
}

void tst_AgentPaneView::wheelScrollsAnOverflowingStrip_data()
{
    // angleDelta, in eighths of a degree: 120 is one notch of a mouse wheel.
    QTest::addColumn<QPoint>("angle");
    QTest::addColumn<QPoint>("pixels");
    // A notch down (negative y) must scroll the horizontal strip forward.
    QTest::newRow("wheel turned down") << QPoint(0, -120) << QPoint();
    // A horizontal tilt (negative x) scrolls forward as well.
    QTest::newRow("wheel tilted right") << QPoint(-120, 0) << QPoint();
    // A touchpad sends pixel deltas alongside a smaller angle.
    QTest::newRow("touchpad swipe") << QPoint(0, -60) << QPoint(0, -30);
}

void tst_AgentPaneView::wheelScrollsAnOverflowingStrip()
{
    QFETCH(QPoint, angle);
    QFETCH(QPoint, pixels);
    // Nine tabs with long titles overflow the 336-pixel pane, which gives the strip a horizontal
    // scroll range.
    for (int i = 0; i < 8; ++i)
        m_session->newConversation()->setCustomTitle(u"Chat number %1"_s.arg(i));
    m_session->agentPane().setActiveConversationId(conversation(0)->id());
    AgentPaneView &pane = showPane();
    auto *scroll = pane.tabStrip()->findChild<QScrollArea *>();
    QScrollBar *bar = scroll->horizontalScrollBar();
    // The range appears only after layout, so the check polls.
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(0);

    QWidget *viewport = scroll->viewport();
    const QPointF at(viewport->width() / 2, viewport->height() / 2);
    // Sent straight to the scroll area's viewport. This bypasses any widget under the point, so
    // the test exercises the strip's own wheel handling.
    QWheelEvent wheel(at, viewport->mapToGlobal(at), pixels, angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    QVERIFY(bar->value() > 0);
    const int scrolled = bar->value();

    // The negated event must bring the bar back exactly to 0, and the forward step must not go
    // past the maximum.
    QWheelEvent back(at, viewport->mapToGlobal(at), -pixels, -angle, Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &back);
    QCOMPARE(bar->value(), 0);
    QVERIFY(scrolled <= bar->maximum());
}

void tst_AgentPaneView::renameInPlace_data()
{
    QTest::addColumn<QString>("customTitle");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("expectedDraft");
    QTest::addColumn<QString>("expectedTitle");
    // The draft shows the current custom title, and Return saves the new one.
    QTest::newRow("custom title, renamed")
        << u"Pilot notes"_s << u"Act two"_s << Qt::Key_Return << u"Pilot notes"_s << u"Act two"_s;
    // With no custom title, the draft is the title taken from the first user message.
    QTest::newRow("first-line title, renamed")
        << QString() << u"Tone"_s << Qt::Key_Return << u"What is the tone?"_s << u"Tone"_s;
    // Saving an empty name drops the custom title, and the title falls back to the first message.
    QTest::newRow("cleared removes the custom title")
        << u"Pilot notes"_s << QString() << Qt::Key_Return << u"Pilot notes"_s
        << u"What is the tone?"_s;
    // Escape cancels: the title is unchanged even though other text was typed.
    QTest::newRow("escape keeps the title")
        << u"Pilot notes"_s << u"Other"_s << Qt::Key_Escape << u"Pilot notes"_s << u"Pilot notes"_s;
}

void tst_AgentPaneView::renameInPlace()
{
    QFETCH(QString, customTitle);
    QFETCH(QString, typed);
    QFETCH(Qt::Key, key);
    QFETCH(QString, expectedDraft);
    QFETCH(QString, expectedTitle);
    AgentConversation *chat = m_session->agentPane().activeConversation();
    chat->appendMessage(AgentMessage::user(u"What is the tone?"_s));
    // An empty column value means no custom title is set at all.
    if (!customTitle.isEmpty())
        chat->setCustomTitle(customTitle);
    AgentPaneView &pane = showPane();

    ConversationTab *chatTab = tab(chat->id());
    // Double click at x = 12, vertically centred, to land on the title rather than a close button.
    QTest::mouseDClick(chatTab, Qt::LeftButton, {}, QPoint(12, chatTab->height() / 2));
    QCOMPARE(pane.tabStrip()->renamingTabId(), std::make_optional(chat->id()));
    auto *field = chatTab->findChild<QLineEdit *>(u"agent-tab-rename"_s);
    QVERIFY(field->isVisible());
    QCOMPARE(field->text(), expectedDraft);
    // The placeholder shows when the field is cleared, as in the "cleared" row.
    QCOMPARE(field->placeholderText(), u"Name"_s);

    // Clear the prefilled draft first, so the typed text replaces it rather than adding to it.
    field->selectAll();
    field->del();
    QTest::keyClicks(field, typed);
    pressKey(field, key);
    // Return and Escape both end renaming and hide the field; only the title differs between them.
    QCOMPARE(pane.tabStrip()->renamingTabId(), std::nullopt);
    QVERIFY(!field->isVisible());
    QCOMPARE(chat->title(), expectedTitle);
    // The tab's label and the model's title must agree.
    QCOMPARE(chatTab->title(), expectedTitle);
}

// A tab is chosen by a click, Return or Space; F2 renames it as a double click does.
void tst_AgentPaneView::tabAnswersClicksAndKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<bool>("renaming");
    // 0 stands for a mouse click, not a key.
    QTest::newRow("click") << 0 << true << false;
    QTest::newRow("return") << int(Qt::Key_Return) << true << false;
    QTest::newRow("space") << int(Qt::Key_Space) << true << false;
    QTest::newRow("F2") << int(Qt::Key_F2) << false << true;
    // An unrelated key neither activates the tab nor starts a rename.
    QTest::newRow("other key") << int(Qt::Key_A) << false << false;
}

void tst_AgentPaneView::tabAnswersClicksAndKeys()
{
    QFETCH(int, key);
    QFETCH(bool, chosen);
    QFETCH(bool, renaming);
    const QUuid first = m_session->agentPane().activeConversationId();
    // The second conversation becomes active, so choosing the first one shows up as a change of
    // the active id.
    const QUuid second = m_session->newConversation()->id();
    AgentPaneView &pane = showPane();
    ConversationTab *firstTab = tab(first);
    if (key == 0)
        QTest::mouseClick(firstTab, Qt::LeftButton, {}, QPoint(12, firstTab->height() / 2));
    else
        pressKey(firstTab, Qt::Key(key));
    // When the tab is not chosen, the active conversation stays the second one.
    QCOMPARE(m_session->agentPane().activeConversationId(), chosen ? first : second);
    QCOMPARE(pane.tabStrip()->renamingTabId(), renaming ? std::make_optional(first) : std::nullopt);
    QCOMPARE(firstTab->isRenaming(), renaming);
}

void tst_AgentPaneView::slashSuggestionsComplete()
{
    FileIndex files;
    // Two skill files in the index, each with front matter that carries a description.
    for (const QString &path : {u".slatebox/skills/logline.md"_s, u".slatebox/skills/beats.md"_s})
        files.insert(path,
                     ProjectFile(path, std::nullopt, u"---\ndescription: A skill\n---\nBody\n"_s));
    // The files are indexed before the pane exists, so the pane builds the suggestion list from
    // them.
    m_session->files().setIndex(files);
    AgentPaneView &pane = showPane();
    ComposerTextEdit *field = pane.composer()->field();
    auto *list = pane.findChild<SlashSuggestionList *>(u"agent-slash-suggestions"_s);
    QVERIFY(!list->isVisible());

    // A lone slash at the start of the draft opens the list with one command for each skill file.
    QTest::keyClicks(field, u"/"_s);
    QVERIFY(list->isVisible());
    QCOMPARE(list->commands().size(), 2);
    // A row's object name is built from the skill file's base name.
    auto *row = list->findChild<QAbstractButton *>(u"agent-slash-logline"_s);
    QVERIFY(row);
    row->click();
    // Choosing a command writes it, with a trailing space, to both the model's composer and the
    // field, and closes the list.
    QCOMPARE(m_session->agentPane().activeConversation()->composer(), u"/logline "_s);
    QCOMPARE(field->toPlainText(), u"/logline "_s);
    QVERIFY(!list->isVisible());
}

void tst_AgentPaneView::composerKeys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QString>("composerAfter");
    QTest::newRow("Return sends") << u"Roll shot 3"_s << Qt::KeyboardModifiers() << true
                                  << QString();
    QTest::newRow("only spaces are not sent")
        << u"   "_s << Qt::KeyboardModifiers() << false << u"   "_s;
    QTest::newRow("Shift+Return adds a line")
        << u"Roll"_s << Qt::KeyboardModifiers(Qt::ShiftModifier) << false << u"Roll\n"_s;
    QTest::newRow("Ctrl+Return sends")
        << u"Roll shot 3"_s << Qt::KeyboardModifiers(Qt::ControlModifier) << true << QString();
}

void tst_AgentPaneView::composerKeys()
{
    QFETCH(QString, text);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, sent);
    QFETCH(QString, composerAfter);
    AgentPaneView &pane = showPane();
    ComposerTextEdit *field = pane.composer()->field();
    // Focus first, so the keys go through the field's own key handling.
    field->setFocus();
    QTest::keyClicks(field, text);
    pressKey(field, Qt::Key_Return, modifiers);
    AgentConversation *chat = m_session->agentPane().activeConversation();
    // Sending appends the user message to the still-empty conversation.
    QCOMPARE(chat->messages().isEmpty(), !sent);
    if (sent)
        QCOMPARE(chat->messages().front().text, text);
    QCOMPARE(chat->composer(), composerAfter);
    // The widget and the model's draft must agree after every key.
    QCOMPARE(field->toPlainText(), composerAfter);
}

void tst_AgentPaneView::ctrlReturnSendsFromAnywhereInThePane_data()
{
    QTest::addColumn<FocusTarget>("target");
    // Focus on the other conversation's tab. Sending must not switch to it.
    QTest::newRow("a tab") << FocusTarget([](AgentPaneView &pane, const QUuid &other) -> QWidget * {
        return pane.tabStrip()->tabFor(other);
    });
    QTest::newRow("the transcript") << FocusTarget([](AgentPaneView &pane, const QUuid &) {
        return static_cast<QWidget *>(pane.transcripts()->currentView());
    });
    QTest::newRow("the attach button") << FocusTarget([](AgentPaneView &pane, const QUuid &) {
        return pane.findChild<QWidget *>(u"agent-attach"_s);
    });
}

void tst_AgentPaneView::ctrlReturnSendsFromAnywhereInThePane()
{
    QFETCH(FocusTarget, target);
    AgentConversation *chat = m_session->agentPane().activeConversation();
    // Making another conversation moves the active id to it, so the next line restores the first
    // as active.
    const QUuid other = m_session->newConversation()->id();
    m_session->agentPane().setActiveConversationId(chat->id());
    chat->setComposer(u"Roll shot 3"_s);
    AgentPaneView &pane = showPane();
    pane.activateWindow();
    // Key events need an active window so that setFocus takes effect.
    QVERIFY(QTest::qWaitForWindowActive(&pane));
    QWidget *focused = target(pane, other);
    QVERIFY(focused);
    focused->setFocus();
    QTest::keyClick(focused, Qt::Key_Return, Qt::ControlModifier);
    // One send leaves two messages: the user's and the one the turn adds when it fails at once,
    // because nothing answers at the configured URL.
    QCOMPARE(chat->messages().size(), 2);
    QCOMPARE(chat->messages().front().text, u"Roll shot 3"_s);
    // The send goes to the active conversation, wherever the focus was.
    QCOMPARE(m_session->agentPane().activeConversationId(), chat->id());
}

// Stop turns into Send under the pointer at once; the second press of a double click must not
// send what was typed while the turn ran.
void tst_AgentPaneView::doubleClickOnStopSendsNoDraft()
{
    AgentConversation *chat = m_session->agentPane().activeConversation();
    chat->appendMessage(AgentMessage::user(u"Rewrite the pilot"_s));
    chat->setComposer(u"Then the finale"_s);
    m_session->agentPane().setAgentBusy(true);
    m_session->agentPane().setBusyConversationId(chat->id());
    AgentPaneView &pane = showPane();
    auto *stop = pane.findChild<QAbstractButton *>(u"agent-stop"_s);
    auto *send = pane.findChild<QAbstractButton *>(u"agent-send"_s);
    // Stop appears only once the busy state has been applied, so the check polls.
    QTRY_VERIFY(stop->isVisible());
    // The turn ends as soon as Stop is pressed, as a turn still reading its history does.
    connect(stop, &QAbstractButton::clicked, this, [this] {
        m_session->agentPane().setAgentBusy(false);
        m_session->agentPane().setBusyConversationId(std::nullopt);
    });

    const QPoint centre = stop->rect().center();
    // The first click ends the turn, and Send replaces Stop under the same point.
    QTest::mouseClick(stop, Qt::LeftButton, {}, centre);
    QVERIFY(send->isVisible());
    QVERIFY(send->isEnabled());
    // Qt delivers the second press of a double click as a MouseButtonDblClick. Sending that press
    // and then a release on Send imitates it arriving at the new button.
    QMouseEvent secondPress(QEvent::MouseButtonDblClick, QPointF(centre),
                            send->mapToGlobal(QPointF(centre)), Qt::LeftButton, Qt::LeftButton,
                            Qt::NoModifier);
    QApplication::sendEvent(send, &secondPress);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(centre),
                        send->mapToGlobal(QPointF(centre)), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(send, &release);
    // Nothing was sent: still one message, and the draft is intact.
    QCOMPARE(chat->messages().size(), 1);
    QCOMPARE(chat->composer(), u"Then the finale"_s);

    // A single click later still sends.
    QTest::mouseClick(send, Qt::LeftButton, {}, centre);
    // One later send adds two messages, the same count a single send leaves in
    // ctrlReturnSendsFromAnywhereInThePane: from 1 to 3.
    QCOMPARE(chat->messages().size(), 3);
}

// The estimate counts the conversation, the files and the model, never the draft.
void tst_AgentPaneView::typingLeavesTheContextEstimateAlone()
{
    AgentPaneView &pane = showPane();
    // Single-shot refresh of the context estimate. Its being active means a recount is pending.
    auto *refresh = pane.findChild<QTimer *>(u"agent-context-refresh"_s);
    QVERIFY(refresh);
    // Wait for the refresh that showing the pane may start, so the check below starts from idle.
    QTRY_VERIFY(!refresh->isActive());
    ComposerTextEdit *field = pane.composer()->field();
    field->setFocus();
    QTest::keyClicks(field, u"A longer draft"_s);
    QVERIFY(!refresh->isActive());

    // Flipping the auto setting is an input that does count, and it must schedule a refresh.
    m_session->agentPane().setAgentAuto(!m_session->agentPane().agentAuto());
    QVERIFY(refresh->isActive());
}

void tst_AgentPaneView::escapeLeavesEditing()
{
    AgentConversation *chat = m_session->agentPane().activeConversation();
    AgentMessage question = AgentMessage::user(u"First try"_s);
    chat->appendMessage(question);
    chat->appendMessage(AgentMessage::assistant(u"Answer"_s));
    chat->setComposer(u"Draft"_s);
    AgentPaneView &pane = showPane();
    // Editing is started after the view exists, so the view must respond to the model's change.
    m_session->beginEditing(question.id);
    QTRY_VERIFY(shown(&pane, u"agent-edit-cancel"_s));
    // While editing, the composer holds the message being edited, not the draft.
    QCOMPARE(pane.composer()->field()->toPlainText(), u"First try"_s);

    pressKey(pane.composer()->field(), Qt::Key_Escape);
    QCOMPARE(chat->editingMessageId(), std::nullopt);
    QVERIFY(!shown(&pane, u"agent-edit-cancel"_s));
    // Escape ends editing and brings back the draft that was there before.
    QCOMPARE(pane.composer()->field()->toPlainText(), u"Draft"_s);
}

void tst_AgentPaneView::attachingPhotos()
{
    const QString photo = m_files.filePath(u"mara.jpg"_s);
    // A large 4000 by 3000 image. Stored at 1568 by 1176, it is scaled by 0.392 and keeps its 4:3
    // ratio.
    QImage(4000, 3000, QImage::Format_RGB32).save(photo);
    const QString notAnImage = m_files.filePath(u"notes.png"_s);
    QFile file(notAnImage);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not an image");
    file.close();
    AgentPaneView &pane = showPane();
    // Replaces the file dialog, so a click on attach picks these two paths at once.
    pane.setFilePicker([&](QWidget *) { return QStringList{photo, notAnImage}; });

    pane.findChild<QAbstractButton *>(u"agent-attach"_s)->click();
    // Attaching finishes after the click returns, so the check polls.
    QTRY_VERIFY(!m_session->agentPane().activeConversation()->pendingAttachments().isEmpty());
    const QList<ChatAttachment> pending =
        m_session->agentPane().activeConversation()->pendingAttachments();
    // Only the real image is attached; the PNG-named text file is refused.
    QCOMPARE(pending.size(), 1);
    QCOMPARE(pending[0].name, u"mara.jpg"_s);
    QCOMPARE(pending[0].mediaType, u"image/jpeg"_s);
    // Decodes the attachment's base64 data back into an image to check the size it was stored at.
    const QImage stored =
        QImage::fromData(QByteArray::fromBase64(pending[0].dataBase64.toLatin1()));
    QCOMPARE(stored.size(), QSize(1568, 1176));
    QVERIFY(shown(&pane, u"agent-attachments"_s));
    // The file that is no image is named, not dropped without a word.
    auto *refused = pane.findChild<ErrorLabel *>(u"agent-attach-refused"_s);
    QVERIFY(refused && refused->isVisible());
    QVERIFY2(refused->message().contains(u"“notes.png”"_s), qPrintable(refused->message()));
    QVERIFY(!refused->message().contains(u"mara.jpg"_s));

    // The first button inside the attachments row is taken to be the remove button of the single
    // thumbnail.
    auto *remove =
        pane.findChild<QWidget *>(u"agent-attachments"_s)->findChild<QAbstractButton *>();
    QVERIFY(remove);
    remove->click();
    QVERIFY(m_session->agentPane().activeConversation()->pendingAttachments().isEmpty());
    // The attachments row hides once the last attachment is removed.
    QTRY_VERIFY(!shown(&pane, u"agent-attachments"_s));

    // The next pick that attaches everything takes the notice away.
    pane.setFilePicker([&](QWidget *) { return QStringList{photo}; });
    pane.findChild<QAbstractButton *>(u"agent-attach"_s)->click();
    QTRY_VERIFY(!m_session->agentPane().activeConversation()->pendingAttachments().isEmpty());
    // The same label object is reused, so hiding it is enough to show the notice is gone.
    QVERIFY(!refused->isVisible());
}

// A pasted image becomes an attachment, not text.
void tst_AgentPaneView::pastedImagesBecomeAttachments()
{
    AgentPaneView &pane = showPane();
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // QClipboard::setMimeData takes ownership of the data, so it is not deleted here.
    auto *data = new QMimeData;
    data->setImageData(image);
    QGuiApplication::clipboard()->setMimeData(data);
    ComposerTextEdit *field = pane.composer()->field();
    field->setFocus();
    // Paste reads the clipboard through the field, so the image goes down the field's insert path.
    field->paste();
    QTRY_VERIFY(!m_session->agentPane().activeConversation()->pendingAttachments().isEmpty());
    const QList<ChatAttachment> pending =
        m_session->agentPane().activeConversation()->pendingAttachments();
    QCOMPARE(pending.size(), 1);
    // The pasted image is stored as JPEG, and no text reaches the field.
    QCOMPARE(pending[0].mediaType, u"image/jpeg"_s);
    QVERIFY(field->toPlainText().isEmpty());
}

void tst_AgentPaneView::ringShowsADotWithoutUsage()
{
    AgentPaneView &pane = showPane();
    auto *ring = pane.findChild<ContextUsageRing *>();
    QVERIFY(ring);
    // With no usage, the ring still draws a small arc, 0.03 of a full turn, rather than nothing.
    QCOMPARE(ring->arcFraction(), 0.03);
    QCOMPARE(pane.findChild<QWidget *>(u"agent-context-usage"_s)->toolTip(), u"Context used: 0%"_s);

    // The ring's button toggles the panel through the view's showContextUsage state; the panel's
    // own close button hides it again.
    pane.findChild<QAbstractButton *>(u"agent-context-usage"_s)->click();
    QVERIFY(pane.showContextUsage());
    QVERIFY(shown(&pane, u"agent-context-panel"_s));
    pane.findChild<QAbstractButton *>(u"agent-context-close"_s)->click();
    QVERIFY(!shown(&pane, u"agent-context-panel"_s));
}

// Each tab keeps its own view, scroll position and all; closing a tab drops its view.
void tst_AgentPaneView::eachTabKeepsItsTranscript()
{
    AgentConversation *a = m_session->agentPane().activeConversation();
    // Forty replies make the transcript tall enough to scroll.
    for (int i = 0; i < 40; ++i)
        a->appendMessage(AgentMessage::assistant(u"Reply %1 with some words in it."_s.arg(i)));
    AgentPaneView &pane = showPane();
    TranscriptTextView *viewA = pane.transcripts()->currentView();
    viewA->flush();
    // The scroll range is known only after layout, so the check polls before setting a position.
    QTRY_VERIFY(viewA->verticalScrollBar()->maximum() > 0);
    viewA->verticalScrollBar()->setValue(40);

    // A new conversation becomes active and gets a view of its own bound to it.
    AgentConversation *b = m_session->newConversation();
    TranscriptTextView *viewB = pane.transcripts()->currentView();
    QVERIFY(viewB != viewA);
    QCOMPARE(viewB->conversation(), b);
    m_session->agentPane().setActiveConversationId(a->id());
    QCOMPARE(pane.transcripts()->currentView(), viewA);
    // Switching back shows the same view object, so its scroll position was never reset.
    QCOMPARE(viewA->verticalScrollBar()->value(), 40);

    // QPointer becomes null when the view is deleted, which shows that closing the conversation
    // destroyed it.
    QPointer<TranscriptTextView> closed = viewB;
    m_session->closeConversation(b->id());
    QVERIFY(!closed);
}

// A reply's link to a file of the clone opens it as a tab; one out of the clone changes nothing.
void tst_AgentPaneView::linksToProjectFilesOpenThem()
{
    // Both files are in the index, so links that point at them can resolve.
    m_session->files().insertFile(ProjectFile(u"bible/world.md"_s, std::nullopt, u"world"_s));
    m_session->files().insertFile(ProjectFile(u"script.fountain"_s, std::nullopt, u"script"_s));
    m_session->agentPane().activeConversation()->appendMessage(AgentMessage::assistant(
        u"See [the world](/clones/harbour/bible/world.md), [the script](script.fountain) "
        u"and [elsewhere](/clones/other/script.fountain)."_s));
    AgentPaneView &pane = showPane();
    // The clone root is set after the view exists, and link handling reads it at click time.
    m_session->setLocalURL(u"/clones/harbour"_s);
    TranscriptTextView *view = pane.transcripts()->currentView();
    view->flush();
    const auto click = [view](const QString &href) {
        // linkPoint finds a point inside the anchor with that href, so the click lands on the
        // link.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, linkPoint(*view, href));
    };

    // An absolute link under the clone root opens as a path relative to the project.
    click(u"/clones/harbour/bible/world.md"_s);
    QCOMPARE(m_session->activeTab(), u"bible/world.md"_s);
    // A path under another clone opens nothing: the open tabs are unchanged.
    click(u"/clones/other/script.fountain"_s);
    QCOMPARE(m_session->openTabs(), QStringList{u"bible/world.md"_s});
    // A relative link resolves against the project root.
    click(u"script.fountain"_s);
    QCOMPARE(m_session->activeTab(), u"script.fountain"_s);
}

void tst_AgentPaneView::screenshots()
{
    // Builds a few states in turn and saves each one. Only the pane's appearance is recorded;
    // nothing is asserted about it.
    AgentConversation *chat = m_session->agentPane().activeConversation();
    chat->setCustomTitle(u"Tone pass"_s);
    chat->appendMessage(AgentMessage::user(u"Compare the three cuts"_s));
    chat->appendMessage(AgentMessage::assistant(
        u"Here is how they compare:\n\n| Cut | Length | Pace |\n|---|---|---|\n"
        "| A | 2:10 | brisk |\n| B | 2:45 | slow |\n| C | 2:20 | even |\n\n"
        "Cut **C** keeps the harbour scene."_s));
    AgentConversation *other = m_session->newConversation();
    other->setCustomTitle(u"Casting"_s);
    m_session->agentPane().setActiveConversationId(chat->id());
    AgentPaneView &pane = showPane();
    pane.transcripts()->currentView()->flush();
    Screenshots::save(&pane, u"agent-pane-table"_s);

    QImage photo(640, 480, QImage::Format_RGB32);
    photo.fill(QColor(0x2a, 0x6f, 0x97));
    QMimeData data;
    data.setImageData(photo);
    // Goes through the same image-attach entry point as a paste, without the clipboard.
    pane.attachImages(&data);
    QTRY_VERIFY(!chat->pendingAttachments().isEmpty());
    chat->setComposer(u"Make Mara look like this"_s);
    // Each thumbnail decodes its image on its own, so the capture waits until all of them are
    // drawn.
    for (const AttachmentThumbnail *thumbnail : pane.findChildren<AttachmentThumbnail *>())
        QTRY_VERIFY(thumbnail->isDecoded());
    Screenshots::save(&pane, u"agent-pane-attachments"_s);

    pane.setShowContextUsage(true);
    Screenshots::save(&pane, u"agent-pane-context"_s);
    pane.setShowContextUsage(false);

    // Clears attachments and draft so the streaming capture shows only the new question and the
    // running turn.
    chat->setPendingAttachments({});
    chat->setComposer({});
    chat->appendMessage(AgentMessage::user(u"Now tighten act two"_s));
    m_session->agentPane().setAgentBusy(true);
    m_session->agentPane().setBusyConversationId(chat->id());
    m_session->agentPane().setAgentReasoning(u"The second act drags in the market scene; "
                                             "cutting the repeated beat saves twenty seconds."_s);
    // qWait runs the event loop for 40 ms so queued updates from the busy state reach the view
    // before the flush.
    QTest::qWait(40);
    pane.transcripts()->currentView()->flush();
    Screenshots::save(&pane, u"agent-pane-streaming"_s);

    m_session->agentPane().setAgentBusy(false);
    m_session->agentPane().setAgentReasoning(std::nullopt);
    // Returns to one fresh, empty conversation for the idle capture.
    m_session->closeAllConversations();
    QTest::qWait(40);
    Screenshots::save(&pane, u"agent-pane-idle"_s);
}

// Creates a QApplication, since the tests use widgets, the clipboard and accessibility, and runs
// every slot.
QTEST_MAIN(tst_AgentPaneView)
#include "tst_AgentPaneView.moc"
