#pragma once
// Completing a task from a worker thread. Tasks, their callbacks and routines belong to the
// engine's thread; a worker must never complete one itself. A FrameCompletion is made on the
// engine's thread, beside its task; the worker keeps a copy and calls SetValue / SetError, which
// only post the outcome to the engine's post queue: the task completes there, at the queue's next
// run (the next frame), with its callbacks on the engine's thread.
//
//   auto done = lumo::FrameCompletion<Mesh>::Make();           // on the engine's thread
//   lumo::TaskPtr<Mesh> task = done.Task();
//   std::thread([done, path] { done.SetValue(LoadMesh(path)); }).detach();
//   Mesh mesh = co_await task;                                 // resumes on the engine's thread
//
// Exactly one outcome counts: later calls return false and change nothing. A completion whose
// last copy goes without an outcome rejects its task (TaskAbandonedException), also through the
// queue. The engine (its post queue) must outlive every worker holding a copy: join workers
// before the engine goes.
#include <atomic>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/core/PostQueue.h"
#include "framework/tasks/LumoTask.h"

namespace lumo {

namespace detail {
[[noreturn]] void ThrowNoPostQueueForCompletion();
}  // namespace detail

template <typename T = void>
class FrameCompletion {
public:
    // A completion posting to this thread's post queue (none: InvalidOperationException).
    static FrameCompletion Make() {
        engine::PostQueue* queue = engine::PostQueue::Current();
        if (!queue) detail::ThrowNoPostQueueForCompletion();
        return FrameCompletion(std::make_shared<State>(queue, MakeTask<T>()));
    }

    // The task, for the engine's thread only.
    TaskPtr<T> Task() const { return _state->Task; }

    // Any thread: posts the outcome; false when one was given already.
    template <typename U = T, typename = std::enable_if_t<!std::is_void_v<U>>>
    bool SetValue(U value) const {
        if (_state->Given.exchange(true)) return false;
        _state->Queue->Post([task = _state->Task, value = std::move(value)]() mutable {
            if (task->IsPending()) task->SetValue(std::move(value));
        });
        return true;
    }
    template <typename U = T, typename = std::enable_if_t<std::is_void_v<U>>>
    bool Resolve() const {
        if (_state->Given.exchange(true)) return false;
        _state->Queue->Post([task = _state->Task] {
            if (task->IsPending()) task->Resolve();
        });
        return true;
    }
    bool SetError(std::exception_ptr error) const {
        if (!error || _state->Given.exchange(true)) return false;
        _state->Queue->Post([task = _state->Task, error] {
            if (task->IsPending()) task->Reject(error);
        });
        return true;
    }

private:
    struct State {
        State(engine::PostQueue* queue, OwnedTaskPtr<T> task) : Queue(queue), Task(std::move(task)) {}
        // The last copy gone (on whatever thread): the task is let go of on the engine's thread.
        ~State() {
            Queue->Post([task = std::move(Task), given = Given.load()] {
                if (!given && task->IsPending()) task->Reject(MakeError(TaskAbandonedException()));
            });
        }
        engine::PostQueue* Queue;
        OwnedTaskPtr<T> Task;
        std::atomic<bool> Given{false};
    };
    explicit FrameCompletion(std::shared_ptr<State> state) : _state(std::move(state)) {}
    std::shared_ptr<State> _state;
};

}  // namespace lumo
