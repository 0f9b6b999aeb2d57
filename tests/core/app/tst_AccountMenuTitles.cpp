// The account menu's sign-out title names the signed-in user.
#include <optional>

#include <QTest>

#include "core/app/AccountMenuTitles.h"
#include "core/service/AccountUser.h"

using OptionalUser = std::optional<AccountUser>;
// Registers std::optional<AccountUser> with the meta-type system so it can be a QTest data column,
// including the empty optional used for the signed-out row.
Q_DECLARE_METATYPE(OptionalUser)

class tst_AccountMenuTitles : public QObject {
    Q_OBJECT
private slots:
    void titles_data();
    void titles();
};

void tst_AccountMenuTitles::titles_data()
{
    QTest::addColumn<OptionalUser>("user");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("title");

    // This user's suffix uses the display name. The next user has only a slug, which the suffix
    // falls back to.
    const AccountUser named{u"u1"_qs, u"ada"_qs, u"ada@example.com"_qs, u"Ada Lovelace"_qs};
    const AccountUser unnamed{u"u2"_qs, u"grace"_qs, std::nullopt, std::nullopt};
    QTest::newRow("display name") << OptionalUser(named) << u" Ada Lovelace"_qs
                                  << u"Sign Out Ada Lovelace\u2026"_qs;
    QTest::newRow("no display name: slug")
        << OptionalUser(unnamed) << u" grace"_qs << u"Sign Out grace\u2026"_qs;
    // Without a user the suffix is a null string, and the title drops the name and its leading
    // space but keeps the ellipsis.
    QTest::newRow("no user") << OptionalUser() << QString() << u"Sign Out\u2026"_qs;
}

void tst_AccountMenuTitles::titles()
{
    QFETCH(OptionalUser, user);
    QFETCH(QString, suffix);
    QFETCH(QString, title);
    QCOMPARE(AccountMenuTitles::signOutSuffix(user), suffix);
    QCOMPARE(AccountMenuTitles::signOutTitle(user), title);
}

QTEST_GUILESS_MAIN(tst_AccountMenuTitles)
#include "tst_AccountMenuTitles.moc"
