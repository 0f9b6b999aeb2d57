#pragma once

#include <memory>
#include <optional>

#include <QString>

class SecretStore;

// The device token's one keychain item (account "device-token" under `service()`), with a
// process-wide cache behind one lock. Safe from any thread. Once the cache is loaded the
// keychain is not read again: a token written by another process is seen only after a restart.
namespace KeychainStore {

// The cached token; the first call reads the keychain and moves a token found only under a
// legacy service name to the current one. The read runs on the calling thread without the lock
// held, since the system keychain waits in an event loop; one read runs at a time, and callers
// on other threads wait for it and take its answer. A call made from inside that event loop on
// the reading thread returns at once, with no token unless one was saved meanwhile. A token
// saved or deleted during a read wins over the read's answer.
std::optional<QString> deviceToken();
void saveDeviceToken(const QString &token);
// Removes the item under the current service name and, under the default one, every legacy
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
