/*
 * Qt Test suite for ProjectLoader. initTestCase writes one shared fixture clone into m_tree and
 * reads it once into m_project; most slots then check that one LoadedProject: its manifest fields,
 * the order and filtering of its sidebar sections, the flat files index and the loadedContents
 * map. Other slots build their own TempTree to test manifest errors, piecewise UTF-8 checking, the
 * size limit, symbolic links that lead outside the clone or into .git, and slugs that try to leave
 * deliverables. Two tests use the process's /proc/self/io read counter to show that large files
 * are not read whole. The last slots cover ProjectLoader::file, the folder helpers on missing
 * paths, ProjectLayout::displayName and isBinaryFile.
 */
#include <QFile>
#include <QStringDecoder>
#include <QStringList>
#include <QTest>

#include "core/base/InputLimits.h"
#include "core/base/ProjectError.h"
#include "core/base/ProjectLayout.h"
#include "core/project/ProjectLoader.h"
#include "support/SampleProject.h"
#include "support/TempTree.h"

namespace {

// Collects each top-level item's path in list order, without visiting children, so one QCOMPARE
// against a QStringList checks both which items appear and their order.
QStringList paths(const QList<ProjectFile> &items)
{
    QStringList result;
    for (const ProjectFile &item : items)
        result.append(item.path);
    return result;
}

// Linear search by id. The returned reference points into project.sections, so the LoadedProject
// must outlive it. An unknown id calls qFatal, which ends the whole test binary rather than
// failing one slot. Simply calling this therefore also checks that the section exists.
const SidebarSection &section(const LoadedProject &project, const QString &id)
{
    for (const SidebarSection &s : project.sections) {
        if (s.id == id)
            return s;
    }
    qFatal("no section %s", qPrintable(id));
}

// Shared manifest: the sample manifest plus a deliverable s1e03 that has no folder on disk, used
// to test listed but missing deliverables. onlyManifest reuses it and expects three deliverables
// from it.
const QByteArray manifest = SampleProject::harbourManifest({}, {},
                                                           "  - slug: s1e03\n"
                                                           "    kind: episode\n"
                                                           "    season: 1\n"
                                                           "    number: 3\n");

// A clone with one of each thing the loader must read, skip or order.
void writeFixture(const TempTree &tree)
{
    // Each entry tests one rule. alpha.md and Alpha.md test code-point order. Binary extensions
    // sit at several depths, and dot files at each level. props/ is a folder no section covers.
    // bible holds files that are not valid UTF-8 and one with a byte order mark. The character
    // folder has a subfolder beside files that share its name as a prefix. One deliverable's only
    // near-script is a .bak file, and one deliverable folder is not in the manifest.
    const QList<std::pair<QString, QByteArray>> files{
        {"slatebox.yaml", manifest},
        {"slatebox.lock", "pins: {}\n"},
        {"alpha.md", "lower"},
        {"Alpha.md", "upper"},
        {"Zeta.md", "zeta"},
        {"poster.png", "\x89PNG"},
        {".env", "hidden"},
        {".git/config", "[core]"},
        {"props/list.md", "not read: no section covers props/"},
        {"bible/world.md", "The harbour \xE2\x80\x94 at night."},
        {"bible/places/pier.md", "pier"},
        {"bible/poster.png", "\x89PNG"},
        {"bible/STILL.JPG", "\xFF\xD8"},
        {"bible/.draft.md", "hidden"},
        {"bible/broken.md", "bad \xC3\x28 bytes"},
        {"bible/truncated.md", "cut \xE2\x80"},
        {"bible/with-bom.md", "\xEF\xBB\xBFkept"},
        {"characters/mara-quinn/bio.md", "Mara"},
        {"characters/mara-quinn/looks.md", "looks file"},
        {"characters/mara-quinn/looks-notes.md", "notes"},
        {"characters/mara-quinn/looks/old-photos/photo.jpeg", "\xFF\xD8"},
        {"characters/jo/bio.md", "Jo"},
        {"characters/index.md", "loose"},
        {"locations/pier/notes.md", "salt"},
        {"deliverables/s1e01/notes.md", "pilot notes"},
        {"deliverables/s1e01/a/script.fountain.bak", "not the script"},
        {"deliverables/s1e02/script.fountain", "INT. FERRY - NIGHT"},
        {"deliverables/s1e02/boards/b1.md", "board"},
        {"deliverables/unlisted/script.fountain", "never shown"},
        {".slatebox/rules/tone.md", "Keep it quiet."},
        {".slatebox/skills/logline.md", "---\ndescription: Logline\n---\n"},
        {".slatebox/skills/.secret.md", "hidden"},
        {".slatebox/scorecard.yaml", "score: 3\n"},
    };
    // A failed QVERIFY2 here returns only from writeFixture. The failure is still recorded against
    // initTestCase, and Qt Test runs no other slot when initTestCase fails.
    for (const auto &[path, bytes] : files)
        QVERIFY2(tree.write(path, bytes), qPrintable(path));
    // Created on its own because write only makes files. characterGroups expects it as a
    // characters entry that is not a group.
    QVERIFY(tree.makeDir("characters/empty-folder"));
}

// The bytes this process has read through system calls ("rchar" in /proc/self/io).
qint64 bytesReadSoFar()
{
    // Linux-only. rchar counts bytes passed through read-like system calls, including those served
    // from the page cache, so it measures what the loader asked for rather than disk traffic.
    // Returning -1 lets callers tell that the counter is unavailable.
    QFile io("/proc/self/io");
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    // Example: the line "rchar: 12345" gives mid(6) = " 12345", which trims and parses to 12345.
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

} // namespace

class TestProjectLoader : public QObject {
    Q_OBJECT

private slots:
    // Runs once before every other slot. The m_project filled here is shared read-only by the
    // later slots, so none of them may change it.
    void initTestCase()
    {
        QVERIFY(m_tree.isValid());
        writeFixture(m_tree);
        // The org and slug arguments are not in the manifest; manifestFields expects them back
        // unchanged.
        m_project = ProjectLoader::read(m_tree.root(), "kestrel", "harbour");
    }

