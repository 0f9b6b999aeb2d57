#include "core/platform/KeychainStore.h"

#include <QMutex>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QStringList>
#include <QThread>
#include <QUrl>
#include <QWaitCondition>

#include "core/base/UrlOrigin.h"
#include "core/platform/QtKeychainSecretStore.h"

namespace {

const QString account = QStringLiteral("device-token");
// Beside the token: the origin of the service that issued it.
const QString originAccount = QStringLiteral("device-token-origin");

// Where a token stored without an origin came from (see the header).
const QUrl legacyIssuer(QStringLiteral("https://api.slatebox.app"));

// A Linux process has no bundle identifier; this is the one the application is known by.
const QString defaultService = QStringLiteral("com.kestrelory.slatebox");

// Its own lock: the token cache's lock is held while the service name is read.
struct ServiceName {
    QMutex lock;
    QString name;
};

ServiceName &serviceName()
{
    static ServiceName value;
    return value;
}

// Names the item was stored under by earlier releases, in the order they are tried.
const QStringList legacyServices = {QStringLiteral("com.kestrelory.Slatebox"),
                                    QStringLiteral("app.slatebox.mac")};

// Earlier releases stored the token only under the default name, so a profile of its own never
// looks at (or moves) the user's legacy items.
QStringList legacyServicesFor(const QString &service)
{
    return service == defaultService ? legacyServices : QStringList();
}

struct TokenCache {
    QMutex lock;
    // Signalled when a keychain read ends and whenever the cached token is replaced.
    QWaitCondition changed;
    std::shared_ptr<SecretStore> store;
    std::optional<QString> token;
    QString origin; // of the token's issuer; empty when it was stored without one
    bool loaded = false;
    // The thread whose keychain read is in flight, if any. The read runs without the lock (it
    // spins an event loop), so this marker is what keeps it the only one.
    Qt::HANDLE readingThread = nullptr;
    // Bumped by every save, delete and change of store, so a read that started before one of
    // them knows its answer is stale.
    quint64 generation = 0;
};

TokenCache &cache()
{
    static TokenCache state;
    return state;
}

// Called with the lock held.
SecretStore &storeLocked(TokenCache &state)
{
    if (!state.store) {
        state.store = std::make_shared<QtKeychainSecretStore>();
    }
    return *state.store;
}

// Called with the lock held.
void replaceTokenLocked(TokenCache &state, std::optional<QString> token, QString origin)
{
    state.token = std::move(token);
    state.origin = std::move(origin);
    state.loaded = true;
    ++state.generation;
    state.changed.wakeAll();
}

std::shared_ptr<SecretStore> currentStore()
{
    TokenCache &state = cache();
    const QMutexLocker locker(&state.lock);
    storeLocked(state);
    return state.store;
}

std::optional<QString> read(SecretStore &store, const QString &service,
                            const QString &item = account)
{
    const std::optional<QByteArray> data = store.read(service, item);
    if (!data) {
        return std::nullopt;
    }
    return QString::fromUtf8(*data);
}

void remove(SecretStore &store, const QString &service)
{
    store.remove(service, account);
    store.remove(service, originAccount);
}

// The old token goes first, so a write cut short never pairs it with the new origin.
void write(SecretStore &store, const QString &token, const QString &origin)
{
    remove(store, KeychainStore::service());
    if (!origin.isEmpty()) {
        store.write(KeychainStore::service(), originAccount, origin.toUtf8());
    }
    store.write(KeychainStore::service(), account, token.toUtf8());
}

struct FoundToken {
    std::optional<QString> token;
    QString service;
    QString origin;
};

// The token under the current service name, or else under the first legacy name that has one.
// Legacy names never had an origin beside them.
FoundToken find(SecretStore &store)
{
    if (std::optional<QString> token = read(store, KeychainStore::service())) {
        const QString origin =
            read(store, KeychainStore::service(), originAccount).value_or(QString());
        return {std::move(token), KeychainStore::service(), origin};
    }
    for (const QString &legacy : legacyServicesFor(KeychainStore::service())) {
        if (std::optional<QString> token = read(store, legacy)) {
            return {std::move(token), legacy, {}};
        }
    }
    return {};
}

void migrate(SecretStore &store, const FoundToken &found)
{
    write(store, *found.token, found.origin);
    remove(store, found.service);
}

// Reads the keychain for the thread holding `locker`, marking the read as in flight. The lock is
// let go while the store works: the system keychain spins an event loop on this thread, and a
// handler in it may ask for the token again. Called with the lock held and returns with it held;
// the answer is cached unless a save, delete or change of store came in meanwhile.
void readIntoCache(QMutexLocker<QMutex> &locker, TokenCache &state)
{
    const std::shared_ptr<SecretStore> store = state.store;
    const quint64 generation = state.generation;
    state.readingThread = QThread::currentThreadId();
    const auto endRead = qScopeGuard([&] {
        if (!locker.isLocked()) {
            locker.relock();
        }
        state.readingThread = nullptr;
        state.changed.wakeAll();
    });

    locker.unlock();
    const FoundToken found = find(*store);
    locker.relock();
    if (state.generation != generation) {
        return;
    }
    if (found.token && found.service != KeychainStore::service()) {
        // A token saved or deleted while this runs is newer; the migration's write must not
        // replace it, so it happens only when nothing changed during the read.
        locker.unlock();
        migrate(*store, found);
        locker.relock();
        if (state.generation != generation) {
            return;
        }
    }
    state.token = found.token;
    state.origin = found.origin;
    state.loaded = true;
}

// Loads the cache unless it is loaded (see `deviceToken`). Called with the lock held; false when
// the answer is not known yet (asked from inside this thread's own read).
bool loadLocked(QMutexLocker<QMutex> &locker, TokenCache &state)
{
    storeLocked(state);
    while (!state.loaded) {
        if (state.readingThread == QThread::currentThreadId()) {
            // Asked from a handler run by this thread's own read, which is further down the stack
            // and cannot finish before this returns: waiting would deadlock, and a second read
            // would nest another event loop. Nothing is known yet, so the answer is no token,
            // the same as a keychain that cannot be read; it is not cached.
            return false;
        }
        if (state.readingThread) {
            state.changed.wait(&state.lock);
        } else {
            readIntoCache(locker, state);
        }
    }
    return true;
}

} // namespace

