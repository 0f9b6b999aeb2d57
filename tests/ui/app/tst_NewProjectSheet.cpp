// The new-project sheet against the reference service: the slug following the title, Create's
// enablement, the organisation preselected, a create that clones, a refused create and a cancel.
#include <functional>

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

#include "core/app/ProjectSlug.h"
#include "core/base/ClonesRoot.h"
#include "core/base/UserFacingError.h"
#include "core/platform/KeychainStore.h"
#include "core/platform/MemorySecretStore.h"
#include "core/platform/MemorySettingsStore.h"
#include "core/project/ProjectRef.h"
#include "core/service/AccountSession.h"
#include "core/service/ServiceClient.h"
#include "core/service/SlateboxAPI.h"
#include "support/ServerProcess.h"
#include "ui/app/NewProjectSheet.h"
#include "ui/support/Screenshots.h"

namespace {

// Each token is given to the service at start as a "--user name=token" pair and later stored as
// the signed-in device token.
const QString aliceToken = u"alice-token-1"_qs;
const QString demoToken = u"demo-token-1"_qs;
// Generous: the service and the clone share a busy machine with the rest of the suite.
constexpr int serviceTimeout = 30000;

// Points the API at the given server through SLATEBOX_API_BASE_URL and swaps in a fresh in-memory
// secret store, so no token from an earlier test carries over. It then saves the token for that
// server's URL.
void useService(const ServerProcess &server, const QString &token)
{
    qputenv("SLATEBOX_API_BASE_URL", server.baseUrl().toString().toUtf8());
    KeychainStore::setSecretStore(std::make_shared<MemorySecretStore>());
    KeychainStore::saveDeviceToken(token, server.baseUrl());
}

// One sheet as the welcome window presents it, with every created ref it reports.
struct SheetFixture {
    AccountSession account{{}};
    ServiceClient service;
    QList<ProjectRef> created;
    // Runs after each created ref is noted; may throw, as a hand-off that fails would.
    std::function<void()> afterCreated;
    // The ref is appended before afterCreated runs, so a hook that throws still leaves the ref in
    // created; failureAfterTheAnswerIsShown relies on that order.
    NewProjectSheet sheet{account, service, [this](const ProjectRef &ref, bool) {
                              created.append(ref);
                              if (afterCreated)
                                  afterCreated();
                          }};

    // Looks the widget up by object name; a name the sheet does not use yields null.
    template<typename T>
    T *find(const QString &name)
    {
        return sheet.findChild<T *>(name);
    }
    QLineEdit *title() { return find<QLineEdit>(u"project-title"_qs); }
    QLineEdit *slug() { return find<QLineEdit>(u"project-slug"_qs); }
    QComboBox *orgs() { return find<QComboBox>(u"org-picker"_qs); }
    QPushButton *create() { return find<QPushButton>(u"new-project-create"_qs); }
    QLabel *error() { return find<QLabel>(u"new-project-error"_qs); }

    // Restores the signed-in user, shows the sheet and waits for its organisations.
    bool open(int expectedOrgs)
    {
        QCoro::waitFor(account.restore());
        sheet.show();
        // Returns false if the organisation list never reaches expectedOrgs entries within
        // serviceTimeout.
        return QTest::qWaitFor([&] { return orgs()->count() == expectedOrgs; }, serviceTimeout);
    }
    // selectAll followed by typing replaces the slug. Typing empty text leaves the selection in
    // place, so Backspace deletes it; for example "pilot" becomes "".
    void retypeSlug(const QString &text)
    {
        slug()->selectAll();
        QTest::keyClicks(slug(), text);
        if (text.isEmpty())
            QTest::keyClick(slug(), Qt::Key_Backspace);
    }
};

} // namespace

class tst_NewProjectSheet : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void slugFollowsTitleUntilEdited();
    void slugEditedBackToDerivedStaysEdited();
    void createEnablement();
    void typeDescriptionKeepsHeight();
    void storedOrgPreselected_data();
    void storedOrgPreselected();
    void listingFailureFallsBackToUserSlug();
    void createClonesAndReports();
    void refusedCreateKeepsFields();
    void failureAfterTheAnswerIsShown();
    void dismissRejects_data();
    void dismissRejects();