    void manifestFields()
    {
        QCOMPARE(m_project.title, QStringLiteral("Harbour Lights"));
        QCOMPARE(m_project.type, ProjectType::Series);
        QCOMPARE(m_project.org, QStringLiteral("kestrel"));
        QCOMPARE(m_project.slug, QStringLiteral("harbour"));
        QCOMPARE(m_project.localURL, m_tree.root());
        // Seven sections, matching the ids the slots look up: sources, bible, characters,
        // locations, rules, skills and deliverables.
        QCOMPARE(m_project.sections.size(), 7);
    }

    // Expected order: slatebox.yaml and slatebox.lock lead. The other root text files follow in
    // code-point order, so "Alpha.md" and "Zeta.md" precede "alpha.md" because capital letters
    // have lower code points. The scorecard under .slatebox comes last.
    void rootFilesInCodePointOrderTextOnly()
    {
        // Binary and hidden root files, folders and unknown folders' files are left out.
        QCOMPARE(paths(section(m_project, "sources").items),
                 QStringList({"slatebox.yaml", "slatebox.lock", "Alpha.md", "Zeta.md", "alpha.md",
                              ".slatebox/scorecard.yaml"}));
        // Index 2 is Alpha.md. Its "upper" contents show that the two case variants are read as
        // separate files.
        QCOMPARE(section(m_project, "sources").items.at(2).contents, QStringLiteral("upper"));
        // Not indexed at all, because no section covers props/.
        QVERIFY(!m_project.files.contains("props/list.md"));
        QVERIFY(!m_project.files.contains(".git/config"));
    }

    void bibleIsFlatWithBinariesAndWithoutBadText()
    {
        // bible is flattened into one list sorted by full path, so "bible/STILL.JPG" precedes
        // "bible/places/pier.md" ('S' < 'p'). Binaries are listed; the hidden .draft.md and the
        // two files that are not valid UTF-8 are dropped.
        const QList<ProjectFile> &items = section(m_project, "bible").items;
        QCOMPARE(paths(items),
                 QStringList({"bible/STILL.JPG", "bible/places/pier.md", "bible/poster.png",
                              "bible/with-bom.md", "bible/world.md"}));
        // For bible files the name is the last path component as it stands, not a displayName like
        // the character folders.
        QCOMPARE(items.at(1).name, QStringLiteral("pier.md"));
        QVERIFY(items.at(0).isBinary);
        QVERIFY(items.at(2).isBinary);
        // Binary entries are listed with empty contents rather than their bytes.
        QVERIFY(items.at(2).contents.isEmpty());
        QVERIFY(!items.at(4).isBinary);
        // The multi-byte character is decoded from UTF-8, not kept as raw bytes.
        QCOMPARE(items.at(4).contents, QStringLiteral(u"The harbour \u2014 at night."));
        // The byte order mark survives, so saving writes the file back as it was.
        QCOMPARE(items.at(3).contents, QStringLiteral(u"\uFEFFkept"));
    }

    void characterGroups()
    {
        const QList<ProjectFile> &items = section(m_project, "characters").items;
        // Folders come first in path order (empty-folder, jo, mara-quinn), then loose files. That
        // is why index.md is last, although 'i' < 'j'.
        QCOMPARE(paths(items), QStringList({"characters/empty-folder", "characters/jo",
                                            "characters/mara-quinn", "characters/index.md"}));
        QCOMPARE(items.at(0).name, QStringLiteral("Empty Folder"));
        // The empty folder is still shown, but isGroup() is false for it. indexAndLoadedContents
        // therefore expects it in loadedContents.
        QVERIFY(!items.at(0).isGroup());
        const ProjectFile &mara = items.at(2);
        QCOMPARE(mara.name, QStringLiteral("Mara Quinn"));
        // A subfolder sorts before files named after it followed by "-" or ".".
        QCOMPARE(paths(mara.children),
                 QStringList({"characters/mara-quinn/bio.md", "characters/mara-quinn/looks",
                              "characters/mara-quinn/looks-notes.md",
                              "characters/mara-quinn/looks.md"}));
        // children.at(1) is the looks folder. Its first child is the old-photos subfolder, so
        // nesting is kept and each level gets a display name.
        const ProjectFile &photos = mara.children.at(1).children.first();
        QCOMPARE(photos.name, QStringLiteral("Old Photos"));
        QCOMPARE(photos.children.first().path,
                 QStringLiteral("characters/mara-quinn/looks/old-photos/photo.jpeg"));
        QVERIFY(photos.children.first().isBinary);
    }

