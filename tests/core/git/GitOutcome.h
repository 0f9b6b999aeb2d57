#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include "core/base/GitError.h"

// A git task's outcome as text: "ok", or its error's message. QCoro::waitFor never returns when
// the task throws, so the error is caught inside.
template<typename T>
QCoro::Task<QString> outcome(QCoro::Task<T> task)
{
    try {
        co_await std::move(task);
    } catch (const GitError &error) {
        co_return error.message();
    }
    co_return QStringLiteral("ok");
}
