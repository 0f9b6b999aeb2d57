/*
 * Checks the pure rules behind the editor pane: what a tab's close area shows and whether it
 * closes, when "close others" is enabled, which kind of content a tab shows, when the Markdown
 * view switcher is offered, where a media file is read from, the dim opacity and the empty-state
 * texts. Each rule is a free function of plain inputs, so the tests feed it values directly
 * without building a pane.
 */
#include <QTest>

#include "core/editor/EditorEmptyState.h"
#include "core/editor/EditorPaneRules.h"

using namespace Qt::StringLiterals;

// The enums and std::optional<bool> have to be registered as metatypes before QTest data columns
// can hold them.
Q_DECLARE_METATYPE(TabCloseArea)
Q_DECLARE_METATYPE(EditorContentKind)
Q_DECLARE_METATYPE(std::optional<bool>)

class tst_EditorPaneRules : public QObject {
    Q_OBJECT

private slots:
    // Hovering shows the cross whatever the tab's state. Without hover, a dirty tab shows a filled
    // circle when selected and a dot otherwise, and a clean tab shows nothing. Only the cross and
    // the filled circle close the tab on click.
    void closeArea_data()
    {
        QTest::addColumn<bool>("hovering");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("dirty");
        QTest::addColumn<TabCloseArea>("area");
        QTest::addColumn<bool>("closes");
        QTest::newRow("hovered clean") << true << false << false << TabCloseArea::Cross << true;
        QTest::newRow("hovered selected dirty")
            << true << true << true << TabCloseArea::Cross << true;
        QTest::newRow("selected dirty")
            << false << true << true << TabCloseArea::FilledCircle << true;
        QTest::newRow("unselected dirty") << false << false << true << TabCloseArea::Dot << false;
        QTest::newRow("selected clean") << false << true << false << TabCloseArea::Empty << false;
        QTest::newRow("unselected clean")
            << false << false << false << TabCloseArea::Empty << false;
    }
    void closeArea()
    {
        QFETCH(bool, hovering);
        QFETCH(bool, selected);
        QFETCH(bool, dirty);
        QFETCH(TabCloseArea, area);
        QFETCH(bool, closes);
        QCOMPARE(EditorPaneRules::closeArea(hovering, selected, dirty), area);
        QCOMPARE(EditorPaneRules::closesOnClick(area), closes);
    }

    void closeOthersNeedsTwoTabs()
    {
        // "Close others" needs at least one other tab, so counts 0 and 1 disable it and 2 enables
        // it.
        QVERIFY(!EditorPaneRules::closeOthersEnabled(0));
        QVERIFY(!EditorPaneRules::closeOthersEnabled(1));
        QVERIFY(EditorPaneRules::closeOthersEnabled(2));
    }

