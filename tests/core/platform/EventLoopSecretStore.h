#pragma once

#include <atomic>
#include <functional>
#include <utility>

#include <QEventLoop>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QTimer>

#include "core/platform/MemorySecretStore.h"

// Secrets in memory, read the way the system keychain reads them: the answer is taken when the
// request goes out, and the caller waits for it in a local event loop on its own thread, so
// timers and other handlers run in the middle of a read. A read's loop ends once the handler
// queued for it has run and the gate is open.
class EventLoopSecretStore final : public SecretStore {
public:
    std::optional<QByteArray> read(const QString &service, const QString &account) override
    {
        const std::optional<QByteArray> answer = m_items.read(service, account);
        m_readsStarted.release();
        waitForAnswer(takeHandler());
        return answer;
    }

    void write(const QString &service, const QString &account, const QByteArray &data) override
    {
        m_items.write(service, account, data);
    }

    void remove(const QString &service, const QString &account) override
    {
        m_items.remove(service, account);
    }

    // Runs once, on the reading thread, inside the next read's event loop.
    void setDuringNextRead(std::function<void()> handler)
    {
        const QMutexLocker locker(&m_lock);
        m_duringNextRead = std::move(handler);
    }

    // While the gate is closed, reads keep waiting for their answer.
    void setGateOpen(bool open) { m_gateOpen = open; }
    bool waitForReadStarted(int timeoutMs) { return m_readsStarted.tryAcquire(1, timeoutMs); }

    MemorySecretStore &items() { return m_items; }

private:
    std::function<void()> takeHandler()
    {
        const QMutexLocker locker(&m_lock);
        return std::exchange(m_duringNextRead, {});
    }

    void waitForAnswer(const std::function<void()> &handler)
    {
        QEventLoop loop;
        bool handled = !handler;
        if (handler) {
            QTimer::singleShot(0, &loop, [&handler, &handled] {
                handler();
                handled = true;
            });
        }
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [this, &handled, &loop] {
            if (handled && m_gateOpen) {
                loop.quit();
            }
        });
        poll.start(1);
        loop.exec();
    }

    MemorySecretStore m_items;
    QMutex m_lock;
    std::function<void()> m_duringNextRead;
    std::atomic<bool> m_gateOpen = true;
    QSemaphore m_readsStarted;
};
