// When a project window tells the desktop that its work ended, and what it says: each kind of
// event once while the window is in the background, nothing while it is active or with the
// setting off, the takes of one roll in one notification, names on one bounded line, and a
// click answered with the place it leads to.
#include <QSignalSpy>
#include <QTest>

#include "core/app/DesktopNotificationSetting.h"
#include "core/app/NotificationTarget.h"
#include "core/app/ProjectNotifier.h"
#include "core/base/InputLimits.h"
#include "core/platform/DesktopNotifier.h"
#include "core/platform/MemorySettingsStore.h"
#include "core/platform/SettingsStore.h"

using namespace Qt::StringLiterals;
using Kind = NotificationTarget::Kind;
using Clock = std::chrono::steady_clock;

namespace {

// Stands in for the desktop. Each notify call is appended to sent in order, so a test can count
// what reached the desktop and read its tag. The tests emit its activated signal to play a click.
class RecordingNotifier final : public DesktopNotifier {
public:
    void notify(const DesktopNotification &notification) override { sent.append(notification); }
    QList<DesktopNotification> sent;
};

// These are the events send() can drive. Data rows name one, and the switch-off test fires all
// five in turn, which is why its expected count is 5.
enum class Event { TakeSucceeded, TakeFailed, SaveFailedOneFile, SaveFailedManyFiles, TurnEnded };

// A fixed conversation id, so the turn-ended row can expect the same id back in the click's
// target.
const QUuid conversation = QUuid::fromString(u"{6f1c3a52-8f0e-4b7a-9a55-0d4bde1f2a10}"_s);

// Each event becomes one notifier call with fixed arguments. The many-files save passes
// characters/mara.md before bible/world.md, yet its row expects bible/world.md to open, the first
// of the two in sorted order.
void send(ProjectNotifier &notifier, Event event)
{
    switch (event) {
    case Event::TakeSucceeded:
        notifier.renderEnded(u"deliverables/s1e01"_s, u"sh-010"_s, true);
        break;
    case Event::TakeFailed:
        notifier.renderEnded(u"deliverables/s1e01"_s, u"sh-020"_s, false);
        break;
    case Event::SaveFailedOneFile:
        notifier.saveFailed({u"bible/world.md"_s}, u"push refused"_s);
        break;
    case Event::SaveFailedManyFiles:
        notifier.saveFailed({u"characters/mara.md"_s, u"bible/world.md"_s}, u"offline"_s);
        break;
    case Event::TurnEnded:
        notifier.turnEnded(conversation, u"Tighten act two"_s);
        break;
    }
}

} // namespace

