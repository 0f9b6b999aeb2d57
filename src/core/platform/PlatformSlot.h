#pragma once

#include <memory>
#include <mutex>

// The process-wide implementation of one desktop interface: the real one unless a test put its
// own in place. Callers take a shared pointer, so a replacement made meanwhile never pulls an
// implementation out from under a call that is still using it. Safe from any thread.
template<typename Interface, typename Default>
class PlatformSlot {
public:
    // The one slot of this interface in the process.
    static PlatformSlot &instance()
    {
        static PlatformSlot slot;
        return slot;
    }

    std::shared_ptr<Interface> get()
    {
        const std::lock_guard guard(m_lock);
        if (!m_current)
            m_current = std::make_shared<Default>();
        return m_current;
    }

    // A null pointer brings the real implementation back.
    void set(std::shared_ptr<Interface> replacement)
    {
        const std::lock_guard guard(m_lock);
        m_current = std::move(replacement);
    }

private:
    std::mutex m_lock;
    std::shared_ptr<Interface> m_current;
};
