#pragma once
// The error kinds the task library raises and recognises, under their framework names, plus the
// task library's own TaskRejectedException (what Reject() without a reason stores).
#include <exception>
#include <string>

#include "engine/core/Exceptions.h"

namespace lumo {

using engine::AggregateException;
using engine::ArgumentException;
using engine::ArgumentNullException;
using engine::Exception;
using engine::InvalidOperationException;
using engine::MakeError;
using engine::NullReferenceException;
using engine::ObjectDisposedException;
using engine::OperationCanceledException;
using engine::TaskCanceledException;
using engine::TimeoutException;

// A task rejected on purpose, without a more specific error. It is an operation-cancelled error,
// so RethrowError(task, true) stays quiet about it; the all-of task counts it as a plain failure.
class TaskRejectedException : public engine::OperationCanceledException {
public:
    explicit TaskRejectedException(const std::string& message);
    TaskRejectedException(const std::string& message, std::exception_ptr inner);
    ENGINE_EXCEPTION_TYPE_NAME(TaskRejectedException)
};

// What the waiters of a task get when the task is destroyed before it completed (its owner let it
// go: a broken promise). An operation-cancelled error, so code that ignores cancellation ignores
// an abandoned wait too.
class TaskAbandonedException : public engine::OperationCanceledException {
public:
    TaskAbandonedException();
    ENGINE_EXCEPTION_TYPE_NAME(TaskAbandonedException)
};

// Whether `error` holds an error of type E (or one derived from it).
template <typename E>
bool IsErrorOf(const std::exception_ptr& error) {
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const E&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace lumo