private:
    // Started once in initTestCase and shared by every test; listingFailureFallsBackToUserSlug
    // starts its own so it can stop it.
    ServerProcess m_server;
    QTemporaryDir m_clones;
    // Replaced in init before each test, so an orgSlug written by one test is not seen by the
    // next.
    std::shared_ptr<MemorySettingsStore> m_settings;
};

void tst_NewProjectSheet::initTestCase()
{
    // Without the reference service binary, every test in this class is skipped.
    if (qEnvironmentVariableIsEmpty("SLATEBOX_SERVER_BINARY"))
        QSKIP("needs the reference service (SLATEBOX_SERVER_BINARY)");
    // alice has one organisation (her own) and demo has two, which the open() counts below depend
    // on.
    QVERIFY2(m_server.start(
                 {u"--user"_qs, u"alice="_qs + aliceToken, u"--user"_qs, u"demo="_qs + demoToken}),
             qPrintable(m_server.errorString()));
    QVERIFY(m_clones.isValid());
    // Clones land under this temporary directory, so isCloned and localURL are checked against its
    // path.
    ClonesRoot::setPath(m_clones.path());
}

void tst_NewProjectSheet::init()
{
    m_settings = std::make_shared<MemorySettingsStore>();
    SettingsStore::setCurrent(m_settings);
    useService(m_server, aliceToken);
}

void tst_NewProjectSheet::slugFollowsTitleUntilEdited()
{
    SheetFixture f;
    QTest::keyClicks(f.title(), u"My Show!"_qs);
    // The derived slug lowercases, turns the space into a hyphen and drops the "!".
    QCOMPARE(f.slug()->text(), u"my-show"_qs);

    f.retypeSlug(u"pilot"_qs);
    QTest::keyClicks(f.title(), u" Two"_qs);
    QCOMPARE(f.slug()->text(), u"pilot"_qs);

    // Clearing the slug does not bring the automatic one back either.
    f.retypeSlug(QString());
    // With the slug cleared by hand, more title text still leaves it empty.
    QTest::keyClicks(f.title(), u"!"_qs);
    QCOMPARE(f.slug()->text(), QString());
}

void tst_NewProjectSheet::slugEditedBackToDerivedStaysEdited()
{
    SheetFixture f;
    QTest::keyClicks(f.title(), u"Night Shift"_qs);
    f.retypeSlug(u"night"_qs);
    // Retyping exactly the derived value still counts as an edit, so adding " Redux" to the title
    // does not change the slug.
    f.retypeSlug(u"night-shift"_qs);
    QTest::keyClicks(f.title(), u" Redux"_qs);
    QCOMPARE(f.slug()->text(), u"night-shift"_qs);
}

void tst_NewProjectSheet::createEnablement()
{
    SheetFixture f;
    QVERIFY(f.open(1));
    QVERIFY(!f.create()->isEnabled()); // nothing typed yet

    QTest::keyClicks(f.title(), u"My Show"_qs);
    QVERIFY(f.create()->isEnabled());

    f.retypeSlug(QString());
    QVERIFY(!f.create()->isEnabled());
    // Return with Create disabled must not accept. The 200 ms wait gives any queued handling time
    // to run before the checks.
    QTest::keyClick(f.slug(), Qt::Key_Return);
    QTest::qWait(200);
    QVERIFY(f.sheet.isVisible());
    QCOMPARE(f.sheet.result(), 0);
    QVERIFY(f.created.isEmpty());
    QVERIFY(!f.error()->isVisible());

    // A title of spaces only is content; the slug was typed by hand.
    f.retypeSlug(u"blank"_qs);
    // The title becomes three spaces. That still counts as content, and the hand-typed slug stays
    // unchanged.
    f.title()->selectAll();
    QTest::keyClicks(f.title(), u"   "_qs);
    QCOMPARE(f.slug()->text(), u"blank"_qs);
    QVERIFY(f.create()->isEnabled());
}

