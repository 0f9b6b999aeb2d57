#pragma once

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

// Runs synchronous work (git, file hashing) on a thread pool (the shared one unless a caller names
// its own, as git work does) for a coroutine on the UI thread and resumes it there with the work's
// result. Whatever the work throws is carried back as a value and rethrown on the awaiting side
// unchanged, so a GitError or ProjectError keeps its type and message instead of turning into
// QtConcurrent's QUnhandledException. The work must hold plain values only.
//
// Call `run` from an ordinary function, or keep its task in a named variable before awaiting it:
// GCC 12 destroys a capturing lambda that is a temporary of a `co_await` expression twice.
namespace OffThread {

namespace Detail {

template<typename Result>
struct Outcome {
    std::optional<Result> value;
    std::exception_ptr error;
};

template<typename Work>
QCoro::Task<std::invoke_result_t<Work>> runReturning(QThreadPool *pool, Work work)
{
    using Result = std::invoke_result_t<Work>;
    // The future is a named local: GCC 12 mishandles temporaries that live across a co_await.
    QFuture<Outcome<Result>> future = QtConcurrent::run(pool, [work = std::move(work)]() mutable {
        Outcome<Result> outcome;
        try {
            outcome.value.emplace(work());
        } catch (...) {
            outcome.error = std::current_exception();
        }
        return outcome;
    });
    Outcome<Result> outcome = co_await future;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return std::move(*outcome.value);
}

template<typename Work>
QCoro::Task<void> runVoid(QThreadPool *pool, Work work)
{
    QFuture<std::exception_ptr> future =
        QtConcurrent::run(pool, [work = std::move(work)]() mutable -> std::exception_ptr {
            try {
                work();
                return nullptr;
            } catch (...) {
                return std::current_exception();
            }
        });
    const std::exception_ptr error = co_await future;
    if (error)
        std::rethrow_exception(error);
}

} // namespace Detail

// Starts `work` on `pool` at once; the task ends with its result or its exception.
template<typename Work>
QCoro::Task<std::invoke_result_t<Work>> run(QThreadPool *pool, Work work)
{
    if constexpr (std::is_void_v<std::invoke_result_t<Work>>)
        return Detail::runVoid(pool, std::move(work));
    else
        return Detail::runReturning(pool, std::move(work));
}

// Starts `work` on the shared thread pool at once.
template<typename Work>
QCoro::Task<std::invoke_result_t<Work>> run(Work work)
{
    return run(QThreadPool::globalInstance(), std::move(work));
}

} // namespace OffThread
