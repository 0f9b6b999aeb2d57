#pragma once

#include <memory>
#include <optional>

#include <QString>

class QUrl;

class SecretStore;

// The device token's keychain items (account "device-token" under `service()`, and beside it
// "device-token-origin": the origin of the service that issued it), with a process-wide cache
// behind one lock. Safe from any thread. Once the cache is loaded the keychain is not read again:
// a token written by another process is seen only after a restart.
//
// A token is bound to the service that issued it: `deviceTokenFor` hands it out only for an
// address of that service's origin, so pointing the app at another service (the "apiBaseURL"
// setting, SLATEBOX_API_BASE_URL, a clone's remote) signs it out there until the user signs in
// again. A token stored by a release that kept no origin counts as issued by the production
// service (https://api.slatebox.app), the one such a release talked to unless its setting was
// changed: a user who had pointed it elsewhere signs in once more, and the token never reaches a
// service that was configured after it was stored.
namespace KeychainStore {

// The cached token, whichever service issued it; the first call reads the keychain and moves a
// token found only under a legacy service name to the current one. The read runs on the calling
// thread without the lock held, since the system keychain waits in an event loop; one read runs
// at a time, and callers on other threads wait for it and take its answer. A call made from
// inside that event loop on the reading thread returns at once, with no token unless one was
// saved meanwhile. A token saved or deleted during a read wins over the read's answer.
// Whatever sends the token asks `deviceTokenFor` instead.
std::optional<QString> deviceToken();
// The cached token when the service at `address` issued it (same origin), else nothing.
std::optional<QString> deviceTokenFor(const QUrl &address);
// Whether the cache holds the keychain's answer (read, saved or deleted since the store or
// service name was last set), so that `deviceToken` returns without touching the keychain.
bool isLoaded();
// Keeps `token` as issued by the service at `issuer`.
void saveDeviceToken(const QString &token, const QUrl &issuer);
// Removes the items under the current service name and, under the default one, every legacy
// name.
void deleteDeviceToken();

// "com.kestrelory.slatebox", or the name a profile set.
QString service();
// Keeps the token under another service name (a profile's own, so a demo or test run never
// reads or replaces the user's token) and forgets the cached token. Legacy names are looked at
// only under the default name. An empty name brings the default back.
void setServiceName(const QString &name);
// Replaces the secret storage (the system keychain unless set) and forgets the cached token.
void setSecretStore(std::shared_ptr<SecretStore> store);

} // namespace KeychainStore