    void deliverablesFromTheManifest()
    {
        // Entries come from the manifest, not the folder listing: the unlisted folder is absent
        // and s1e03 is present with no folder.
        const QList<ProjectFile> &items = section(m_project, "deliverables").items;
        QCOMPARE(paths(items),
                 QStringList({"deliverables/s1e01", "deliverables/s1e02", "deliverables/s1e03"}));
        QCOMPARE(items.at(1).name, QStringLiteral("The Ferry"));
        // Name and label prefix come from the manifest entry that SampleProject supplies.
        QCOMPARE(items.at(1).labelPrefix, QStringLiteral("S1E2:"));
        // A deliverable's files are flattened and sorted by path: boards/b1.md precedes
        // script.fountain because 'b' < 's'.
        QCOMPARE(paths(items.at(1).children), QStringList({"deliverables/s1e02/boards/b1.md",
                                                           "deliverables/s1e02/script.fountain"}));
        // Listed but missing on disk: still shown, without files.
        QCOMPARE(items.at(2).name, QStringLiteral("s1e03"));
        QVERIFY(items.at(2).children.isEmpty());
        QVERIFY(!m_project.files.contains("deliverables/unlisted/script.fountain"));
    }

    // Large projects are read on several threads: the result is the same as one reader's, in
    // path and manifest order, with every file's own text and the files that are not text left out.
    void largeProjectsKeepTheirOrderAndContents()
    {
        TempTree tree;
        QByteArray manifest = "type: series\ndeliverables:\n";
        QStringList expectedDeliverables;
        // Written from ep099 down to ep000, so the manifest order is the reverse of the name
        // order. arg(d, 3, 10, '0') pads the number, so d = 7 gives "ep007".
        for (int d = 99; d >= 0; --d) { // manifest order differs from name order
            const QString slug = u"ep%1"_qs.arg(d, 3, 10, QChar(u'0'));
            manifest += "  - slug: " + slug.toUtf8() + "\n";
            expectedDeliverables.append(u"deliverables/"_qs + slug);
            QVERIFY(tree.write(u"deliverables/%1/script.fountain"_qs.arg(slug), slug.toUtf8()));
            QVERIFY(tree.write(u"deliverables/%1/notes.md"_qs.arg(slug), "notes " + slug.toUtf8()));
        }
        QVERIFY(tree.write("slatebox.yaml", manifest));
        QStringList expectedBible;
        // 300 entries spread over part-0 to part-6. Every 50th (i = 0, 50, …, 250: six files) is
        // not text and must be missing, leaving 294. Each text file holds its own path, so
        // contents swapped between readers show up as a mismatch.
        for (int i = 0; i < 300; ++i) {
            const QString path =
                u"bible/part-%1/entry-%2.md"_qs.arg(i % 7).arg(i, 3, 10, QChar(u'0'));
            const bool text = i % 50 != 0;
            QVERIFY(tree.write(path, text ? path.toUtf8() : QByteArray("\xff\xfe not text")));
            if (text)
                expectedBible.append(path);
        }
        // The padded numbers make plain sorting match the loader's path order, e.g.
        // part-1/entry-001 before part-1/entry-008.
        expectedBible.sort();

        expectedDeliverables.sort(); // the sidebar's order; the manifest's shows in the opening tab

        const LoadedProject project = ProjectLoader::read(tree.root(), "o", "s");
        // ep099 is first in the manifest, so it is the opening tab, although it is last in the
        // sidebar.
        QCOMPARE(project.openingTab, u"deliverables/ep099/script.fountain"_qs);
        const QList<ProjectFile> &deliverables = section(project, "deliverables").items;
        QCOMPARE(paths(deliverables), expectedDeliverables);
        for (const ProjectFile &deliverable : deliverables) {
            // Takes the second '/'-separated field: "deliverables/ep042" gives "ep042".
            const QString slug = deliverable.path.section(u'/', 1);
            QCOMPARE(paths(deliverable.children),
                     QStringList({deliverable.path + u"/notes.md",
                                  deliverable.path + u"/script.fountain"}));
            // children.at(1) is script.fountain (notes.md sorts first), and it was written with
            // the slug as its text.
            QCOMPARE(deliverable.children.at(1).contents, slug);
        }
        const QList<ProjectFile> &bible = section(project, "bible").items;
        QCOMPARE(paths(bible), expectedBible);
        for (const ProjectFile &file : bible)
            QCOMPARE(file.contents, file.path);
    }

