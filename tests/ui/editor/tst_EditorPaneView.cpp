/*
 * Drives EditorPaneView over sessions opened from SessionRepo projects and checks what the pane
 * shows for each kind of tab: source text, a cut view, images, audio, a Markdown preview, banners
 * for oversized or shipped files, and an empty state. The pane is built on a session, and changes
 * made through the session (opening, closing, activating, editing, deleting) must show in the pane
 * without any call on the pane itself. Tab behaviour is checked through the pane's EditorTabStrip:
 * context menu, close areas, accessibility state, drags and keys. Several cases also save
 * screenshots of the pane.
 */
#include <cmath>

#include <QAccessible>
#include <QBuffer>
#include <QDataStream>
#include <QDragEnterEvent>
#include <QEnterEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMediaPlayer>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "core/base/InputLimits.h"
#include "core/session/ProjectSession.h"
#include "core/session/SessionRepo.h"
#include "support/ImageBomb.h"
#include "ui/editor/AudioFileView.h"
#include "ui/editor/CodeTextView.h"
#include "ui/editor/EditorPaneView.h"
#include "ui/editor/EditorTab.h"
#include "ui/editor/EditorTabStrip.h"
#include "ui/editor/FileTypeIcon.h"
#include "ui/editor/GutterFragment.h"
#include "ui/editor/ImageFileView.h"
#include "ui/editor/LineNumberGutterView.h"
#include "ui/editor/MarkdownPreview.h"
#include "ui/editor/ShippedBanner.h"
#include "ui/editor/SourceEditor.h"
#include "ui/editor/ViewModeSwitcher.h"
#include "ui/support/DragOnto.h"
#include "ui/support/Screenshots.h"
#include "ui/widgets/AccessibleRole.h"
#include "ui/widgets/EmptyStateView.h"
#include "ui/widgets/LabelColours.h"
#include "ui/widgets/SymbolButton.h"

using namespace Qt::StringLiterals;

