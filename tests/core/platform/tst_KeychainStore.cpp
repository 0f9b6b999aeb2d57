#include <QtTest>

#include <chrono>
#include <memory>

#include <QThread>
#include <QUrl>

#include "EventLoopSecretStore.h"
#include "core/platform/KeychainStore.h"
#include "core/platform/MemorySecretStore.h"
#include "support/DeadlockWatchdog.h"

using namespace std::chrono_literals;

using Items = QMap<QString, QString>;

namespace {

const QString account = QStringLiteral("device-token");
const QString current = QStringLiteral("com.kestrelory.slatebox");
const QString legacyFirst = QStringLiteral("com.kestrelory.Slatebox");
const QString legacySecond = QStringLiteral("app.slatebox.mac");
const QString originAccount = QStringLiteral("device-token-origin");
const QUrl issuer(QStringLiteral("http://127.0.0.1:8001"));

} // namespace

class tst_KeychainStore : public QObject {
    Q_OBJECT

private:
    std::shared_ptr<MemorySecretStore> m_store;

    // A fresh store holding `items` (service → token); the cache is forgotten with it.
    void install(const Items &items)
    {
        m_store = std::make_shared<MemorySecretStore>();
        for (auto item = items.cbegin(); item != items.cend(); ++item) {
            m_store->write(item.key(), account, item.value().toUtf8());
        }
        KeychainStore::setSecretStore(m_store);
    }

    // A store whose reads wait in an event loop, holding `items` (service → token).
    static std::shared_ptr<EventLoopSecretStore> installLooping(const Items &items)
    {
        auto store = std::make_shared<EventLoopSecretStore>();
        for (auto item = items.cbegin(); item != items.cend(); ++item) {
            store->write(item.key(), account, item.value().toUtf8());
        }
        KeychainStore::setSecretStore(store);
        return store;
    }

private slots:
    void serviceName() { QCOMPARE(KeychainStore::service(), current); }

    void migration_data()
    {
        QTest::addColumn<Items>("stored");
        QTest::addColumn<QString>("token"); // empty: absent
        QTest::addColumn<QStringList>("servicesAfter");

        QTest::newRow("nothing stored") << Items{} << QString() << QStringList{};
        QTest::newRow("current only")
            << Items{{current, "tok-current"}} << "tok-current" << QStringList{current};
        QTest::newRow("first legacy name moves")
            << Items{{legacyFirst, "tok-legacy"}} << "tok-legacy" << QStringList{current};
        QTest::newRow("second legacy name moves")
            << Items{{legacySecond, "tok-mac"}} << "tok-mac" << QStringList{current};
        QTest::newRow("first found legacy name wins, the other stays")
            << Items{{legacyFirst, "tok-1"}, {legacySecond, "tok-2"}} << "tok-1"
            << (QStringList{legacySecond, current});
        QTest::newRow("current name shadows legacy ones")
            << Items{{current, "tok-new"}, {legacyFirst, "tok-old"}} << "tok-new"
            << (QStringList{legacyFirst, current});
        QTest::newRow("non-ASCII token survives the UTF-8 round trip")
            << Items{{legacyFirst, QStringLiteral("tök-ü")}} << QStringLiteral("tök-ü")
            << QStringList{current};
    }

    void migration()
    {
        QFETCH(Items, stored);
        QFETCH(QString, token);
        QFETCH(QStringList, servicesAfter);
        install(stored);

        const std::optional<QString> found = KeychainStore::deviceToken();
        QCOMPARE(found.value_or(QString()), token);
        QCOMPARE(found.has_value(), !token.isEmpty());
        QStringList sortedAfter = servicesAfter;
        sortedAfter.sort();
        QCOMPARE(m_store->services(account), sortedAfter);
        if (!token.isEmpty()) {
            QCOMPARE(m_store->read(current, account), std::optional<QByteArray>(token.toUtf8()));
        }
    }