    void rulesSkillsAndHiddenFiles()
    {
        // The hidden .secret.md under skills is left out.
        QCOMPARE(paths(section(m_project, "rules").items),
                 QStringList({".slatebox/rules/tone.md"}));
        QCOMPARE(paths(section(m_project, "skills").items),
                 QStringList({".slatebox/skills/logline.md"}));
        // locations lists the pier folder as one item, not its notes.md.
        QCOMPARE(paths(section(m_project, "locations").items), QStringList({"locations/pier"}));
    }

    void openingTabIsTheFirstScriptInManifestOrder()
    {
        // Only the second deliverable has a script; s1e01's near miss is "script.fountain.bak".
        QCOMPARE(m_project.openingTab, QStringLiteral("deliverables/s1e02/script.fountain"));
    }

    void openingTabFollowsTheManifestNotTheSidebar()
    {
        TempTree tree;
        // The manifest lists late (season 2) before early (season 1).
        QVERIFY(tree.write("slatebox.yaml", "type: series\ndeliverables:\n"
                                            "  - slug: late\n    season: 2\n"
                                            "  - slug: early\n    season: 1\n"));
        QVERIFY(tree.write("deliverables/early/script.fountain", "early"));
        QVERIFY(tree.write("deliverables/late/x/script.fountain", "late"));
        // This is chosen below over x/script.fountain because 'a' < 'x' by path. It shows that a
        // file not named exactly script.fountain can be the opening tab, while the fixture's
        // script.fountain.bak was not.
        QVERIFY(tree.write("deliverables/late/a-script.fountain", "late, first by path"));
        const LoadedProject project = ProjectLoader::read(tree.root(), "o", "s");
        // The sidebar sorts by path, not by manifest order or season.
        QCOMPARE(paths(section(project, "deliverables").items),
                 QStringList({"deliverables/early", "deliverables/late"}));
        QCOMPARE(project.openingTab, QStringLiteral("deliverables/late/a-script.fountain"));
    }

    void indexAndLoadedContents()
    {
        // Groups are indexed in files but have no loadedContents entry.
        QVERIFY(m_project.files.value("characters/mara-quinn").isGroup());
        QVERIFY(!m_project.loadedContents.contains("characters/mara-quinn"));
        QCOMPARE(m_project.loadedContents.value("bible/poster.png"), QString(""));
        QVERIFY(m_project.loadedContents.contains("characters/empty-folder"));
        // Non-group entries get an entry even when they have no text: the binary poster, the empty
        // folder and the deliverable missing on disk.
        QVERIFY(m_project.loadedContents.contains("deliverables/s1e03"));
        qsizetype nonGroups = 0;
        for (const ProjectFile &node : m_project.files)
            nonGroups += node.isGroup() ? 0 : 1;
        // Together these mean loadedContents has exactly one entry per non-group node in files.
        QCOMPARE(m_project.loadedContents.size(), nonGroups);
    }

    void textIsSharedNotCopied()
    {
        const QString path = QStringLiteral("deliverables/s1e02/script.fountain");
        const ProjectFile &inSection =
            section(m_project, "deliverables").items.at(1).children.at(1);
        QCOMPARE(inSection.path, path);
        // Equal constData pointers mean the three QStrings share one implicitly shared buffer. If
        // the loader built separate strings, or if any copy detached, the pointers would differ.
        QCOMPARE(m_project.files.value(path).contents.constData(), inSection.contents.constData());
        QCOMPARE(m_project.loadedContents.value(path).constData(), inSection.contents.constData());
    }

    void onlyManifest()
    {
        TempTree tree;
        QVERIFY(tree.write("slatebox.yaml", manifest));
        const LoadedProject project = ProjectLoader::read(tree.root(), "o", "s");
        // slatebox.lock is absent here, so it is listed only when it exists.
        QCOMPARE(paths(section(project, "sources").items), QStringList({"slatebox.yaml"}));
        // section() aborts on a missing id, so this also checks that empty sections still exist.
        for (const QString id : {"bible", "characters", "locations", "rules", "skills"})
            QVERIFY2(section(project, id).items.isEmpty(), qPrintable(id));
        const QList<ProjectFile> &deliverables = section(project, "deliverables").items;
        QCOMPARE(deliverables.size(), 3);
        for (const ProjectFile &deliverable : deliverables)
            QVERIFY(deliverable.children.isEmpty());
        // No deliverable has a folder, so there is no script to open.
        QCOMPARE(project.openingTab, std::nullopt);
    }

