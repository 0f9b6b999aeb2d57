/*
 * Checks the action label a project row shows, given the slug being opened and whether the project
 * is cloned. Also checks the title and message of the delete prompt built from a CreatedProject.
 */
#include <QTest>

#include "core/app/ProjectDeletePrompt.h"
#include "core/app/ProjectOpenLabel.h"
#include "core/service/CreatedProject.h"

class tst_ProjectOpenLabel : public QObject {
    Q_OBJECT

private slots:
    void label_data()
    {
        QTest::addColumn<std::optional<QString>>("openingSlug");
        QTest::addColumn<bool>("isCloned");
        QTest::addColumn<QString>("expected");

        using Slug = std::optional<QString>;
        // Expected: Opening… when the opening slug is this row's slug, pilot, whatever isCloned
        // says. Otherwise the label is Open for a cloned project and Clone for one not cloned.
        QTest::newRow("nothing opening, no clone") << Slug() << false << u"Clone"_qs;
        QTest::newRow("nothing opening, cloned") << Slug() << true << u"Open"_qs;
        QTest::newRow("this one opening") << Slug(u"pilot"_qs) << false << u"Opening…"_qs;
        QTest::newRow("this one opening wins over clone")
            << Slug(u"pilot"_qs) << true << u"Opening…"_qs;
        QTest::newRow("another one opening, cloned") << Slug(u"other"_qs) << true << u"Open"_qs;
        QTest::newRow("another one opening, no clone") << Slug(u"other"_qs) << false << u"Clone"_qs;
    }

    void label()
    {
        QFETCH(std::optional<QString>, openingSlug);
        QFETCH(bool, isCloned);
        QFETCH(QString, expected);
        QCOMPARE(ProjectOpenLabel::label(u"pilot"_qs, openingSlug, isCloned), expected);
    }

    void deletePromptQuotesTitleAndNamesOrgSlug()
    {
        CreatedProject project;
        project.org = u"harbour-pictures"_qs;
        project.slug = u"night-ferry"_qs;
        project.title = u"Night “Ferry”"_qs;
        // The title wraps the project title in curly quotes without touching the ones it already
        // holds. The message names the project by org/slug, not by title.
        QCOMPARE(ProjectDeletePrompt::title(project), u"Delete “Night “Ferry””?"_qs);
        QCOMPARE(ProjectDeletePrompt::message(project),
                 u"This deletes harbour-pictures/night-ferry from Slatebox, moves your local "
                 "copy to the Trash, and closes its window."_qs);
    }
};

QTEST_GUILESS_MAIN(tst_ProjectOpenLabel)
#include "tst_ProjectOpenLabel.moc"