    // Found or not, the keychain is read once; later answers come from the cache.
    void cacheIsLoadedOnce_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("token") << true;
        QTest::newRow("no token") << false;
    }

    void cacheIsLoadedOnce()
    {
        QFETCH(bool, stored);
        install(stored ? Items{{current, "tok"}} : Items{});
        const std::optional<QString> first = KeychainStore::deviceToken();
        const int reads = m_store->readCount();
        m_store->write(current, account, "changed behind our back");
        QCOMPARE(KeychainStore::deviceToken(), first);
        QCOMPARE(m_store->readCount(), reads);
    }

    void saveReplacesTheItemAndTheCache()
    {
        install({{current, "old"}});
        KeychainStore::saveDeviceToken(QStringLiteral("new"), issuer);
        const int reads = m_store->readCount();
        QCOMPARE(KeychainStore::deviceToken(), std::optional<QString>(QStringLiteral("new")));
        QCOMPARE(m_store->readCount(), reads);
        QCOMPARE(m_store->read(current, account), std::optional<QByteArray>("new"));
    }

    void deleteRemovesEveryNameAndIsNotReadAgain()
    {
        install({{current, "a"}, {legacyFirst, "b"}, {legacySecond, "c"}});
        QVERIFY(KeychainStore::deviceToken().has_value());
        KeychainStore::deleteDeviceToken();
        QCOMPARE(m_store->services(account), QStringList{});
        const int reads = m_store->readCount();
        m_store->write(current, account, "reappeared");
        QCOMPARE(KeychainStore::deviceToken(), std::nullopt);
        QCOMPARE(m_store->readCount(), reads);
    }

    // The token is handed out only for addresses of the service that issued it; one stored
    // without an origin (by a release that kept none) counts as the production service's.
    void tokenIsBoundToItsIssuer_data()
    {
        QTest::addColumn<QString>("issuedBy"); // empty: stored without an origin
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("handedOut");

        const QString local = u"http://127.0.0.1:8001"_qs;
        QTest::newRow("same service, an endpoint")
            << local << u"http://127.0.0.1:8001/v1/me"_qs << true;
        QTest::newRow("same service, a clone")
            << local << u"http://127.0.0.1:8001/git/a/b.git"_qs << true;
        QTest::newRow("another port") << local << u"http://127.0.0.1:8002/v1/me"_qs << false;
        QTest::newRow("another scheme") << local << u"https://127.0.0.1:8001/v1/me"_qs << false;
        QTest::newRow("another host name") << local << u"http://localhost:8001/v1/me"_qs << false;
        QTest::newRow("another loopback address") << local << u"http://127.0.0.2:8001/"_qs << false;
        QTest::newRow("user info is no disguise")
            << local << u"http://127.0.0.1:8001@evil.test/v1/me"_qs << false;
        QTest::newRow("default port written out, case ignored")
            << u"https://api.x.test"_qs << u"HTTPS://API.X.test:443/v1"_qs << true;
        QTest::newRow("IPv6 loopback")
            << u"http://[::1]:8001"_qs << u"http://[::1]:8001/v1"_qs << true;
        QTest::newRow("not a URL") << local << QString() << false;
        QTest::newRow("no origin stored: production")
            << QString() << u"https://api.slatebox.app/v1/me"_qs << true;
        QTest::newRow("no origin stored: not a local service")
            << QString() << u"http://127.0.0.1:8001/v1/me"_qs << false;
    }

    void tokenIsBoundToItsIssuer()
    {
        QFETCH(QString, issuedBy);
        QFETCH(QString, address);
        QFETCH(bool, handedOut);
        install({{current, "tok"}});
        if (!issuedBy.isEmpty()) {
            KeychainStore::saveDeviceToken(u"tok"_qs, QUrl(issuedBy));
            KeychainStore::setSecretStore(m_store); // read back as the next start would
        }
        QCOMPARE(KeychainStore::deviceTokenFor(QUrl(address)),
                 handedOut ? std::optional<QString>(u"tok"_qs) : std::nullopt);
        QCOMPARE(KeychainStore::deviceToken(), std::optional<QString>(u"tok"_qs));
    }

    // The origin lives beside the token, is replaced with it and goes with it.
    void originIsKeptBesideTheToken()
    {
        install({});
        KeychainStore::saveDeviceToken(u"first"_qs, QUrl(u"http://127.0.0.1:8001/api"_qs));
        QCOMPARE(m_store->read(current, originAccount),
                 std::optional<QByteArray>("http://127.0.0.1:8001"));
        KeychainStore::saveDeviceToken(u"second"_qs, QUrl(u"https://api.x.test"_qs));
        QCOMPARE(m_store->read(current, originAccount),
                 std::optional<QByteArray>("https://api.x.test:443"));
        QCOMPARE(KeychainStore::deviceTokenFor(QUrl(u"http://127.0.0.1:8001/api"_qs)),
                 std::nullopt);
        QCOMPARE(KeychainStore::deviceTokenFor(QUrl(u"https://api.x.test/v1"_qs)),
                 std::optional<QString>(u"second"_qs));
        KeychainStore::deleteDeviceToken();
        QCOMPARE(m_store->services(originAccount), QStringList{});
    }

    // A handler run by the read's event loop (a timer, a network reply, a deep link) that asks
    // for the token gets an answer at once: no deadlock, no second keychain read. Nothing is
    // known yet, so that answer is "no token".
    void readInsideAReadAnswersAtOnce_data()
    {
        QTest::addColumn<Items>("stored");
        QTest::addColumn<QString>("token"); // empty: absent
        QTest::addColumn<int>("reads");

        // Under the current name the token's origin is read too.
        QTest::newRow("current name") << Items{{current, "tok"}} << "tok" << 2;
        QTest::newRow("legacy name, migrated") << Items{{legacySecond, "tok"}} << "tok" << 3;
        QTest::newRow("nothing stored") << Items{} << QString() << 3;
    }

    void readInsideAReadAnswersAtOnce()
    {
        QFETCH(Items, stored);
        QFETCH(QString, token);
        QFETCH(int, reads);
        const std::shared_ptr<EventLoopSecretStore> store = installLooping(stored);
        bool nestedAnswered = false;
        std::optional<QString> nested = QStringLiteral("unset");
        store->setDuringNextRead([&] {
            nested = KeychainStore::deviceToken();
            nestedAnswered = true;
        });

        std::optional<QString> outer;
        {
            const DeadlockWatchdog watchdog("a token read inside a keychain read", 10s);
            outer = KeychainStore::deviceToken();
        }
        QVERIFY(nestedAnswered);
        QCOMPARE(nested, std::nullopt);
        QCOMPARE(outer.value_or(QString()), token);
        QCOMPARE(outer.has_value(), !token.isEmpty());
        QCOMPARE(store->items().readCount(), reads);
    }

    // Threads that ask while the keychain read is under way wait for it and share its answer.
    void concurrentReadersShareOneRead()
    {
        const std::shared_ptr<EventLoopSecretStore> store = installLooping({{current, "tok"}});
        store->setGateOpen(false);
        std::optional<QString> first;
        std::optional<QString> second;
        const std::unique_ptr<QThread> firstReader(
            QThread::create([&first] { first = KeychainStore::deviceToken(); }));
        const std::unique_ptr<QThread> secondReader(
            QThread::create([&second] { second = KeychainStore::deviceToken(); }));
        const DeadlockWatchdog watchdog("two threads reading the token", 10s);
        const auto finish = qScopeGuard([&] {
            store->setGateOpen(true);
            firstReader->wait();
            secondReader->wait();
        });

        firstReader->start();
        QVERIFY(store->waitForReadStarted(5000));
        secondReader->start();
        // Time for the second reader to reach the store, were it going to.
        QThread::msleep(100);
        store->setGateOpen(true);
        QVERIFY(firstReader->wait(5000));
        QVERIFY(secondReader->wait(5000));

        const std::optional<QString> expected = QStringLiteral("tok");
        QCOMPARE(first, expected);
        QCOMPARE(second, expected);
        QCOMPARE(store->items().readCount(), 2); // the token and its origin, once
    }

    // A token saved or deleted while a read waits for its answer is newer than that answer: it
    // stays in the cache and in the keychain, and the read returns it too.
    void saveOrDeleteDuringAReadWins_data()
    {
        QTest::addColumn<Items>("stored");
        QTest::addColumn<QString>("saved"); // empty: the token is deleted instead

        QTest::newRow("save over the current item") << Items{{current, "old"}} << "new";
        QTest::newRow("delete over the current item") << Items{{current, "old"}} << QString();
        QTest::newRow("save over a legacy item") << Items{{legacyFirst, "old"}} << "new";
        QTest::newRow("delete over a legacy item") << Items{{legacyFirst, "old"}} << QString();
    }

    void saveOrDeleteDuringAReadWins()
    {
        QFETCH(Items, stored);
        QFETCH(QString, saved);
        const std::shared_ptr<EventLoopSecretStore> store = installLooping(stored);
        store->setDuringNextRead([saved] {
            if (saved.isEmpty()) {
                KeychainStore::deleteDeviceToken();
            } else {
                KeychainStore::saveDeviceToken(saved, issuer);
            }
        });
        const std::optional<QString> expected =
            saved.isEmpty() ? std::nullopt : std::optional<QString>(saved);

        std::optional<QString> answer;
        {
            const DeadlockWatchdog watchdog("a save or delete inside a keychain read", 10s);
            answer = KeychainStore::deviceToken();
        }
        QCOMPARE(answer, expected);
        const int reads = store->items().readCount();
        QCOMPARE(KeychainStore::deviceToken(), expected);
        QCOMPARE(store->items().readCount(), reads);
        if (saved.isEmpty()) {
            QCOMPARE(store->items().services(account), QStringList{});
        } else {
            QCOMPARE(store->items().read(current, account),
                     std::optional<QByteArray>(saved.toUtf8()));
        }
    }
};

QTEST_GUILESS_MAIN(tst_KeychainStore)
#include "tst_KeychainStore.moc"