    void manifestErrors_data()
    {
        // A null QByteArray means the file is not written at all. manifestErrors tests isNull, not
        // isEmpty, so an empty manifest would still be written.
        QTest::addColumn<QByteArray>("bytes"); // null: no manifest at all
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << QByteArray()
                                 << "slatebox.yaml could not be read: No such file or directory";
        QTest::newRow("no type") << QByteArray("title: x\n") << "slatebox.yaml has no valid type";
        QTest::newRow("not UTF-8") << QByteArray("type: series\ntitle: \xFF\n")
                                   << "slatebox.yaml could not be read: it is not UTF-8 text";
        // The prefix makes the file 11 bytes over InputLimits::projectTextFileBytes. The expected
        // message ties that limit to the "16 MB" wording.
        QTest::newRow("too large")
            << "type: film\n" + QByteArray(InputLimits::projectTextFileBytes, '#')
            << "slatebox.yaml could not be read: it is over 16 MB";
    }

    void manifestErrors()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        TempTree tree;
        if (!bytes.isNull())
            QVERIFY(tree.write("slatebox.yaml", bytes));
        // QFAIL runs only if read returns normally. Only ProjectError is caught, and its message
        // must match exactly.
        try {
            ProjectLoader::read(tree.root(), "o", "s");
            QFAIL("load did not throw");
        } catch (const ProjectError &error) {
            QCOMPARE(error.message(), message);
        }
    }

