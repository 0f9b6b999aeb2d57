/*
 * Tests the rules behind the new-project form: how a namespace is labelled, which one is
 * preselected, when Create is enabled, and whether the slug counts as typed by the user. Each rule
 * is a static function of plain values, checked row by row.
 */
#include <QTest>

#include "core/app/NewProjectForm.h"

namespace {

// Builds a namespace with only a slug and the personal flag; the third field, set for the team row
// below, is left empty.
Namespace org(const QString &slug, bool personal)
{
    return {slug, personal, std::nullopt};
}

// Builds a signed-in user who has only an id and a slug.
AccountUser user(const QString &slug)
{
    return {u"u1"_qs, slug, std::nullopt, std::nullopt};
}

} // namespace

class tst_NewProjectForm : public QObject {
    Q_OBJECT
private slots:
    void orgLabel_data();
    void orgLabel();
    void chooseOrg_data();
    void chooseOrg();
    void canCreate_data();
    void canCreate();
    void slugEditedAfter_data();
    void slugEditedAfter();
};

void tst_NewProjectForm::orgLabel_data()
{
    QTest::addColumn<Namespace>("org");
    QTest::addColumn<QString>("label");
    QTest::newRow("personal") << org(u"alice"_qs, true) << u"alice (Personal)"_qs;
    // The team's display name is set, yet the label uses only the slug and the kind.
    QTest::newRow("team, name not shown")
        << Namespace{u"harbour-pictures"_qs, false, u"Harbour Pictures"_qs}
        << u"harbour-pictures (Team)"_qs;
}

void tst_NewProjectForm::orgLabel()
{
    QFETCH(Namespace, org);
    QFETCH(QString, label);
    QCOMPARE(NewProjectForm::orgLabel(org), label);
}

void tst_NewProjectForm::chooseOrg_data()
{
    QTest::addColumn<QList<Namespace>>("orgs");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<std::optional<AccountUser>>("user");
    QTest::addColumn<QString>("chosen");

    const QList<Namespace> orgs{org(u"alice"_qs, true), org(u"team"_qs, false)};
    const std::optional<AccountUser> alice = user(u"alice"_qs);
    QTest::newRow("stored and listed") << orgs << u"team"_qs << alice << u"team"_qs;
    // A stored slug that is no longer listed, or that matches only when case is ignored, is
    // dropped in favour of alice. Here alice is the first entry, the personal namespace and the
    // user's slug alike.
    QTest::newRow("stored no longer listed") << orgs << u"gone"_qs << alice << u"alice"_qs;
    QTest::newRow("nothing stored") << orgs << QString() << alice << u"alice"_qs;
    QTest::newRow("stored differs only in case") << orgs << u"Team"_qs << alice << u"alice"_qs;
    // With no namespaces the user's own slug wins over the stored one; with no user either, the
    // result is empty.
    QTest::newRow("no orgs: the user's slug, not the stored one")
        << QList<Namespace>() << u"team"_qs << std::optional(user(u"bob"_qs)) << u"bob"_qs;
    QTest::newRow("no orgs, no user")
        << QList<Namespace>() << u"team"_qs << std::optional<AccountUser>() << QString();
}

void tst_NewProjectForm::chooseOrg()
{
    QFETCH(QList<Namespace>, orgs);
    QFETCH(QString, stored);
    QFETCH(std::optional<AccountUser>, user);
    QFETCH(QString, chosen);
    QCOMPARE(NewProjectForm::chooseOrg(orgs, stored, user), chosen);
}

void tst_NewProjectForm::canCreate_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("org");
    QTest::addColumn<QString>("slug");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("all filled") << u"My Show"_qs << u"alice"_qs << u"my-show"_qs << false << true;
    // The title is not trimmed, so spaces alone count as filled.
    QTest::newRow("spaces-only title") << u"   "_qs << u"alice"_qs << u"x"_qs << false << true;
    // While busy, Create stays off even with every field filled.
    QTest::newRow("busy") << u"My Show"_qs << u"alice"_qs << u"my-show"_qs << true << false;
    QTest::newRow("empty title") << QString() << u"alice"_qs << u"my-show"_qs << false << false;
    QTest::newRow("empty org") << u"My Show"_qs << QString() << u"my-show"_qs << false << false;
    QTest::newRow("empty slug") << u"My Show"_qs << u"alice"_qs << QString() << false << false;
}

void tst_NewProjectForm::canCreate()
{
    QFETCH(QString, title);
    QFETCH(QString, org);
    QFETCH(QString, slug);
    QFETCH(bool, busy);
    QFETCH(bool, enabled);
    QCOMPARE(NewProjectForm::canCreate(title, org, slug, busy), enabled);
}

void tst_NewProjectForm::slugEditedAfter_data()
{
    QTest::addColumn<bool>("wasEdited");
    QTest::addColumn<QString>("slug");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("edited");

    // "My Show!" derives "my-show", so a slug equal to it is not an edit.
    QTest::newRow("slug follows the title") << false << u"my-show"_qs << u"My Show!"_qs << false;
    QTest::newRow("typed a different slug") << false << u"pilot"_qs << u"My Show!"_qs << true;
    // Clearing the slug counts as an edit.
    QTest::newRow("cleared the slug") << false << QString() << u"My Show!"_qs << true;
    // Once edited, the flag stays set even when the slug is typed back to the derived value.
    QTest::newRow("typed back to the derived slug")
        << true << u"my-show"_qs << u"My Show!"_qs << true;
}

void tst_NewProjectForm::slugEditedAfter()
{
    QFETCH(bool, wasEdited);
    QFETCH(QString, slug);
    QFETCH(QString, title);
    QFETCH(bool, edited);
    QCOMPARE(NewProjectForm::slugEditedAfter(wasEdited, slug, title), edited);
}

QTEST_GUILESS_MAIN(tst_NewProjectForm)
#include "tst_NewProjectForm.moc"