void tst_NewProjectSheet::typeDescriptionKeepsHeight()
{
    SheetFixture f;
    QVERIFY(f.open(1));
    QCOMPARE(f.sheet.width(), 420);
    auto *descriptions = f.find<QWidget>(u"project-type-description"_qs);
    const auto *stack = descriptions->findChild<QStackedLayout *>();
    QVERIFY(stack);
    // Flushing layout requests first lets the baseline heights include the organisations that just
    // arrived.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); // the orgs just arrived
    const int sheetHeight = f.sheet.height();
    const int neededHeight = f.sheet.layout()->totalHeightForWidth(420);
    const int descriptionHeight = descriptions->height();
    // Film's description is one line, the others two: each switch would change a fitted height.
    for (const ProjectType type : {ProjectType::Film, ProjectType::Campaign, ProjectType::Series}) {
        auto *button = f.find<QPushButton>(u"project-type-"_qs + ProjectTypes::rawValue(type));
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(button->isChecked());
        QCOMPARE(qobject_cast<QLabel *>(stack->currentWidget())->text(),
                 ProjectTypes::description(type));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // The layout's height for the fixed 420 px width must stay the same whichever description
        // is shown.
        QCOMPARE(f.sheet.layout()->totalHeightForWidth(420), neededHeight);
        QCOMPARE(descriptions->height(), descriptionHeight);
        QCOMPARE(f.sheet.height(), sheetHeight);
    }
}

void tst_NewProjectSheet::storedOrgPreselected_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    // A stored slug that is still listed is selected. One that is no longer listed falls back to
    // demo's own organisation.
    QTest::newRow("stored and listed") << u"harbour-pictures"_qs << u"harbour-pictures (Team)"_qs;
    QTest::newRow("stored no longer listed") << u"gone"_qs << u"demo (Personal)"_qs;
}

void tst_NewProjectSheet::storedOrgPreselected()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    // Switches to demo, who has two organisations, over the alice token that init set.
    useService(m_server, demoToken);
    m_settings->setValue(u"orgSlug"_qs, stored);
    SheetFixture f;
    QVERIFY(f.open(2));
    QCOMPARE(f.orgs()->currentText(), shown);
}

