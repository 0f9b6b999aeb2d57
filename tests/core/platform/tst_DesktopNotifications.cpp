// The freedesktop notification client against a stand-in server on a bus of the test's own:
// what a Notify carries (the app's icon, its desktop entry, the default action), a tag shown
// again replacing its notification even before the server answered, markup arriving escaped,
// a click coming back as the tag it was shown with, and no server at all failing nothing.
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include "core/base/InputLimits.h"
#include "core/platform/DesktopNotifications.h"
#include "support/NotificationServer.h"
#include "support/PrivateSessionBus.h"

using namespace Qt::StringLiterals;

class tst_DesktopNotifications : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(m_bus.start(), qPrintable(m_bus.errorString())); }

    void init()
    {
        static int run = 0;
        ++run;
        m_server = std::make_unique<NotificationServer>(
            m_bus.connection(u"server-"_s + QString::number(run)));
        QVERIFY(m_server->isRegistered());
        m_client = std::make_unique<DesktopNotifications>(
            m_bus.connection(u"client-"_s + QString::number(run)),
            DesktopNotifications::DefaultDesktopEntry);
    }

    void cleanup()
    {
        if (m_server)
            m_server->writeLog(QCoreApplication::applicationDirPath() + u'/' +
                               QString::fromUtf8(QTest::currentTestFunction()) +
                               u"-notifications.txt"_s);
        m_client.reset();
        m_server.reset();
    }

    void aNotificationCarriesTheAppAndItsDefaultAction()
    {
        m_client->notify({u"alice/harbour#1"_s, u"Take ready"_s, u"Harbour — s1e01"_s});
        QTRY_COMPARE(m_server->received().size(), 1);
        const NotificationServer::Received &got = m_server->received().first();
        QCOMPARE(got.appName, u"Slatebox"_s);
        QCOMPARE(got.appIcon, u"com.kestrelory.slatebox"_s);
        QCOMPARE(got.hints.value(u"desktop-entry"_s).toString(), u"com.kestrelory.slatebox"_s);
        QCOMPARE(got.replacesId, 0u);
        QCOMPARE(got.summary, u"Take ready"_s);
        QCOMPARE(got.body, u"Harbour — s1e01"_s);
        QVERIFY(got.actions.size() == 2 && got.actions.first() == u"default"_s);
        QCOMPARE(got.expireTimeout, -1);
    }

    void aTagShownAgainReplacesItsNotification()
    {
        // The second comes before the server answered the first: it waits for the id.
        m_client->notify({u"roll"_s, u"Take ready"_s, u"one"_s});
        m_client->notify({u"roll"_s, u"2 takes ready"_s, u"two"_s});
        QTRY_COMPARE(m_server->received().size(), 2);
        const uint first = m_server->received().at(0).id;
        QCOMPARE(m_server->received().at(1).replacesId, first);
        QCOMPARE(m_server->received().at(1).body, u"two"_s);

        m_client->notify({u"roll"_s, u"3 takes ready"_s, u"three"_s});
        m_client->notify({u"turn"_s, u"Agent finished"_s, u"other"_s});
        QTRY_COMPARE(m_server->received().size(), 4);
        QCOMPARE(m_server->received().at(2).replacesId, first);
        QCOMPARE(m_server->received().at(3).replacesId, 0u);
        QCOMPARE(m_server->shownIds().size(), 2);

        // Once the user closed it, the tag starts a new one.
        m_server->close(first);
        QTest::qWait(50);
        m_client->notify({u"roll"_s, u"Take ready"_s, u"four"_s});
        QTRY_COMPARE(m_server->received().size(), 5);
        QCOMPARE(m_server->received().at(4).replacesId, 0u);
    }

    void markupArrivesEscapedAndBounded_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("arrives");
        QTest::newRow("tags") << u"<b>Pilot</b> <img src=\"/dev/zero\">"_s
                              << u"&lt;b&gt;Pilot&lt;/b&gt; &lt;img src=\"/dev/zero\"&gt;"_s;
        QTest::newRow("ampersand and an entity")
            << u"Tom & Jerry &amp; co"_s << u"Tom &amp; Jerry &amp;amp; co"_s;
        QTest::newRow("plain") << u"Harbour Lights — s1e01"_s << u"Harbour Lights — s1e01"_s;
        const QString longBody = QString(InputLimits::notificationBodyChars + 50, u'a');
        QTest::newRow("bounded") << longBody
                                 << QString(InputLimits::notificationBodyChars - 1, u'a') + u'…';
        QTest::newRow("bounded before escaping")
            << QString(InputLimits::notificationBodyChars + 5, u'<')
            << QString(InputLimits::notificationBodyChars - 1, u'<').replace(u"<"_s, u"&lt;"_s) +
                   u'…';
    }
    void markupArrivesEscapedAndBounded()
    {
        QFETCH(QString, body);
        QFETCH(QString, arrives);
        m_client->notify({u"tag"_s, u"Render failed"_s, body});
        QTRY_COMPARE(m_server->received().size(), 1);
        QCOMPARE(m_server->received().first().body, arrives);
    }

    // A server that does not read markup would show the escapes: it gets the text as written.
    void aServerWithoutMarkupGetsTheTextAsWritten()
    {
        m_server->setCapabilities({u"actions"_s, u"body"_s});
        DesktopNotifications client(m_bus.connection(u"plain-client"_s),
                                    DesktopNotifications::DefaultDesktopEntry);
        QTRY_VERIFY(client.readsMarkup().has_value());
        QVERIFY(!*client.readsMarkup());
        client.notify({u"tag"_s, u"Render failed"_s, u"Tom & Jerry <b>Pilot</b>"_s});
        QTRY_COMPARE(m_server->received().size(), 1);
        QCOMPARE(m_server->received().first().body, u"Tom & Jerry <b>Pilot</b>"_s);
    }

    void aClickComesBackAsItsTag()
    {
        QSignalSpy activated(m_client.get(), &DesktopNotifier::activated);
        m_client->notify({u"alice/harbour#7"_s, u"Agent finished"_s, u"Harbour"_s});
        QTRY_COMPARE(m_server->received().size(), 1);
        const uint id = m_server->received().first().id;
        // Another action, and another program's notification, are not ours to answer.
        m_server->click(id, u"dismiss"_s);
        m_server->click(id + 100);
        QTest::qWait(100);
        QCOMPARE(activated.size(), 0);
        m_server->click(id);
        QTRY_COMPARE(activated.size(), 1);
        QCOMPARE(activated.first().first().toString(), u"alice/harbour#7"_s);
    }

    void withoutAServerNothingFails()
    {
        m_server.reset();
        QSignalSpy activated(m_client.get(), &DesktopNotifier::activated);
        m_client->notify({u"tag"_s, u"Save failed"_s, u"one"_s});
        m_client->notify({u"tag"_s, u"Save failed"_s, u"two"_s});
        QTest::qWait(200);
        QCOMPARE(activated.size(), 0);
        // Nor without a bus.
        DesktopNotifications unconnected(QDBusConnection(u"none"_s),
                                         DesktopNotifications::DefaultDesktopEntry);
        unconnected.notify({u"tag"_s, u"Save failed"_s, u"three"_s});
    }

private:
    PrivateSessionBus m_bus;
    std::unique_ptr<NotificationServer> m_server;
    std::unique_ptr<DesktopNotifications> m_client;
};

QTEST_GUILESS_MAIN(tst_DesktopNotifications)
#include "tst_DesktopNotifications.moc"
