/*
 * Checks the symbol and colour given to a path in the file list. Each data row names a path,
 * whether the path is a deliverable folder, and the expected symbol name and colour. The row
 * lambda keeps the rows short, and one slot compares forPath's result with the expected
 * FileTypeStyle.
 */
#include <QTest>

#include "core/editor/FileTypeStyle.h"

using namespace Qt::StringLiterals;

// The colour enum must be a registered metatype before it can be a QTest column.
Q_DECLARE_METATYPE(FileTypeColour)

class tst_FileTypeStyle : public QObject {
    Q_OBJECT

private slots:
    void styleByPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("deliverableFolder");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<FileTypeColour>("colour");
        // Adds one named data row in the column order declared above.
        const auto row = [](const char *name, const QString &path, bool folder,
                            const QString &symbol, FileTypeColour colour) {
            QTest::newRow(name) << path << folder << symbol << colour;
        };
        // A deliverable folder with no extension gets the film symbol in purple.
        row("cut", u"deliverables/s1e01"_s, true, u"film"_s, FileTypeColour::Purple);
        row("folder that is no deliverable", u"characters/mara"_s, false, u"doc"_s,
            FileTypeColour::Secondary);
        row("fountain", u"deliverables/s1e01/script.fountain"_s, false, u"text.justify.left"_s,
            FileTypeColour::Indigo);
        row("yaml", u"slatebox.yaml"_s, false, u"list.bullet.indent"_s, FileTypeColour::Orange);
        row("yml", u"a/b.yml"_s, false, u"list.bullet.indent"_s, FileTypeColour::Orange);
        row("md", u"bible/world.md"_s, false, u"doc.richtext"_s, FileTypeColour::Blue);
        // Only "md" earns the rich-text style; "markdown" falls back to the generic document.
        row("markdown is no md", u"notes.markdown"_s, false, u"doc"_s, FileTypeColour::Secondary);
        row("lock", u"slatebox.lock"_s, false, u"lock.doc"_s, FileTypeColour::Gray);
        row("png", u"art/key.png"_s, false, u"photo"_s, FileTypeColour::Teal);
        row("heif", u"key.heif"_s, false, u"photo"_s, FileTypeColour::Teal);
        // Extension matching here is case-sensitive, unlike the pane's own binary file kinds:
        // ".PNG" is not treated as an image.
        row("upper-case PNG", u"art/key.PNG"_s, false, u"doc"_s, FileTypeColour::Secondary);
        // Audio keeps the generic symbol and only takes the purple colour.
        row("audio", u"sound/theme.m4a"_s, false, u"doc"_s, FileTypeColour::Purple);
        // A dot in a folder name is no extension for a file with none.
        row("dot in a folder only", u"v1.2/readme"_s, false, u"doc"_s, FileTypeColour::Secondary);
        // A known extension wins over the deliverable-folder flag.
        row("extension on a deliverable-looking path", u"deliverables/s1e01.md"_s, true,
            u"doc.richtext"_s, FileTypeColour::Blue);
    }
    void styleByPath()
    {
        QFETCH(QString, path);
        QFETCH(bool, deliverableFolder);
        QFETCH(QString, symbol);
        QFETCH(FileTypeColour, colour);
        QCOMPARE(FileTypeStyle::forPath(path, deliverableFolder), (FileTypeStyle{symbol, colour}));
    }
};

QTEST_GUILESS_MAIN(tst_FileTypeStyle)
#include "tst_FileTypeStyle.moc"