    // The binary column is empty when no file exists for the tab, false for text and true for
    // binary. A cut tab shows the cut, a tab with no file shows the empty state, and text shows as
    // source unless previewed.
    void contentKind_data()
    {
        QTest::addColumn<std::optional<QString>>("activeTab");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<std::optional<bool>>("binary");
        QTest::addColumn<bool>("previewed");
        QTest::addColumn<EditorContentKind>("kind");
        // An empty activeTab means no tab is open; an empty binary means no file is behind the
        // tab.
        const std::optional<QString> none;
        const std::optional<bool> noFile;
        QTest::newRow("no tab") << none << false << noFile << false << EditorContentKind::Empty;
        QTest::newRow("cut") << std::optional(u"deliverables/s1e01"_s) << true << noFile << false
                             << EditorContentKind::Cut;
        // A tab whose file is gone falls back to the empty state.
        QTest::newRow("deleted file") << std::optional(u"bible/world.md"_s) << false << noFile
                                      << false << EditorContentKind::Empty;
        QTest::newRow("text") << std::optional(u"bible/world.md"_s) << false << std::optional(false)
                              << false << EditorContentKind::Source;
        QTest::newRow("previewed text")
            << std::optional(u"bible/world.md"_s) << false << std::optional(false) << true
            << EditorContentKind::Preview;
        QTest::newRow("image") << std::optional(u"art/key.png"_s) << false << std::optional(true)
                               << false << EditorContentKind::Image;
        // Binary files are told apart by a case-insensitive extension: ".PNG" is an image and
        // ".MP3" is audio.
        QTest::newRow("upper-case PNG still an image")
            << std::optional(u"art/KEY.PNG"_s) << false << std::optional(true) << false
            << EditorContentKind::Image;
        QTest::newRow("upper-case MP3 is audio")
            << std::optional(u"sound/Theme.MP3"_s) << false << std::optional(true) << false
            << EditorContentKind::Audio;
        // The extension only matters for binary files; a text file named ".wav" is still shown as
        // source.
        QTest::newRow("audio name but text")
            << std::optional(u"notes.wav"_s) << false << std::optional(false) << false
            << EditorContentKind::Source;
    }
    void contentKind()
    {
        QFETCH(std::optional<QString>, activeTab);
        QFETCH(bool, cut);
        QFETCH(std::optional<bool>, binary);
        QFETCH(bool, previewed);
        QFETCH(EditorContentKind, kind);
        QCOMPARE(EditorPaneRules::contentKind(activeTab, cut, binary, previewed), kind);
    }

    // Only ".md" and ".markdown", in any case, offer the switcher. The extension is taken from the
    // last path segment, so a folder named "a.md" does not count, and ".mdc" is no match.
    void viewModeSwitcher_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("offered");
        QTest::newRow("md") << u"notes.md"_s << true;
        QTest::newRow("markdown") << u"notes.markdown"_s << true;
        QTest::newRow("upper-case MD") << u"bible/NOTES.MD"_s << true;
        QTest::newRow("mdc") << u"notes.mdc"_s << false;
        QTest::newRow("yaml") << u"shots.yaml"_s << false;
        QTest::newRow("md folder") << u"a.md/readme"_s << false;
    }
    void viewModeSwitcher()
    {
        QFETCH(QString, path);
        QFETCH(bool, offered);
        QCOMPARE(EditorPaneRules::offersViewModeSwitcher(path), offered);
    }

    // A path is only returned when the file is known to be binary and a clone directory exists; it
    // is the clone joined to the relative path with "/".
    void mediaFilePathNeedsABinaryFileAndAClone()
    {
        const std::optional<QString> clone(u"/tmp/clone"_s);
        QCOMPARE(EditorPaneRules::mediaFilePath(u"a.png"_s, true, clone),
                 std::optional(u"/tmp/clone/a.png"_s));
        QCOMPARE(EditorPaneRules::mediaFilePath(u"a.png"_s, false, clone), std::nullopt);
        QCOMPARE(EditorPaneRules::mediaFilePath(u"a.png"_s, std::nullopt, clone), std::nullopt);
        QCOMPARE(EditorPaneRules::mediaFilePath(u"a.png"_s, true, std::nullopt), std::nullopt);
    }

    void dimming()
    {
        // The full opacity of 1.0 goes with true; false dims to 0.45.
        QCOMPARE(EditorPaneRules::dimmedOpacity(true), 1.0);
        QCOMPARE(EditorPaneRules::dimmedOpacity(false), 0.45);
    }

    void emptyStates()
    {
        // The whole struct is compared, symbol, title and message, so any change to the no-file
        // text must update this test.
        QCOMPARE(
            EditorEmptyState::noFileOpen(),
            (EditorEmptyState{u"doc"_s, u"No file open"_s, u"Open a source from the sidebar."_s}));
        QCOMPARE(EditorEmptyState::imageUnavailable().title, u"Image unavailable"_s);
        QCOMPARE(EditorEmptyState::audioUnavailable().symbol, u"waveform.slash"_s);
    }
};

QTEST_GUILESS_MAIN(tst_EditorPaneRules)
#include "tst_EditorPaneRules.moc"
