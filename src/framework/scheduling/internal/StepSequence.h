#pragma once
// Step sequences: the routines the CoroutineManager runs, written as C++20 generators that
// co_yield what to wait for before the next step.
//
//   lumo::StepSequence Blink(engine::Ref<Lamp> lamp, lumo::TaskPtr<> ready) {
//       co_yield ready;                                       // a task (any engine wait instruction)
//       co_yield lumo::CoroutineSystemWaitForSeconds(0.5);    // seconds of frame time
//       co_yield Fade(lamp);                                  // a nested sequence, run to its end
//       co_yield Load(level);                                 // a routine (Async): until its task completes
//       co_yield nullptr;                                     // nothing: continue next frame
//   }
//
// Anything else handed to co_yield is a compile-time error (it used to be taken as "nothing",
// which silently did not wait).
//
// A StepSequence is a handle: copies refer to the same running sequence (that is how the manager
// tells a sequence it already runs). The frame goes when the last handle does.
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/core/YieldInstruction.h"
#include "framework/scheduling/internal/ICoroutineProcessor.h"
#include "framework/tasks/Async.h"
#include "framework/tasks/Coroutine.h"
#include "framework/tasks/ILumoTask.h"

namespace lumo {

class StepSequence;

class IEngineAsyncOperation;

namespace detail {
// What a shared_ptr handed to co_yield may point to.
template <typename X>
concept StepWaitObject = std::is_base_of_v<engine::CustomYieldInstruction, X> || std::is_base_of_v<ILumoTask<>, X> ||
    std::is_base_of_v<IEngineAsyncOperation, X> || std::is_base_of_v<ICoroutineProcessor, X>;
}  // namespace detail

// Wait this many seconds of the time provider's frame time.
class CoroutineSystemWaitForSeconds {
public:
    explicit CoroutineSystemWaitForSeconds(double seconds) : _seconds(seconds) {}
    double Seconds() const { return _seconds; }

private:
    double _seconds;
};

// An asynchronous operation of the engine, seen through its done flag.
class IEngineAsyncOperation {
public:
    virtual ~IEngineAsyncOperation() = default;
    virtual bool IsDone() const = 0;
};

// What a step hands back. Built implicitly from what a sequence co_yields.
class StepWait {
public:
    enum class Kind { Nothing, Seconds, Instruction, Sequence, AsyncOperation, Processor };

    StepWait() = default;
    StepWait(std::nullptr_t) {}
    StepWait(CoroutineSystemWaitForSeconds wait) : _kind(Kind::Seconds), _seconds(wait.Seconds()) {}
    StepWait(StepSequence sequence);
    // Tasks, other engine wait instructions, engine asynchronous operations and processors; a
    // null pointer means nothing.
    template <detail::StepWaitObject X>
    StepWait(std::shared_ptr<X> object);
    // A routine: waits until its task has completed.
    template <typename T>
    StepWait(const Async<T>& routine) : StepWait(routine.Task()) {}
    // Any other value is refused at compile time ("use of deleted function"): co_yield takes
    // nullptr, CoroutineSystemWaitForSeconds, a StepSequence, a routine (Async), or a shared_ptr
    // to a task, an engine wait instruction, an engine asynchronous operation or a processor.
    template <typename V, typename = std::enable_if_t<!std::is_same_v<std::remove_cvref_t<V>, StepWait>>>
    StepWait(const V&) = delete;

    Kind GetKind() const { return _kind; }
    double Seconds() const { return _seconds; }
    const std::shared_ptr<engine::CustomYieldInstruction>& Instruction() const { return _instruction; }
    const std::shared_ptr<IEngineAsyncOperation>& AsyncOperation() const { return _asyncOperation; }
    const std::shared_ptr<StepSequence>& Sequence() const { return _sequence; }

private:
    Kind _kind = Kind::Nothing;
    double _seconds = 0.0;
    std::shared_ptr<engine::CustomYieldInstruction> _instruction;
    std::shared_ptr<IEngineAsyncOperation> _asyncOperation;
    std::shared_ptr<StepSequence> _sequence;
};

class StepSequence {
public:
    struct promise_type {
        StepSequence get_return_object() {
            return StepSequence(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        coro::suspend_always yield_value(StepWait wait) {
            Current = std::move(wait);
            return {};
        }
        void return_void() {}
        void unhandled_exception() { Error = std::current_exception(); }

        StepWait Current;
        std::exception_ptr Error;
    };

    // Runs the sequence to its next co_yield. False once it has ended; an error of the body is
    // rethrown here (and the sequence has ended).
    bool MoveNext();
    // What the last step handed back.
    const StepWait& Current() const;
    // Whether two handles refer to the same running sequence.
    bool SameAs(const StepSequence& other) const { return _frame == other._frame; }
    const void* Identity() const { return _frame.get(); }

private:
    struct Frame {
        coro::coroutine_handle<promise_type> Handle;
        explicit Frame(coro::coroutine_handle<promise_type> h) : Handle(h) {}
        Frame(const Frame&) = delete;
        Frame& operator=(const Frame&) = delete;
        ~Frame() { Handle.destroy(); }
    };
    explicit StepSequence(coro::coroutine_handle<promise_type> handle) : _frame(std::make_shared<Frame>(handle)) {}
    std::shared_ptr<Frame> _frame;
};

inline StepWait::StepWait(StepSequence sequence)
    : _kind(Kind::Sequence), _sequence(std::make_shared<StepSequence>(std::move(sequence))) {}

template <detail::StepWaitObject X>
StepWait::StepWait(std::shared_ptr<X> object) {
    if (!object) return;
    if constexpr (std::is_base_of_v<engine::CustomYieldInstruction, X>) {
        _kind = Kind::Instruction;
        _instruction = std::move(object);
    } else if constexpr (std::is_base_of_v<ILumoTask<>, X>) {
        // Every task is a LumoTask underneath, which is an engine wait instruction.
        if ((_instruction = std::dynamic_pointer_cast<engine::CustomYieldInstruction>(object)))
            _kind = Kind::Instruction;
    } else if constexpr (std::is_base_of_v<IEngineAsyncOperation, X>) {
        _kind = Kind::AsyncOperation;
        _asyncOperation = std::move(object);
    } else if constexpr (std::is_base_of_v<ICoroutineProcessor, X>) {
        _kind = Kind::Processor;
    }
}

}  // namespace lumo
