#pragma once
// The lifetime of a component's asynchronous work. A scope hands out one cancellation token for
// everything it starts and owns the tasks given to it; when the scope ends (its owner, usually
// a component member, is destroyed) or Cancel() is called, the token is cancelled and every task
// it owns that is still pending is disposed (rejected with ObjectDisposedException), so nothing
// the component started outlives it or calls back into it.
//
//   class Shop : public engine::Component {
//       lumo::TaskScope _scope;   // the last member: it ends first
//       void Open() {
//           _scope.Start([this](const engine::CancellationToken& token) -> lumo::Async<> {
//               co_await U::Delay(500, token);  // ends at once with TaskCanceledException if the shop closes
//               ShowOffers();                   // never runs after the shop is gone
//           });
//           _scope.Own(_catalog->Load());       // disposed with the shop if still loading
//       }
//   };
//
// A routine started by the scope gets the scope's token and must wait only through it (a Delay
// with the token, WithCancellation, Then with a token): cancelled, its wait ends with
// TaskCanceledException and the routine ends. Its task is not disposed (the routine ends it), and
// the function it was started from (a capturing lambda, typically) is kept alive by the scope
// until the routine has ended, so its captures stay valid across waits. Own() after the scope
// was cancelled disposes the task at once; Start() then still runs the routine, with a cancelled
// token. Tasks that complete leave the scope at once, so a long-lived scope does not grow.
// Single-threaded, like the tasks themselves.
#include <cstdint>
#include <map>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/core/CancellationToken.h"
#include "framework/tasks/Async.h"
#include "framework/tasks/LumoTask.h"

namespace lumo {

class TaskScope {
public:
    TaskScope() = default;
    // Cancels the token and disposes the pending tasks (see above).
    ~TaskScope();
    TaskScope(const TaskScope&) = delete;
    TaskScope& operator=(const TaskScope&) = delete;

    // The token of everything the scope starts.
    engine::CancellationToken Token() const { return _cancel->Token(); }
    bool IsCancelled() const { return _cancel->IsCancellationRequested(); }
    // How many owned tasks are still pending.
    std::size_t Count() const { return _state->Owned.size(); }

    // Owns `task` until it completes; returns it (null: ArgumentNullException "task").
    template <typename X>
    std::shared_ptr<X> Own(std::shared_ptr<X> task) {
        if (!task) ThrowNullTask();
        Track(task, true);
        return task;
    }
    // Runs `routine(token)` (a function returning a routine or a task) and tracks its task,
    // keeping the function and the token alive until that task completes. Returns the task.
    template <typename F>
    auto Start(F&& routine) {
        // The token lives beside the function: a routine taking it by reference reads it after
        // every wait.
        struct Kept {
            std::decay_t<F> Function;
            engine::CancellationToken Token;
        };
        auto function = std::make_shared<Kept>(Kept{std::forward<F>(routine), Token()});
        auto started = function->Function(function->Token);
        auto task = [&] {
            if constexpr (requires { started.Task(); })
                return started.Task();
            else
                return started;
        }();
        if (!task) ThrowNullTask();
        if (task->IsPending()) task->Subscribe([function] {}, [function](std::exception_ptr) {});
        Track(task, false);
        return task;
    }
    // Cancels the token and disposes every pending task now; the scope stays cancelled. Errors
    // thrown by callbacks of the token or the tasks leave here once everything was told.
    void Cancel();

private:
    struct Entry {
        TaskPtr<> Task;
        bool Dispose;  // given to Own (a started routine ends by its token)
    };
    struct State {
        std::uint64_t NextId = 0;
        std::map<std::uint64_t, Entry> Owned;  // held until they complete, in the order given
    };
    [[noreturn]] static void ThrowNullTask();
    void Track(const TaskPtr<>& task, bool dispose);

    std::unique_ptr<engine::CancellationTokenSource> _cancel = std::make_unique<engine::CancellationTokenSource>();
    std::shared_ptr<State> _state = std::make_shared<State>();
};

}  // namespace lumo