namespace {

QByteArray pngBytes()
{
    // A solid 64 by 40 image, so a viewer that decodes it can be checked by its size.
    QImage image(64, 40, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Half a second of a 440 Hz tone: 16-bit mono PCM at 8 kHz in a WAV container.
QByteArray toneWav()
{
    constexpr int rate = 8000;
    QByteArray samples;
    QDataStream pcm(&samples, QIODevice::WriteOnly);
    pcm.setByteOrder(QDataStream::LittleEndian);
    // rate / 2 = 4000 samples, half a second. An amplitude of 8000 stays well inside the 16-bit
    // range.
    for (int i = 0; i < rate / 2; ++i)
        pcm << qint16(8000 * std::sin(2 * M_PI * 440 * i / rate));
    QByteArray wav;
    QDataStream out(&wav, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // The RIFF size counts everything after its own field: 4 bytes of "WAVE", 24 of the fmt chunk
    // and 8 of the data chunk header, which is 36, plus 8000 sample bytes, giving 8036.
    out << quint32(36 + samples.size());
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2)
        << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples.size());
    out.writeRawData(samples.constData(), int(samples.size()));
    return wav;
}

// The shared project: the default project plus files made for particular cases.
QMap<QString, QByteArray> projectFiles()
{
    QMap<QString, QByteArray> files = SessionRepo::defaultProject();
    files.insert(u"bible/key.png"_s, pngBytes());
    // The same name in upper case gets the doc icon, while the lower-case name gets the photo icon
    // in iconsFollowTheWrittenExtension.
    files.insert(u"bible/KEY.PNG"_s, pngBytes());
    QByteArray longText = "# Notes\n\n";
    // 120 paragraphs make the preview tall enough to scroll past 300 in
    // previewKeepsEditsAndScroll.
    for (int i = 0; i < 120; ++i)
        longText += "A paragraph of notes, number " + QByteArray::number(i) + ".\n\n";
    files.insert(u"bible/notes.markdown"_s, longText);
    // An .mdc file starts with "#" like Markdown, yet must not be offered the view-mode switcher.
    files.insert(u"bible/notes.mdc"_s, "# Rules\n");
    files.insert(u"bible/theme.wav"_s, toneWav());
    // The explicit length keeps the zero bytes inside the literal, which a plain C string would
    // end at.
    files.insert(u"bible/broken.mp3"_s, QByteArray("\0\1not audio at all\0", 20));
    return files;
}

// Empty unless the pane's content is an EmptyStateView, so comparing the result with a title also
// checks the kind of content.
QString emptyTitle(const EditorPaneView &pane)
{
    auto *empty = qobject_cast<EmptyStateView *>(pane.content());
    return empty ? empty->title() : QString();
}

ViewModeSwitcher *switcher(const EditorPaneView &pane)
{
    // Null when the content has no switcher, which switcherOnlyForMarkdown uses as "not offered".
    return pane.content()->findChild<ViewModeSwitcher *>(u"markdown-view-mode"_s);
}

} // namespace

class tst_EditorPaneView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_repo.isValid()); }

    void emptyWhenNoTabOrTheFileIsGone()
    {
        const auto session = m_repo.open();
        session->closeAllTabs();
        session->open(u"bible/world.md"_s);
        EditorPaneView pane(*session, nullptr);
        QCOMPARE(pane.contentKind(), EditorContentKind::Source);

        // Closing the only tab leaves the empty state.
        session->close(u"bible/world.md"_s);
        QCOMPARE(emptyTitle(pane), u"No file open"_s);

        session->open(u"bible/tone.md"_s);
        QCOMPARE(pane.contentKind(), EditorContentKind::Source);
        // Deleting the file from the index leaves no file behind the still-open tab.
        const QString profile = u"characters/mara-quinn/profile.md"_s;
        session->open(profile);
        // The file is deleted first, then its tab is forced open and active again, so the pane
        // meets a tab whose file is gone and has to fall back to the empty state.
        session->deleteItem(profile);
        session->setOpenTabs({profile});
        session->setActiveTab(profile);
        QCOMPARE(emptyTitle(pane), u"No file open"_s);
    }

    // A cut tab shows the view its window's maker makes, made again when the maker is set later.
    void cutTabShowsTheViewItsWindowMakes()
    {
        const auto session = m_repo.open();
        session->closeAllTabs();
        const QString pilot = u"deliverables/s1e01"_s;
        session->open(pilot);
        EditorPaneView pane(*session, nullptr);
        // Until a factory is set, a cut tab has nothing to build its view from and shows the empty
        // state.
        QCOMPARE(pane.contentKind(), EditorContentKind::Cut);
        QCOMPARE(emptyTitle(pane), u"No file open"_s);

        QStringList made;
        // Setting the factory builds the view right away for the active cut tab; each call records
        // the deliverable it was made for.
        pane.setCutViewFactory([&made](const QString &deliverable, QWidget *parent) {
            made << deliverable;
            auto *view = new QWidget(parent);
            view->setObjectName(u"made-cut"_s);
            return view;
        });
        QCOMPARE(made, QStringList{pilot});
        QCOMPARE(pane.content()->objectName(), u"made-cut"_s);
        // The made view is parented to the pane, so the pane owns and deletes it.
        QCOMPARE(pane.content()->parentWidget(), &pane);

        session->open(u"bible/world.md"_s);
        session->setActiveTab(pilot);
        // Leaving the cut tab and coming back calls the factory again, so the list holds the
        // deliverable twice.
        QCOMPARE(made, (QStringList{pilot, pilot}));
        QCOMPARE(pane.content()->objectName(), u"made-cut"_s);
    }

    void closeOthersNeedsTwoTabs()
    {
        const auto session = m_repo.open();
        session->closeAllTabs();
        session->open(u"bible/world.md"_s);
        EditorPaneView pane(*session, nullptr);
        std::unique_ptr<QMenu> menu(pane.tabStrip()->contextMenuFor(u"bible/world.md"_s));
        QStringList texts;
        for (QAction *action : menu->actions())
            texts << action->text();
        // The empty string is the separator's text.
        QCOMPARE(texts, (QStringList{u"Close"_s, u"Close Others"_s, u"Close All"_s, QString(),
                                     u"Show in File Manager"_s}));
        // With one tab there is nothing else to close, so "Close Others" is disabled.
        QVERIFY(!menu->actions()[1]->isEnabled());

        session->open(u"bible/tone.md"_s);
        menu.reset(pane.tabStrip()->contextMenuFor(u"bible/world.md"_s));
        QVERIFY(menu->actions()[1]->isEnabled());
        // Triggering it on world.md closes tone.md and leaves world.md.
        menu->actions()[1]->trigger();
        QCOMPARE(session->openTabs(), QStringList{u"bible/world.md"_s});
    }

    void dirtySelectedTabCircleClosesIt()
    {
        const auto session = m_repo.open();
        session->closeAllTabs();
        const QString world = u"bible/world.md"_s;
        const QString tone = u"bible/tone.md"_s;
        session->open(tone);
        // world.md is opened last and is the selected tab here.
        session->open(world);
        EditorPaneView pane(*session, nullptr);
        pane.show();
        session->updateContents(tone, u"# Tone, edited\n"_s);
        session->updateContents(world, u"# World, edited\n"_s);
        EditorTab *worldTab = pane.tabStrip()->tabFor(world);
        EditorTab *toneTab = pane.tabStrip()->tabFor(tone);
        // Both files are dirty: the selected tab shows a filled circle, the other a dot, with its
        // close button hidden.
        QCOMPARE(worldTab->closeArea(), TabCloseArea::FilledCircle);
        QCOMPARE(toneTab->closeArea(), TabCloseArea::Dot);
        QVERIFY(!toneTab->closeButton()->isVisible());

        // An enter event sent straight to the tab stands for the pointer moving over it, which
        // turns the dot into a cross and shows the button.
        QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
        QApplication::sendEvent(toneTab, &enter);
        QCOMPARE(toneTab->closeArea(), TabCloseArea::Cross);
        QVERIFY(toneTab->closeButton()->isVisible());

        QVERIFY(worldTab->closeButton()->isVisible());
        QTest::mouseClick(worldTab->closeButton(), Qt::LeftButton);
        QCOMPARE(session->openTabs(), QStringList{tone});
    }

    // A screen reader hears which tab is the selected one, and hears it move.
    void selectedTabIsToldToAssistiveTools()
    {
        // Installed before any interface is queried, so the tabs' interfaces report selectable and
        // selected.
        AccessibleRole::installFactory();
        const auto session = m_repo.open();
        session->closeAllTabs();
        const QString world = u"bible/world.md"_s;
        const QString tone = u"bible/tone.md"_s;
        session->open(tone);
        session->open(world);
        EditorPaneView pane(*session, nullptr);
        pane.show();
        const auto state = [&pane](const QString &path) {
            QAccessibleInterface *tab =
                QAccessible::queryAccessibleInterface(pane.tabStrip()->tabFor(path));
            // The pair is (selectable, selected); every tab is selectable and only the active one
            // is selected.
            return std::make_pair(bool(tab->state().selectable), bool(tab->state().selected));
        };
        QCOMPARE(state(world), std::make_pair(true, true));
        QCOMPARE(state(tone), std::make_pair(true, false));
        session->setActiveTab(tone);
        QCOMPARE(state(world), std::make_pair(true, false));
        QCOMPARE(state(tone), std::make_pair(true, true));
    }

    // Tabs move among tabs only: text dragged out of the editor over a tab is refused (a move
    // accepted there would cut it from the file), and a tab dropped on the editor inserts
    // nothing into the file.
    void tabAndTextDragsStayApart()
    {
        const auto session = m_repo.open();
        session->closeAllTabs();
        const QString world = u"bible/world.md"_s;
        const QString tone = u"bible/tone.md"_s;
        session->open(tone);
        session->open(world);
        EditorPaneView pane(*session, nullptr);
        pane.resize(900, 600);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        // The text is kept so that the drop below can be checked to leave the file unchanged.
        const QString worldText = session->files().index().value(world).contents;
        EditorTab *toneTab = pane.tabStrip()->tabFor(tone);
        EditorTab *worldTab = pane.tabStrip()->tabFor(world);

        QMimeData text;
        text.setText(worldText.left(5));
        // dragOnto returns whether the target accepted the drop; a plain text move over a tab has
        // to be refused and the tab order kept.
        QVERIFY(!dragOnto(toneTab, &text, Qt::MoveAction));
        QCOMPARE(session->openTabs(), (QStringList{tone, world}));

        const std::unique_ptr<QMimeData> tabData(toneTab->makeDragData());
        // Tab drag data dropped on the editor's viewport is refused, and the file is neither
        // changed nor marked dirty.
        QVERIFY(
            !dragOnto(pane.findChild<CodeTextView *>()->viewport(), tabData.get(), Qt::MoveAction));
        QCOMPARE(session->files().index().value(world).contents, worldText);
        QVERIFY(!session->files().dirtyPaths().contains(world));

        // Over another tab of the strip, the same data moves the tab there.
        emit toneTab->dragStarted();
        QVERIFY(dragOnto(worldTab, tabData.get(), Qt::MoveAction));
        QCOMPARE(session->openTabs(), (QStringList{world, tone}));
        // Once the drop ends, the strip is no longer tracking a dragged tab.
        QCOMPARE(pane.tabStrip()->draggingTab(), std::nullopt);
    }

    // A tab is chosen by a click, Return or Space, and closed by Delete.
    void tabAnswersClicksAndKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("expectedTabs");
        QTest::addColumn<QString>("expectedActive");
        const QStringList both{u"bible/tone.md"_s, u"bible/world.md"_s};
        // Key 0 stands for a mouse click rather than a key.
        QTest::newRow("click") << 0 << both << u"bible/tone.md"_s;
        QTest::newRow("return") << int(Qt::Key_Return) << both << u"bible/tone.md"_s;
        QTest::newRow("space") << int(Qt::Key_Space) << both << u"bible/tone.md"_s;
        // Delete closes tone.md, and world.md stays active.
        QTest::newRow("delete") << int(Qt::Key_Delete) << QStringList{u"bible/world.md"_s}
                                << u"bible/world.md"_s;
        // Any other key leaves the tabs and the active tab as they were.
        QTest::newRow("other key") << int(Qt::Key_A) << both << u"bible/world.md"_s;
    }

    void tabAnswersClicksAndKeys()
    {
        QFETCH(int, key);
        QFETCH(QStringList, expectedTabs);
        QFETCH(QString, expectedActive);
        const auto session = m_repo.open();
        session->closeAllTabs();
        session->open(u"bible/tone.md"_s);
        session->open(u"bible/world.md"_s);
        EditorPaneView pane(*session, nullptr);
        pane.resize(900, 600);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        EditorTab *toneTab = pane.tabStrip()->tabFor(u"bible/tone.md"_s);
        if (key == 0)
            QTest::mouseClick(toneTab, Qt::LeftButton, {}, QPoint(12, toneTab->height() / 2));
        else
            QTest::keyClick(toneTab, Qt::Key(key));
        QCOMPARE(session->openTabs(), expectedTabs);
        QCOMPARE(session->activeTab(), std::make_optional(expectedActive));
    }

    void iconsFollowTheWrittenExtension()
    {
        const auto session = m_repo.open();
        session->closeAllTabs();
        session->open(u"bible/KEY.PNG"_s);
        session->open(u"bible/key.png"_s);
        EditorPaneView pane(*session, nullptr);
        EditorTabStrip *strip = pane.tabStrip();
        QCOMPARE(strip->tabFor(u"bible/KEY.PNG"_s)->icon()->style().symbol, u"doc"_s);
        QCOMPARE(strip->tabFor(u"bible/KEY.PNG"_s)->icon()->colour(),
                 LabelColours::secondary(pane.palette()));
        QCOMPARE(strip->tabFor(u"bible/key.png"_s)->icon()->style().symbol, u"photo"_s);
        // The viewer follows the binary flag, not the icon.
        session->setActiveTab(u"bible/KEY.PNG"_s);
        QCOMPARE(pane.contentKind(), EditorContentKind::Image);
        auto *viewer = pane.content()->findChild<ImageFileView *>(u"image-viewer"_s);
        QVERIFY(viewer);
        // The image loads after the event loop has run, hence the wait.
        QTRY_VERIFY(!viewer->image().isNull());
        QCOMPARE(viewer->image().size(), QSize(64, 40));
    }

    // A PNG whose header asks for 40 GB of pixels is refused before decoding, with the reason in
    // place of the image.
    void oversizedImageShowsWhyInsteadOfDecoding()
    {
        QMap<QString, QByteArray> files = SessionRepo::defaultProject();
        // 100000 × 100000 is 1e10 pixels; at the four bytes each that the case's 40 GB implies,
        // that is 4e10 bytes, and 4e10 / 1048576 rounds to the 38147 MB in the message.
        files.insert(u"bible/bomb.png"_s, ImageBomb::png(100000, 100000));
        SessionRepo repo(files);
        QVERIFY(repo.isValid());
        const auto session = repo.open();
        session->closeAllTabs();
        session->open(u"bible/bomb.png"_s);
        EditorPaneView pane(*session, nullptr);
        auto *viewer = pane.content()->findChild<ImageFileView *>(u"image-viewer"_s);
        QVERIFY(viewer);
        // The refusal arrives after the event loop has run, so the case waits for it and then
        // checks that no image was decoded.
        QTRY_VERIFY(viewer->isUnavailable());
        QVERIFY(viewer->image().isNull());
        auto *state = viewer->findChild<EmptyStateView *>();
        QVERIFY(state);
        QCOMPARE(state->title(), u"Image too large"_s);
        QCOMPARE(state->description(), u"This image is too large to show (38147 MB)."_s);
    }

    void switcherOnlyForMarkdown_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("offered");
        QTest::newRow("md") << u"bible/world.md"_s << true;
        QTest::newRow("markdown") << u"bible/notes.markdown"_s << true;
        // .mdc and .fountain files are not offered the switcher, unlike .md and .markdown.
        QTest::newRow("mdc") << u"bible/notes.mdc"_s << false;
        QTest::newRow("fountain") << u"deliverables/s1e02/script.fountain"_s << false;
    }
    void switcherOnlyForMarkdown()
    {
        QFETCH(QString, path);
        QFETCH(bool, offered);
        const auto session = m_repo.open();
        session->open(path);
        EditorPaneView pane(*session, nullptr);
        QCOMPARE(switcher(pane) != nullptr, offered);
    }

    void previewKeepsEditsAndScroll()
    {
        const auto session = m_repo.open();
        const QString notes = u"bible/notes.markdown"_s;
        session->open(notes);
        EditorPaneView pane(*session, nullptr);
        pane.resize(600, 400);
        pane.show();
        switcher(pane)->previewButton()->click();
        QCOMPARE(pane.contentKind(), EditorContentKind::Preview);
        QVERIFY(pane.previewedDocs().contains(notes));
        auto *preview = pane.content()->findChild<MarkdownPreview *>(u"markdown-preview"_s);
        QVERIFY(preview);
        // The long notes file has to scroll past 300, or the scroll check below would prove
        // nothing.
        QVERIFY(preview->verticalScrollBar()->maximum() > 300);
        preview->verticalScrollBar()->setValue(300);

        // An edit from elsewhere re-renders in place and keeps the reader where they were.
        const QString edited = session->files().index()[notes].contents + u"\nAn agent's line.\n"_s;
        // The edit goes through the session's files, not the pane, as an outside change would.
        session->files().setFileContents(notes, edited);
        // The same preview widget has to stay in place, showing the new text at the same scroll
        // value.
        QCOMPARE(pane.content()->findChild<MarkdownPreview *>(u"markdown-preview"_s), preview);
        QCOMPARE(preview->rendered(), std::optional(edited));
        QCOMPARE(preview->verticalScrollBar()->value(), 300);

        switcher(pane)->markdownButton()->click();
        QCOMPARE(pane.contentKind(), EditorContentKind::Source);
        auto *editor = pane.content()->findChild<SourceEditor *>();
        // Back in source mode, the editor holds the edit made while the preview was showing.
        QCOMPARE(editor->text(), edited);
    }

    // A file over the size limit was never read: it opens with a banner in place of its text,
    // and nothing in the pane can edit it.
    void tooLargeFileOpensReadOnlyWithABanner()
    {
        SessionRepo repo;
        QVERIFY(repo.isValid());
        const QString path = u"bible/atlas.md"_s;
        // The file is written into the repo's tree and then grown on disk one byte past
        // InputLimits::projectTextFileBytes, so the session meets it already oversized when it
        // opens.
        QVERIFY(repo.tree().write(u"clone/"_s + path, "# Atlas\n"));
        QVERIFY(QFile(repo.clone() + u'/' + path).resize(InputLimits::projectTextFileBytes + 1));
        const auto session = repo.open();
        session->closeAllTabs();
        session->open(path);
        EditorPaneView pane(*session, nullptr);
        pane.resize(640, 320);
        pane.show();

        auto *banner = pane.content()->findChild<QWidget *>(u"too-large-banner"_s);
        QVERIFY(banner && banner->isVisible());
        auto *text = banner->findChild<QLabel *>();
        QVERIFY(text);
        // The figure in the message comes from the file's size; the label is plain text, so it
        // renders no markup.
        QCOMPARE(text->text(), u"This file is too large to edit here (16 MB)."_s);
        QCOMPARE(text->textFormat(), Qt::PlainText);
        const SourceEditor *editor = pane.content()->findChild<SourceEditor *>();
        // Either there is no editor at all or it cannot be edited, and there is no preview either.
        QVERIFY(!editor || !editor->isEditable());
        QVERIFY(!pane.content()->findChild<MarkdownPreview *>());
        Screenshots::save(&pane, u"editor-pane-too-large"_s);
    }

    void shippedBannerThenRevision()
    {
        // A manifest marked shipped makes the script open read-only behind a banner.
        SessionRepo repo(shippedProject());
        QVERIFY(repo.isValid());
        const auto session = repo.open();
        const QString script = u"deliverables/s1e01/script.fountain"_s;
        session->open(script);
        EditorPaneView pane(*session, nullptr);
        pane.resize(640, 320);
        pane.show();
        auto *banner = pane.content()->findChild<ShippedBanner *>(u"shipped-banner"_s);
        QVERIFY(banner && banner->isVisible());
        auto *editor = pane.content()->findChild<SourceEditor *>();
        QVERIFY(!editor->isEditable());
        // Read-only, but still compared with its baseline (once the session's own has come).
        QTRY_VERIFY(editor->baseline().has_value());
        // A baseline unlike the script makes the gutter mark changed lines, which shows that the
        // comparison still runs while the editor is read-only.
        editor->setBaseline(u"FADE IN:\n"_s);
        const auto marked = [editor] {
            const QList<GutterFragment> fragments = editor->gutter()->visibleFragments();
            return std::any_of(fragments.cbegin(), fragments.cend(),
                               [](const GutterFragment &fragment) { return bool(fragment.mark); });
        };
        QTRY_VERIFY(marked());
        Screenshots::save(&pane, u"editor-pane-shipped"_s);

        banner->revisionButton()->click();
        // The revision takes effect after the event loop has run, so the case waits up to ten
        // seconds for the banner to hide, then the script can be edited again and is no longer
        // shipped.
        QTRY_VERIFY_WITH_TIMEOUT(!banner->isVisible(), 10000);
        QVERIFY(editor->isEditable());
        QVERIFY(!session->isShipped(script));
    }

    // A playable file gets a player that waits to be started; one that cannot be played says so.
    void audioPlaysTheCloneFileOrSaysItCannot()
    {
        const auto session = m_repo.open();
        session->closeAllTabs();
        session->open(u"bible/theme.wav"_s);
        EditorPaneView pane(*session, nullptr);
        pane.resize(640, 360);
        pane.show();
        auto *audio = pane.content()->findChild<AudioFileView *>(u"audio-viewer"_s);
        QVERIFY(audio);
        QTRY_VERIFY(audio->hasPlayer());
        // A positive duration shows the WAV was loaded, and the stopped state shows nothing starts
        // playing until asked.
        QTRY_VERIFY(audio->player()->duration() > 0);
        QVERIFY(!audio->isUnavailable());
        QCOMPARE(audio->player()->playbackState(), QMediaPlayer::StoppedState);
        Screenshots::save(&pane, u"editor-pane-audio"_s);

        session->open(u"bible/broken.mp3"_s);
        // Opening another audio file may replace the viewer, so it is looked up again.
        audio = pane.content()->findChild<AudioFileView *>(u"audio-viewer"_s);
        QVERIFY(audio);
        // The bytes are not audio, so the viewer must end up unavailable; decoding can fail late,
        // hence the longer timeout.
        QTRY_VERIFY_WITH_TIMEOUT(audio->isUnavailable(), 10000);
    }

    void screenshots()
    {
        const auto session = m_repo.open();
        session->closeAllTabs();
        for (const QString &path : {u"slatebox.yaml"_s, u"bible/world.md"_s, u"bible/key.png"_s,
                                    u"bible/notes.markdown"_s})
            session->open(path);
        EditorPaneView pane(*session, nullptr);
        pane.resize(720, 420);
        pane.show();

        session->setActiveTab(u"bible/world.md"_s);
        session->updateContents(
            u"bible/world.md"_s,
            u"# World\n\nA harbour town, seen from the ferry.\n\nNew line.\n"_s);
        QTest::qWait(300); // the gutter's diff runs off the UI thread
        Screenshots::save(&pane, u"editor-pane-markdown"_s);

        session->setActiveTab(u"slatebox.yaml"_s);
        Screenshots::save(&pane, u"editor-pane-yaml"_s);

        session->setActiveTab(u"bible/key.png"_s);
        auto *viewer = pane.content()->findChild<ImageFileView *>(u"image-viewer"_s);
        QTRY_VERIFY(!viewer->image().isNull());
        Screenshots::save(&pane, u"editor-pane-image"_s);

        session->setActiveTab(u"bible/notes.markdown"_s);
        // The preview is turned on directly rather than through the switcher's button.
        pane.setPreviewed(u"bible/notes.markdown"_s, true);
        Screenshots::save(&pane, u"editor-pane-preview"_s);

        // With every tab closed, the last screenshot shows the empty state.
        session->closeAllTabs();
        Screenshots::save(&pane, u"editor-pane-empty"_s);
    }

private:
    static QMap<QString, QByteArray> shippedProject()
    {
        QMap<QString, QByteArray> files = SessionRepo::defaultProject();
        // The default project's manifest with a shipped status added, as shippedBannerThenRevision
        // needs.
        files.insert(u"slatebox.yaml"_s, SampleProject::harbourManifest("    status: shipped\n"));
        return files;
    }

    // Built once for the whole test object; each case opens its own session from it, and most
    // cases call closeAllTabs first so they start with no tabs open.
    SessionRepo m_repo{projectFiles()};
};

QTEST_MAIN(tst_EditorPaneView)
#include "tst_EditorPaneView.moc"