class tst_ProjectNotifier : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function. A fresh in-memory store is made current, so the
    // notification setting starts unset. The window starts in the background, and m_now starts an
    // hour past the clock's zero and moves only when a test advances it.
    void init()
    {
        m_settings = std::make_shared<MemorySettingsStore>();
        SettingsStore::setCurrent(m_settings);
        m_desktop = std::make_shared<RecordingNotifier>();
        m_active = false;
        m_now = Clock::time_point{} + std::chrono::hours(1);
        // The activity predicate and the clock set below both capture this. A test can change
        // m_active or m_now between calls, and the notifier sees the new value at its next event.
        m_notifier = std::make_unique<ProjectNotifier>(m_desktop, u"alice/harbour"_s,
                                                       [this] { return m_active; });
        m_notifier->setProjectName(u"Harbour Lights"_s);
        m_notifier->setClock([this] { return m_now; });
    }
    // The notifier is destroyed before the current store is cleared; init installs a new store for
    // the next test.
    void cleanup()
    {
        m_notifier.reset();
        SettingsStore::setCurrent(nullptr);
    }

    void eachEventIsToldOnceAndLeadsBack_data()
    {
        QTest::addColumn<Event>("event");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("body");
        QTest::addColumn<NotificationTarget>("target");
        // A single take's body is the project name, an em dash, the last segment of the
        // deliverable path and the shot. The click leads to the cut at the full path.
        QTest::newRow("take rendered")
            << Event::TakeSucceeded << u"Take ready"_s << u"Harbour Lights — s1e01: shot sh-010"_s
            << NotificationTarget{Kind::Cut, u"deliverables/s1e01"_s, {}};
        QTest::newRow("render failed")
            << Event::TakeFailed << u"Render failed"_s << u"Harbour Lights — s1e01: shot sh-020"_s
            << NotificationTarget{Kind::Cut, u"deliverables/s1e01"_s, {}};
        // With one file the body names the file's last path segment and the error text; with
        // several files it gives their count instead.
        QTest::newRow("save failed, one file")
            << Event::SaveFailedOneFile << u"Save failed"_s
            << u"Harbour Lights — world.md: push refused"_s
            << NotificationTarget{Kind::File, u"bible/world.md"_s, {}};
        QTest::newRow("save failed, two files: the first in order opens")
            << Event::SaveFailedManyFiles << u"Save failed"_s
            << u"Harbour Lights — 2 files: offline"_s
            << NotificationTarget{Kind::File, u"bible/world.md"_s, {}};
        QTest::newRow("agent turn ended")
            << Event::TurnEnded << u"Agent finished"_s << u"Harbour Lights — Tighten act two"_s
            << NotificationTarget{Kind::Conversation, {}, conversation};
    }
    // Checks that the event reaches the desktop once, under a tag prefixed with the id given to
    // the constructor and a #. A click on another project's tag emits nothing, and a click on its
    // own tag emits openRequested once with the row's target.
    void eachEventIsToldOnceAndLeadsBack()
    {
        QFETCH(Event, event);
        QFETCH(QString, summary);
        QFETCH(QString, body);
        QFETCH(NotificationTarget, target);
        send(*m_notifier, event);
        QCOMPARE(m_desktop->sent.size(), 1);
        const DesktopNotification &shown = m_desktop->sent.first();
        QCOMPARE(shown.summary, summary);
        QCOMPARE(shown.body, body);
        QVERIFY(shown.tag.startsWith(u"alice/harbour#"_s));

        QSignalSpy opened(m_notifier.get(), &ProjectNotifier::openRequested);
        emit m_desktop->activated(u"alice/other#1"_s);
        QCOMPARE(opened.size(), 0);
        emit m_desktop->activated(shown.tag);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().first().value<NotificationTarget>(), target);
    }

    void nothingIsToldWhileActiveOrSwitchedOff_data()
    {
        QTest::addColumn<bool>("active");
        // An invalid QVariant means nothing is stored. The stored text false counts as off, just
        // as the boolean does.
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<int>("expected");
        QTest::newRow("background, setting unset") << false << QVariant() << 5;
        QTest::newRow("background, setting on") << false << QVariant(true) << 5;
        QTest::newRow("background, setting off") << false << QVariant(false) << 0;
        QTest::newRow("background, off as stored text") << false << QVariant(u"false"_s) << 0;
        QTest::newRow("active window") << true << QVariant() << 0;
    }
    void nothingIsToldWhileActiveOrSwitchedOff()
    {
        QFETCH(bool, active);
        QFETCH(QVariant, setting);
        QFETCH(int, expected);
        m_active = active;
        // Only a valid value is stored, so the unset row tests the default, which is on.
        if (setting.isValid())
            m_settings->setValue(QString::fromLatin1(DesktopNotificationSetting::settingsKey),
                                 setting);
        for (Event event : {Event::TakeSucceeded, Event::TakeFailed, Event::SaveFailedOneFile,
                            Event::SaveFailedManyFiles, Event::TurnEnded}) {
            send(*m_notifier, event);
            // Each event comes two roll windows after the one before, so no event joins an earlier
            // one's roll.
            m_now += ProjectNotifier::RollWindow * 2;
        }
        QCOMPARE(m_desktop->sent.size(), expected);
    }

    // With nothing stored the setting reads as on; setEnabled writes the value and enabled reads
    // it back.
    void theSettingDefaultsToOnAndIsStored()
    {
        QVERIFY(DesktopNotificationSetting::enabled(*m_settings));
        DesktopNotificationSetting::setEnabled(*m_settings, false);
        QVERIFY(!DesktopNotificationSetting::enabled(*m_settings));
        DesktopNotificationSetting::setEnabled(*m_settings, true);
        QVERIFY(DesktopNotificationSetting::enabled(*m_settings));
    }

    // Four takes of one deliverable, three seconds apart, form one roll: each sends again under
    // the same tag with a running tally. Traced: sh-010 gives Take ready and sh-020 gives 2 takes
    // ready. The failed sh-030 and then sh-040 leave 3 takes ready, 1 failed, and the body names
    // the first three shots and counts the one left over. The test needs RollWindow to exceed the
    // nine seconds spanned.
    void takesOfOneRollShareANotification()
    {
        const QString pilot = u"deliverables/s1e01"_s;
        m_notifier->renderEnded(pilot, u"sh-010"_s, true);
        m_now += std::chrono::seconds(3);
        m_notifier->renderEnded(pilot, u"sh-020"_s, true);
        m_now += std::chrono::seconds(3);
        m_notifier->renderEnded(pilot, u"sh-030"_s, false);
        m_now += std::chrono::seconds(3);
        m_notifier->renderEnded(pilot, u"sh-040"_s, true);
        QCOMPARE(m_desktop->sent.size(), 4);
        const QString tag = m_desktop->sent.first().tag;
        for (const DesktopNotification &shown : std::as_const(m_desktop->sent))
            QCOMPARE(shown.tag, tag);
        QCOMPARE(m_desktop->sent.at(1).summary, u"2 takes ready"_s);
        QCOMPARE(m_desktop->sent.last().summary, u"3 takes ready, 1 failed"_s);
        QCOMPARE(m_desktop->sent.last().body,
                 u"Harbour Lights — s1e01: shots sh-010, sh-020, sh-030 and 1 more"_s);

        // Another deliverable is a roll of its own.
        m_notifier->renderEnded(u"deliverables/s1e02"_s, u"sh-010"_s, true);
        QVERIFY(m_desktop->sent.last().tag != tag);

        // Past the window, or once the window has been looked at, a new roll begins.
        m_now += ProjectNotifier::RollWindow + std::chrono::seconds(1);
        m_notifier->renderEnded(pilot, u"sh-050"_s, true);
        const QString later = m_desktop->sent.last().tag;
        QVERIFY(later != tag);
        QCOMPARE(m_desktop->sent.last().summary, u"Take ready"_s);
        // Activating the window also ends the roll, with no time passing.
        m_notifier->windowActivated();
        m_notifier->renderEnded(pilot, u"sh-060"_s, true);
        QVERIFY(m_desktop->sent.last().tag != later);
        QCOMPARE(m_desktop->sent.last().summary, u"Take ready"_s);
    }

    // A take that ends while the window is active sends nothing, so three takes give two
    // notifications. It also ends the roll: the third take gets a new tag and counts alone.
    void aTakeWhileActiveEndsTheRoll()
    {
        const QString pilot = u"deliverables/s1e01"_s;
        m_notifier->renderEnded(pilot, u"sh-010"_s, true);
        m_active = true;
        m_notifier->renderEnded(pilot, u"sh-020"_s, true);
        m_active = false;
        m_notifier->renderEnded(pilot, u"sh-030"_s, true);
        QCOMPARE(m_desktop->sent.size(), 2);
        QVERIFY(m_desktop->sent.first().tag != m_desktop->sent.last().tag);
        QCOMPARE(m_desktop->sent.last().summary, u"Take ready"_s);
    }

    // The newline in the project name becomes one space, and so does the run of tab, carriage
    // return and newline in the title. The 214-character title is cut to
    // InputLimits::notificationNameChars, and the ending ellipsis counts toward that length.
    void namesStayOnOneBoundedLine()
    {
        const QString longTitle = QString(200, u'x');
        m_notifier->setProjectName(u"Harbour\nLights"_s);
        m_notifier->turnEnded(conversation, u"<b>bold</b>\t\r\n"_s + longTitle);
        const QString body = m_desktop->sent.last().body;
        QVERIFY(!body.contains(u'\n') && !body.contains(u'\r') && !body.contains(u'\t'));
        QVERIFY(body.startsWith(u"Harbour Lights — <b>bold</b> xxx"_s));
        // Markup is the notifier's to escape; here it stays as written, only bounded.
        const QString title = body.section(u" — "_s, 1);
        QCOMPARE(title.size(), InputLimits::notificationNameChars);
        QVERIFY(title.endsWith(u'…'));
    }

    // One turn-ended notification followed by MaxRemembered save failures pushes the first out of
    // what the notifier remembers. A click on its tag then emits nothing, while the latest tag
    // still opens.
    void aClickLeadsToTheLatestPlacesOnly()
    {
        send(*m_notifier, Event::TurnEnded);
        const QString first = m_desktop->sent.first().tag;
        for (int i = 0; i < ProjectNotifier::MaxRemembered; ++i)
            send(*m_notifier, Event::SaveFailedOneFile);
        QSignalSpy opened(m_notifier.get(), &ProjectNotifier::openRequested);
        emit m_desktop->activated(first);
        QCOMPARE(opened.size(), 0);
        emit m_desktop->activated(m_desktop->sent.last().tag);
        QCOMPARE(opened.size(), 1);
    }

private:
    std::shared_ptr<MemorySettingsStore> m_settings;
    std::shared_ptr<RecordingNotifier> m_desktop;
    std::unique_ptr<ProjectNotifier> m_notifier;
    // Read through the activity predicate given at construction.
    bool m_active = false;
    // Read through the clock set in init; tests move it forward by hand.
    Clock::time_point m_now;
};

QTEST_GUILESS_MAIN(tst_ProjectNotifier)
#include "tst_ProjectNotifier.moc"