    // Text is read and checked a piece at a time; the result is the one of a whole-file check,
    // wherever a character or an invalid byte falls against the pieces.
    void longTextFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("read");
        // Characters of one to four bytes, so every kind of character straddles piece edges.
        const QByteArray lines =
            QByteArray("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\n").repeated(70000);
        // 256 KiB = 262144 bytes.
        const QByteArray quarter(256 * 1024, 'a');
        QTest::newRow("characters of every length") << lines << true;
        QTest::newRow("byte order mark kept") << "\xEF\xBB\xBF" + lines << true;
        QTest::newRow("two-byte character at a power of two")
            << quarter.chopped(1) + "\xC3\xA9" + quarter << true;
        QTest::newRow("invalid byte far in") << lines + "\xFF" + lines << false;
        QTest::newRow("continuation byte alone at a power of two")
            << quarter + "\x80" + quarter << false;
        QTest::newRow("overlong form far in") << lines + "\xC0\xAF" + lines << false;
        // These two rows end mid-character. A piecewise check must reject what is left over at the
        // end of the file, not just each piece.
        QTest::newRow("cut mid-character at the end") << lines + "\xF0\x9F\x98" << false;
        QTest::newRow("lead byte at the end") << quarter + "\xC3" << false;
    }

    void longTextFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, read);
        TempTree tree;
        QVERIFY(tree.write("slatebox.yaml", "type: film\n"));
        QVERIFY(tree.write("bible/long.md", bytes));
        const LoadedProject project = ProjectLoader::read(tree.root(), "o", "s");
        // A row's file is indexed only if the whole file is valid UTF-8.
        QCOMPARE(project.files.contains("bible/long.md"), read);
        if (read) {
            // By default QStringDecoder drops a leading byte order mark. ConvertInitialBom keeps
            // it as U+FEFF, matching what the loader keeps.
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
            QVERIFY(project.files.value("bible/long.md").contents == QString(decoder(bytes)));
        }
    }

    // A video or a PDF that no extension marks as binary is still left out as text that is not
    // UTF-8, but from its first bytes on: reading it whole would hold it in memory several times
    // over while the window opens.
    void mediaInTextFoldersIsNotReadWhole()
    {
        QFile io("/proc/self/io");
        // Without the counter, the byte-count check below could not be made.
        if (!io.open(QIODevice::ReadOnly))
            QSKIP("this kernel does not count the bytes a process reads");
        io.close();
        TempTree tree;
        QVERIFY(tree.write("slatebox.yaml", "type: film\ndeliverables:\n  - slug: f\n"));
        QVERIFY(tree.write("bible/notes.md", "notes"));
        const qint64 clipSize = 64 * 1024 * 1024;
        // One clip sits in a bible text folder and one in a deliverable, so both kinds of file
        // walk are tested.
        for (const QString path : {"bible/reference.mp4", "deliverables/f/cut.mov"}) {
            // A box header, then bytes that are not UTF-8, then a hole up to the full size.
            QVERIFY(tree.write(path, QByteArrayLiteral("\0\0\0\x18"
                                                       "ftypisom\0\0\x02\0isommp41"
                                                       "\0\x40\0\0mdat\x89\xFE\x12\xC7")));
            QFile clip(tree.absolute(path));
            // resize extends the file to 64 MiB past its short header. Reading it whole would add
            // that much to the read counter.
            QVERIFY(clip.resize(clipSize));
        }

        const qint64 before = bytesReadSoFar();
        const LoadedProject project = ProjectLoader::read(tree.root(), "o", "s");
        const qint64 read = bytesReadSoFar() - before;
        QVERIFY(!project.files.contains("bible/reference.mp4"));
        QVERIFY(!project.files.contains("deliverables/f/cut.mov"));
        QCOMPARE(project.files.value("bible/notes.md").contents, QStringLiteral("notes"));
        // The threshold is clipSize / 8 = 8 MiB. Reading either clip whole adds 64 MiB, so staying
        // below 8 MiB shows that both were given up near their start, with room for the manifest
        // and notes.
        QVERIFY2(read < clipSize / 8, qPrintable(QString::number(read)));
    }

    // A text file over the limit is listed with its size and never read: held whole, a
    // hostile clone could make the window hold any amount of text.
    void tooLargeTextFilesAreNotRead()
    {
        TempTree tree;
        QVERIFY(tree.write("slatebox.yaml", "type: film\ndeliverables:\n  - slug: f\n"));
        QVERIFY(tree.write("bible/notes.md", "notes"));
        // One byte over the limit.
        const qint64 size = InputLimits::projectTextFileBytes + 1;
        // One path per kind of location: root, bible, nested in a character folder, and a
        // deliverable's script.
        const QStringList huge{"notes.txt", "bible/huge.md", "characters/mara/huge.md",
                               "deliverables/f/script.fountain"};
        for (const QString &path : huge) {
            QVERIFY(tree.write(path, "# Heading\n"));
            // Writing a heading first makes the start look like text, so only the size can be what
            // excludes the file.
            QVERIFY(QFile(tree.absolute(path)).resize(size));
        }

        const qint64 before = bytesReadSoFar();
        const LoadedProject project = ProjectLoader::read(tree.root(), "o", "s");
        const qint64 read = bytesReadSoFar() - before;
        for (const QString &path : huge) {
            // value() returns a default ProjectFile for a missing key, so the path comparison also
            // shows the entry was indexed.
            const ProjectFile file = project.files.value(path);
            QCOMPARE(file.path, path);
            QVERIFY2(file.contents.isEmpty(), qPrintable(path));
            // The entry carries its size instead of its text.
            QCOMPARE(file.tooLargeSize, std::optional<qint64>(size));
            QCOMPARE(project.loadedContents.value(path), QString());
        }
        QCOMPARE(project.files.value("bible/notes.md").contents, QStringLiteral("notes"));
        QCOMPARE(project.files.value("bible/notes.md").tooLargeSize, std::nullopt);
        if (read >= 0)
            QVERIFY2(read < size, qPrintable(QString::number(read)));

        // file() applies the same limit: it returns the entry with tooLargeSize rather than
        // nothing.
        const std::optional<ProjectFile> single = ProjectLoader::file("bible/huge.md", tree.root());
        QVERIFY(single);
        QVERIFY(single->contents.isEmpty());
        QCOMPARE(single->tooLargeSize, std::optional<qint64>(size));
    }

    void linksLeadingOutsideAreNotRead()
    {
        // The outside files contain the marker "private", which the scan below looks for in every
        // indexed node.
        TempTree outside;
        QVERIFY(outside.write("secret.md", "private"));
        QVERIFY(outside.write("folder/inner.md", "private"));
        TempTree tree;
        QVERIFY(tree.write("slatebox.yaml", "type: film\ndeliverables:\n  - slug: f\n"));
        QVERIFY(tree.write("README.md", "inside"));
        QVERIFY(tree.write("bible/real.md", "real"));
        // Links with absolute targets outside the clone: single files, folders inside sections,
        // and whole section folders (locations, .slatebox/rules, deliverable f).
        QVERIFY(tree.symlink(outside.absolute("secret.md"), "bible/notes.md"));
        QVERIFY(tree.symlink(outside.absolute("secret.md"), "leak.md"));
        QVERIFY(tree.symlink(outside.absolute("secret.md"), "characters/leak.md"));
        QVERIFY(tree.symlink(outside.absolute("folder"), "bible/linked"));
        QVERIFY(tree.symlink(outside.absolute("folder"), "characters/linked"));
        QVERIFY(tree.symlink(outside.absolute("folder"), "deliverables/f"));
        QVERIFY(tree.symlink(outside.absolute("folder"), "locations"));
        QVERIFY(tree.symlink(outside.absolute("folder"), ".slatebox/rules"));
        QVERIFY(tree.symlink(outside.absolute("secret.md"), ".slatebox/scorecard.yaml"));
        // Links that stay inside: a file is read at the link's place; a folder loop is not
        // followed.
        QVERIFY(tree.symlink("../README.md", "bible/inside.md"));
        // "..", resolved from bible, is the clone root. Following it would walk the tree again
        // without end.
        QVERIFY(tree.symlink("..", "bible/loop"));
        // An absolute link that stays inside. skills is expected to list bible's readable files
        // under .slatebox/skills paths.
        QVERIFY(tree.symlink(tree.absolute("bible"), ".slatebox/skills"));

        const LoadedProject project = ProjectLoader::read(tree.root(), "o", "s");
        for (const ProjectFile &node : project.files)
            QVERIFY2(!node.contents.contains("private"), qPrintable(node.path));
        QCOMPARE(paths(section(project, "sources").items),
                 QStringList({"slatebox.yaml", "README.md"}));
        QCOMPARE(paths(section(project, "bible").items),
                 QStringList({"bible/inside.md", "bible/real.md"}));
        // inside.md is a relative link to the root README, and its text is read.
        QCOMPARE(project.files.value("bible/inside.md").contents, QStringLiteral("inside"));
        QVERIFY(section(project, "characters").items.isEmpty());
        QVERIFY(section(project, "locations").items.isEmpty());
        QVERIFY(section(project, "rules").items.isEmpty());
        // Deliverable f is still listed because of the manifest, but with no children.
        QVERIFY(section(project, "deliverables").items.first().children.isEmpty());
        QCOMPARE(paths(section(project, "skills").items),
                 QStringList({".slatebox/skills/inside.md", ".slatebox/skills/real.md"}));
        // file() refuses the outside link too, returning nothing rather than an empty entry.
        QCOMPARE(ProjectLoader::file("bible/notes.md", tree.root()), std::nullopt);
    }

    // The repository holds names, e-mail addresses and every version of every file: a link
    // into it, however it is spelled, reads like a link leading outside the clone.
    void linksIntoTheRepositoryAreNotRead_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("target");
        // When absolute is true, the target is made into a full path with tree.absolute. Otherwise
        // it is relative to the link's folder, so "../.git/config" from bible reaches the clone's
        // .git/config.
        QTest::addColumn<bool>("absolute");
        QTest::newRow("file in bible") << "bible/notes.md"
                                       << "../.git/config" << false;
        QTest::newRow("file in bible, absolute") << "bible/notes.md"
                                                 << ".git/config" << true;
        QTest::newRow("bible is the repository") << "bible"
                                                 << ".git" << false;
        QTest::newRow("bible is the repository, absolute") << "bible"
                                                           << ".git" << true;
        QTest::newRow("bible is a folder inside it") << "bible"
                                                     << ".git/logs" << false;
        QTest::newRow("root file") << "notes.md"
                                   << ".git/config" << false;
        QTest::newRow("lock file") << "slatebox.lock"
                                   << ".git/config" << false;
        QTest::newRow("scorecard") << ".slatebox/scorecard.yaml"
                                   << "../.git/config" << false;
        QTest::newRow("loose character file") << "characters/notes.md"
                                              << "../.git/config" << false;
        QTest::newRow("characters folder") << "characters"
                                           << ".git" << false;
        QTest::newRow("deliverable folder") << "deliverables/f"
                                            << "../.git" << false;
        QTest::newRow("rules folder") << ".slatebox/rules"
                                      << "../.git/logs" << false;
    }

    void linksIntoTheRepositoryAreNotRead()
    {
        QFETCH(QString, link);
        QFETCH(QString, target);
        QFETCH(bool, absolute);
        TempTree tree;
        QVERIFY(tree.write("slatebox.yaml", "type: film\ndeliverables:\n  - slug: f\n"));
        QVERIFY(tree.write(".git/config", "[user]\n\temail = private@example.org\n"));
        QVERIFY(tree.write(".git/logs/HEAD", "0000 1111 Mara <private@example.org> commit\n"));
        QVERIFY(tree.makeDir(".slatebox"));
        // Each row creates one link, at a file or folder position, that leads into .git.
        QVERIFY(tree.symlink(absolute ? tree.absolute(target) : target, link));

        const LoadedProject project = ProjectLoader::read(tree.root(), "o", "s");
        for (const ProjectFile &node : project.files)
            QVERIFY2(!node.contents.contains("private"), qPrintable(node.path));
        // A deliverable's group stays (its manifest entry names it), but empty.
        const ProjectFile atLink = project.files.value(link);
        // This holds whether the link is left out entirely (value() gives a default entry) or
        // listed empty, as the deliverable's group is.
        QVERIFY(atLink.contents.isEmpty() && atLink.children.isEmpty());
        const std::optional<ProjectFile> direct = ProjectLoader::file(link, tree.root());
        // file() may return nothing or an entry, but never the marked text.
        QVERIFY(!direct || !direct->contents.contains("private"));
    }

    void manifestThatIsAFolderIsAnError()
    {
        TempTree tree;
        QVERIFY(tree.makeDir("slatebox.yaml"));
        // A manifest that is a folder raises ProjectError rather than loading an empty project.
        QVERIFY_THROWS_EXCEPTION(ProjectError, ProjectLoader::read(tree.root(), "o", "s"));
    }

    void manifestLinkedOutsideIsAnError()
    {
        TempTree outside;
        QVERIFY(outside.write("slatebox.yaml", "type: film\n"));
        TempTree tree;
        // A manifest linked from outside is an error, not a silently empty project.
        QVERIFY(tree.symlink(outside.absolute("slatebox.yaml"), "slatebox.yaml"));
        QVERIFY_THROWS_EXCEPTION(ProjectError, ProjectLoader::read(tree.root(), "o", "s"));
    }

    void slugsCannotLeaveTheDeliverablesFolder()
    {
        TempTree tree;
        // Resolved naively, "../bible" would reach bible and ".." the clone root. bible/world.md
        // and deliverables/x.md are there to show any such leak as children.
        QVERIFY(tree.write("slatebox.yaml", "type: film\ndeliverables:\n  - slug: ../bible\n"
                                            "  - slug: ..\n"));
        QVERIFY(tree.write("bible/world.md", "world"));
        QVERIFY(tree.write("deliverables/x.md", "loose"));
        const LoadedProject project = ProjectLoader::read(tree.root(), "o", "s");
        for (const ProjectFile &deliverable : section(project, "deliverables").items)
            QVERIFY2(deliverable.children.isEmpty(), qPrintable(deliverable.path));
    }

    void fileAt_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("found");
        QTest::newRow("text") << "bible/world.md" << true;
        // file() does not consult the extension, so poster.png is judged by its contents, which
        // give no result here.
        QTest::newRow("binary extension still read as text") << "poster.png" << false;
        QTest::newRow("missing") << "nothing.md" << false;
        QTest::newRow("folder") << "bible" << false;
        QTest::newRow("invalid UTF-8") << "bible/broken.md" << false;
    }

    void fileAt()
    {
        QFETCH(QString, path);
        QFETCH(bool, found);
        const std::optional<ProjectFile> file = ProjectLoader::file(path, m_tree.root());
        QCOMPARE(file.has_value(), found);
        if (found) {
            QCOMPARE(file->path, path);
            // name is the last path segment as it stands, with no display casing.
            QCOMPARE(file->name, path.section(u'/', -1));
        }
    }

    void missingFoldersAreEmpty()
    {
        // Missing folders yield empty lists rather than errors. rootFiles takes a full path, while
        // the other three take a relative folder and the root.
        QVERIFY(ProjectLoader::filesInDirectory("nothing", m_tree.root()).isEmpty());
        QVERIFY(ProjectLoader::folderGroups("nothing", m_tree.root()).isEmpty());
        QVERIFY(ProjectLoader::nestedFiles("nothing", m_tree.root()).isEmpty());
        QVERIFY(ProjectLoader::rootFiles(m_tree.root() + "/nothing").isEmpty());
    }

    void displayName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // Expected rule: split on '-', drop empty parts, capitalise each word's first letter and
        // lower-case the rest, then join with spaces. For example, "-a--b-" gives "A B" and "--"
        // gives "". Case changes work beyond ASCII ("ÅS" becomes "Ås").
        QTest::newRow("two words") << "mara-quinn"
                                   << "Mara Quinn";
        QTest::newRow("upper case word") << "OLD-pier"
                                         << "Old Pier";
        QTest::newRow("stray hyphens") << "-a--b-"
                                       << "A B";
        QTest::newRow("underscore is no separator") << "old_pier"
                                                    << "Old_pier";
        QTest::newRow("only hyphens") << "--"
                                      << "";
        QTest::newRow("non-ASCII") << "élise-ÅS"
                                   << "Élise Ås";
        QTest::newRow("digits") << "s1e02"
                                << "S1e02";
    }

    void displayName()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(ProjectLayout::displayName(name), expected);
    }

    void isBinaryFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("binary");
        // One row per listed extension, so a new extension gets a row without editing this table.
        for (const QString &extension : ProjectLoader::binaryExtensions())
            QTest::addRow("%s", qPrintable(extension)) << "a/b." + extension << true;
        QTest::newRow("capitals") << "a/B.PNG" << true;
        QTest::newRow("mixed case") << "shot.JpEg" << true;
        // Only the last extension decides.
        QTest::newRow("last extension counts") << "a.png.md" << false;
        QTest::newRow("no extension") << "png" << false;
        QTest::newRow("dot in folder only") << "a.png/readme" << false;
        // .mp4 and .svg are not in the list. mediaInTextFoldersIsNotReadWhole relies on the UTF-8
        // check, not the extension, to keep video out.
        QTest::newRow("video is text") << "clip.mp4" << false;
        QTest::newRow("svg is text") << "logo.svg" << false;
    }

    void isBinaryFile()
    {
        QFETCH(QString, path);
        QFETCH(bool, binary);
        // Pins the list at 13 entries, so adding or removing an extension means updating this
        // count.
        QCOMPARE(ProjectLoader::binaryExtensions().size(), 13);
        QCOMPARE(ProjectLoader::isBinaryFile(path), binary);
    }

private:
    // Lives as long as the test object, so fileAt and missingFoldersAreEmpty can read the fixture
    // from disk after initTestCase.
    TempTree m_tree;
    // Filled once by initTestCase and only read afterwards.
    LoadedProject m_project;
};

// Provides main with a QCoreApplication and no GUI. The .moc include below supplies the Q_OBJECT
// meta-code for a class defined in a .cpp file.
QTEST_GUILESS_MAIN(TestProjectLoader)
#include "tst_ProjectLoader.moc"
