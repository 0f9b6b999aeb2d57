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
// Removes the item under the current and every legacy service name.
void deleteDeviceToken();

QString service();
// Replaces the secret storage (the system keychain unless set) and forgets the cached token.
void setSecretStore(std::shared_ptr<SecretStore> store);

} // namespace KeychainStore