void tst_NewProjectSheet::listingFailureFallsBackToUserSlug()
{
    ServerProcess server;
    QVERIFY2(server.start({u"--user"_qs, u"alice="_qs + aliceToken}),
             qPrintable(server.errorString()));
    useService(server, aliceToken);
    SheetFixture f;
    QCoro::waitFor(f.account.restore());
    QVERIFY(f.account.user());
    // Stopping after restore leaves the user known but makes the organisation listing fail when
    // the sheet opens.
    server.stop();

    f.sheet.show();
    QTRY_VERIFY_WITH_TIMEOUT(f.error()->isVisible(), serviceTimeout);
    QVERIFY(!f.error()->text().isEmpty());
    QCOMPARE(f.orgs()->count(), 0);

    // The organisation fell back to the user's own: a create once the service is back lands there.
    QVERIFY(server.restart());
    // Points the API and keychain at the restarted server again before creating.
    useService(server, aliceToken);
    QTest::keyClicks(f.title(), u"Fallback"_qs);
    QVERIFY(f.create()->isEnabled());
    QTest::mouseClick(f.create(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(f.created.size(), 1, serviceTimeout);
    // With no listing, the project is created under the user's own slug "alice".
    QCOMPARE(f.created.first(), (ProjectRef{u"alice"_qs, u"fallback"_qs}));
}

void tst_NewProjectSheet::createClonesAndReports()
{
    SheetFixture f;
    QVERIFY(f.open(1));
    QTest::keyClicks(f.title(), u"My Show!"_qs);
    QTest::mouseClick(f.find<QPushButton>(u"project-type-film"_qs), Qt::LeftButton);
    Screenshots::save(&f.sheet, u"new-project-sheet"_qs);

    // Return in the title field presses the default button.
    QTest::keyClick(f.title(), Qt::Key_Return); // Create is the default button
    // Checked right after the key press, before the service answers: Create shows the busy label
    // and is disabled.
    QCOMPARE(f.create()->text(), u"Creating…"_qs);
    QVERIFY(!f.create()->isEnabled());

    QTRY_COMPARE_WITH_TIMEOUT(f.created.size(), 1, serviceTimeout);
    const ProjectRef ref{u"alice"_qs, u"my-show"_qs};
    QCOMPARE(f.created.first(), ref);
    QCOMPARE(f.sheet.result(), int(QDialog::Accepted));
    QVERIFY(!f.sheet.isVisible());
    // A successful create stores the chosen organisation; refusedCreateKeepsFields checks that a
    // refused one leaves it unset.
    QCOMPARE(m_settings->value(u"orgSlug"_qs).toString(), u"alice"_qs);
    // The clone path is the clones root, then the organisation, then the slug.
    QCOMPARE(ref.localURL(), m_clones.path() + u"/alice/my-show"_qs);
    QVERIFY(ref.isCloned());
}

void tst_NewProjectSheet::refusedCreateKeepsFields()
{
    // Creates "taken" through the API first, so the sheet's create for the title "Taken" collides
    // with it.
    QCoro::waitFor(SlateboxAPI::current().createProject(u"alice"_qs, u"taken"_qs, u"Taken"_qs,
                                                        ProjectType::Series));
    SheetFixture f;
    QVERIFY(f.open(1));
    QTest::keyClicks(f.title(), u"Taken"_qs);
    QTest::mouseClick(f.find<QPushButton>(u"project-type-campaign"_qs), Qt::LeftButton);
    QTest::mouseClick(f.create(), Qt::LeftButton);

    QTRY_VERIFY_WITH_TIMEOUT(f.error()->isVisible(), serviceTimeout);
    QCOMPARE(f.error()->text(), u"project alice/taken already exists"_qs);
    QCOMPARE(f.title()->text(), u"Taken"_qs);
    QCOMPARE(f.slug()->text(), u"taken"_qs);
    QVERIFY(f.find<QPushButton>(u"project-type-campaign"_qs)->isChecked());
    QCOMPARE(f.create()->text(), u"Create"_qs);
    QVERIFY(f.create()->isEnabled());
    QVERIFY(f.sheet.isVisible());
    QVERIFY(f.created.isEmpty());
    QVERIFY(m_settings->value(u"orgSlug"_qs).isNull());
    QVERIFY(!(ProjectRef{u"alice"_qs, u"taken"_qs}.isCloned()));
    Screenshots::save(&f.sheet, u"new-project-sheet-error"_qs);
}

// Whatever fails once the service has answered (here the hand-off of the created project) ends
// "Creating…" with the failure on the sheet's error line, rather than leaving it busy for good.
void tst_NewProjectSheet::failureAfterTheAnswerIsShown()
{
    SheetFixture f;
    // Simulates a hand-off that fails after the service has already created the project.
    f.afterCreated = [] { throw UserFacingError(u"The project window could not open."_qs); };
    QVERIFY(f.open(1));
    QTest::keyClicks(f.title(), u"Handed Off"_qs);
    QTest::mouseClick(f.create(), Qt::LeftButton);

    QTRY_VERIFY_WITH_TIMEOUT(f.error()->isVisible(), serviceTimeout);
    QCOMPARE(f.error()->text(), u"The project window could not open."_qs);
    QCOMPARE(f.create()->text(), u"Create"_qs);
    QVERIFY(f.sheet.isVisible());
    // The project was created and reported before the hook threw, so exactly one ref is recorded.
    QCOMPARE(f.created, QList<ProjectRef>{(ProjectRef{u"alice"_qs, u"handed-off"_qs})});
}

void tst_NewProjectSheet::dismissRejects_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel button") << false;
    QTest::newRow("Escape key") << true;
}

void tst_NewProjectSheet::dismissRejects()
{
    QFETCH(bool, escape);
    SheetFixture f;
    QVERIFY(f.open(1));
    QTest::keyClicks(f.title(), u"Never Made"_qs);
    if (escape)
        QTest::keyClick(f.title(), Qt::Key_Escape);
    else
        QTest::mouseClick(f.find<QPushButton>(u"new-project-cancel"_qs), Qt::LeftButton);
    QVERIFY(!f.sheet.isVisible());
    QCOMPARE(f.sheet.result(), int(QDialog::Rejected));
    // Waits briefly so a late create callback, if any, would show up in created.
    QTest::qWait(100);
    QVERIFY(f.created.isEmpty());
}

QTEST_MAIN(tst_NewProjectSheet)
#include "tst_NewProjectSheet.moc"
