#pragma once
// Small checks shared by the task tests.
#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <string>

#include "engine/core/PostQueue.h"
#include "framework/tasks/Tasks.h"

namespace taskstest {

// Runs `fn`, expects it to throw an E, and returns that error's message ("" when it did not throw).
template <typename E>
std::string ThrownMessage(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const E& e) {
        return e.what();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "threw another kind of error: " << e.what();
        return {};
    }
    ADD_FAILURE() << "did not throw";
    return {};
}

// The message of a stored error.
inline std::string MessageOf(const std::exception_ptr& e) { return engine::ExceptionMessage(e); }

// Installs a post queue of its own for one test (no engine runs it); what is left in it when the
// test ends runs then.
struct OwnPostQueue {
    engine::PostQueue queue;
    engine::PostQueue* previous = engine::PostQueue::SetCurrent(&queue);
    OwnPostQueue() = default;
    OwnPostQueue(const OwnPostQueue&) = delete;
    OwnPostQueue& operator=(const OwnPostQueue&) = delete;
    ~OwnPostQueue() {
        queue.RunOnce();
        engine::PostQueue::SetCurrent(previous);
    }
};

inline lumo::TaskPtr<> Resolved() {
    auto t = lumo::MakeTask();
    t->Resolve();
    return t;
}

template <typename T>
lumo::TaskPtr<T> ResolvedWith(T value) {
    auto t = lumo::MakeTask<T>();
    t->SetValue(std::move(value));
    return t;
}

inline lumo::TaskPtr<> RejectedWith(std::exception_ptr error) {
    auto t = lumo::MakeTask();
    t->Reject(std::move(error));
    return t;
}

}  // namespace taskstest
