#pragma once

#include <exception>
#include <utility>

#include <QDebug>
#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

// Starts a coroutine that nobody awaits on behalf of a QObject, and says where its failure goes.
//
// A dropped QCoro::Task keeps running and frees itself when it ends, but whatever it throws is
// stored in its promise and never seen again. `start` awaits the task in a small guard that hands
// the exception to the owner's named handler, or logs it when the owner has gone meanwhile.
//
// The owner does not stop the coroutine: a task that touches its owner after a `co_await` must
// still hold it in a QPointer and check it, as every task in this code base does.
namespace OwnedTask {

namespace Detail {

template<typename Owner>
QCoro::Task<void> guard(QCoro::Task<void> task, QPointer<Owner> owner,
                        void (Owner::*onError)(std::exception_ptr))
{
    std::exception_ptr error;
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    if (!error)
        co_return;
    if (owner)
        (owner.data()->*onError)(error);
    else
        qWarning("A background task failed after its owner was closed");
}

} // namespace Detail

// Runs `task` for `owner`; an exception it lets out reaches `owner->*onError` on the owner's
// thread, unless the owner is gone.
template<typename Owner>
void start(Owner *owner, QCoro::Task<void> task, void (Owner::*onError)(std::exception_ptr))
{
    static_assert(std::is_base_of_v<QObject, Owner>, "an owned task needs a QObject owner");
    // The guard's own task is dropped on purpose: it ends by itself and throws nothing.
    auto guarded = Detail::guard(std::move(task), QPointer<Owner>(owner), onError);
    Q_UNUSED(guarded);
}

} // namespace OwnedTask