namespace KeychainStore {

QString service()
{
    ServiceName &current = serviceName();
    const QMutexLocker locker(&current.lock);
    return current.name.isEmpty() ? defaultService : current.name;
}

void setServiceName(const QString &name)
{
    {
        ServiceName &current = serviceName();
        const QMutexLocker locker(&current.lock);
        current.name = name;
    }
    TokenCache &state = cache();
    const QMutexLocker locker(&state.lock);
    state.token.reset();
    state.origin.clear();
    state.loaded = false;
    ++state.generation;
    state.changed.wakeAll();
}

std::optional<QString> deviceToken()
{
    TokenCache &state = cache();
    QMutexLocker locker(&state.lock);
    if (!loadLocked(locker, state)) {
        return std::nullopt;
    }
    return state.token;
}

std::optional<QString> deviceTokenFor(const QUrl &address)
{
    const QString wanted = UrlOrigin::of(address);
    TokenCache &state = cache();
    QMutexLocker locker(&state.lock);
    if (!loadLocked(locker, state) || !state.token || wanted.isEmpty()) {
        return std::nullopt;
    }
    const QString issuer = state.origin.isEmpty() ? UrlOrigin::of(legacyIssuer) : state.origin;
    if (issuer != wanted) {
        return std::nullopt;
    }
    return state.token;
}

bool isLoaded()
{
    TokenCache &state = cache();
    const QMutexLocker locker(&state.lock);
    return state.loaded;
}

void saveDeviceToken(const QString &token, const QUrl &issuer)
{
    const QString origin = UrlOrigin::of(issuer);
    write(*currentStore(), token, origin);
    TokenCache &state = cache();
    const QMutexLocker locker(&state.lock);
    replaceTokenLocked(state, token, origin);
}

void deleteDeviceToken()
{
    const std::shared_ptr<SecretStore> store = currentStore();
    remove(*store, service());
    for (const QString &legacy : legacyServicesFor(service())) {
        remove(*store, legacy);
    }
    TokenCache &state = cache();
    const QMutexLocker locker(&state.lock);
    replaceTokenLocked(state, std::nullopt, {});
}

void setSecretStore(std::shared_ptr<SecretStore> store)
{
    TokenCache &state = cache();
    const QMutexLocker locker(&state.lock);
    state.store = std::move(store);
    state.token.reset();
    state.origin.clear();
    state.loaded = false;
    ++state.generation;
}

} // namespace KeychainStore
