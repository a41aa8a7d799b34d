// Task library costs, each beside a baseline doing the same useful work without tasks.
// This program replaces the global operator new and delete (to count allocations) with malloc
// and free, which GCC, seeing both inlined, takes for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "framework/tasks/Async.h"
#include "framework/tasks/LumoTasksUtilitys.h"
#include "framework/tasks/Tasks.h"

// Every heap allocation of this program is counted, so a benchmark can say how many its work took.
namespace {
std::atomic<long> gAllocations{0};
}  // namespace

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Tasks resolved per timed iteration. A large batch spreads the cost of pausing and resuming the
// timer over many resolves.
constexpr int Batch = 1000;

// Counts the allocations made while it lives and reports them per item as "allocs_per_item".
class AllocationCounter {
public:
    explicit AllocationCounter(benchmark::State& state) : _state(state), _start(gAllocations.load()) {}
    void Report(std::int64_t items) {
        const long made = gAllocations.load() - _start;
        _state.counters["allocs_per_item"] =
            benchmark::Counter(static_cast<double>(made) / static_cast<double>(items ? items : 1));
    }

private:
    benchmark::State& _state;
    long _start;
};

// ---- resolving a task with N done callbacks vs calling the same std::functions ----

void BM_Resolve(benchmark::State& state) {
    const int callbacks = static_cast<int>(state.range(0));
    long counter = 0;
    std::function<void()> fn = [&counter] { ++counter; };
    // Lives outside the loop so that the tasks of one iteration are let go when the next one
    // overwrites them, which happens while the timer is paused.
    std::vector<lumo::OwnedTaskPtr<>> tasks(Batch);
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& t : tasks) {
            t = lumo::MakeTask();
            // The callbacks are attached while the task is still pending and the timer is stopped,
            // which leaves running them to the timed Resolve.
            for (int i = 0; i < callbacks; ++i) t->Done(fn);
        }
        state.ResumeTiming();
        for (auto& t : tasks) t->Resolve();
    }
    benchmark::DoNotOptimize(counter);
    // An item is one task, not one callback: with the argument 8, each item covers eight calls of
    // fn.
    state.SetItemsProcessed(state.iterations() * Batch);
}
BENCHMARK(BM_Resolve)->Arg(1)->Arg(8);

void BM_Resolve_Baseline_DirectCalls(benchmark::State& state) {
    const int callbacks = static_cast<int>(state.range(0));
    long counter = 0;
    std::function<void()> fn = [&counter] { ++counter; };
    // Each of the Batch lists holds its own copies of fn, so the argument 8 gives 8,000 calls per
    // iteration. One set serves the whole run, since calling a function does not use it up, while
    // the tasks above have to be made anew each time.
    std::vector<std::vector<std::function<void()>>> lists(Batch, std::vector<std::function<void()>>(callbacks, fn));
    for (auto _ : state) {
        for (auto& list : lists)
            for (auto& f : list) f();
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * Batch);
}
BENCHMARK(BM_Resolve_Baseline_DirectCalls)->Arg(1)->Arg(8);

// ---- resolving a task with N Then continuations (callback form) vs calling N std::functions ----
// Each continuation is made, its first task resolved and everything released: the whole cost of
// "do this after that" once per continuation, against calling the same step directly.

void BM_ResolveThen(benchmark::State& state) {
    const int continuations = static_cast<int>(state.range(0));
    long counter = 0;
    std::function<void()> fn = [&counter] { ++counter; };
    AllocationCounter allocations(state);
    for (auto _ : state) {
        auto task = lumo::MakeTask();
        for (int i = 0; i < continuations; ++i) task->Then(fn);
        task->Resolve();
    }
    allocations.Report(state.iterations() * continuations);
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * continuations);
}
BENCHMARK(BM_ResolveThen)->Arg(1)->Arg(8);

void BM_ResolveThen_Baseline_DirectCalls(benchmark::State& state) {
    const int continuations = static_cast<int>(state.range(0));
    long counter = 0;
    std::function<void()> fn = [&counter] { ++counter; };
    for (auto _ : state) {
        // Filled inside the timed loop and without a reserve, so the baseline also pays for
        // storing its steps before it calls them.
        std::vector<std::function<void()>> steps;
        for (int i = 0; i < continuations; ++i) steps.push_back(fn);
        for (auto& f : steps) f();
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * continuations);
}
BENCHMARK(BM_ResolveThen_Baseline_DirectCalls)->Arg(1)->Arg(8);

// ---- a 1000-link Then chain, built on a pending task and completed by one resolve ----

lumo::TaskPtr<int> AddOne(const int& v) { return lumo::LumoTasksUtilitys::GetCompletedTask(v + 1); }

void BM_ThenChain1000(benchmark::State& state) {
    AllocationCounter allocations(state);
    for (auto _ : state) {
        auto first = lumo::MakeTask<int>();
        lumo::TaskPtr<int> last = first;
        for (int i = 0; i < 1000; ++i)
            last = last->ThenTypedTask<int>(std::function<lumo::TaskPtr<int>(const int&)>(AddOne));
        first->SetValue(0);
        benchmark::DoNotOptimize(last->Result());
    }
    allocations.Report(state.iterations() * 1000);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ThenChain1000);

void BM_ThenChain1000_Baseline_CallSteps(benchmark::State& state) {
    // Keeps the completed task that AddOne makes for every step but drops the linking, so the gap
    // to the chain above shows what the continuations themselves cost.
    std::function<lumo::TaskPtr<int>(const int&)> step = AddOne;
    for (auto _ : state) {
        int v = 0;
        for (int i = 0; i < 1000; ++i) v = step(v)->Result();
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ThenChain1000_Baseline_CallSteps);

// The honest baseline: the same 1000 steps as a plain std::function call chain (no task at all).
void BM_ThenChain1000_Baseline_FunctionChain(benchmark::State& state) {
    // Each step takes the value the previous one returned, so v goes from 0 to 1000 and the calls
    // depend on each other as the links of the chain do.
    std::vector<std::function<int(int)>> steps(1000, [](int v) { return v + 1; });
    for (auto _ : state) {
        int v = 0;
        for (auto& step : steps) v = step(v);
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ThenChain1000_Baseline_FunctionChain);

// A 1000-link chain of callback continuations (ThenAction) on one pending task, resolved once.
void BM_ThenActionChain1000(benchmark::State& state) {
    long counter = 0;
    AllocationCounter allocations(state);
    for (auto _ : state) {
        auto first = lumo::MakeTask();
        lumo::TaskPtr<> last = first;
        for (int i = 0; i < 1000; ++i) last = last->Then([&counter] { ++counter; });
        first->Resolve();
        benchmark::DoNotOptimize(last->Status());
    }
    allocations.Report(state.iterations() * 1000);  // per link, building and running it
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ThenActionChain1000);

// The same 1000 steps as prebuilt plain calls: building them is not part of the useful work.
void BM_ThenActionChain1000_Baseline_FunctionChain(benchmark::State& state) {
    long counter = 0;
    std::vector<std::function<void()>> steps;
    steps.reserve(1000);
    for (int i = 0; i < 1000; ++i) steps.emplace_back([&counter] { ++counter; });
    AllocationCounter allocations(state);
    for (auto _ : state) {
        for (auto& step : steps) step();
        benchmark::ClobberMemory();
    }
    allocations.Report(state.iterations() * 1000);
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ThenActionChain1000_Baseline_FunctionChain);

// ---- one frame with 10,000 pending delays: each re-checks the clock and re-posts itself ----

void BM_PendingDelaysFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    // The clock is a manual one and nothing here advances it, so the delays made below stay
    // pending however long the benchmark runs.
    engine::Engine engine(std::make_unique<engine::ManualClock>());
    std::vector<lumo::TaskPtr<>> delays;
    delays.reserve(count);
    // 3,600,000 milliseconds is one hour, the same distance the baseline below gives its end
    // times.
    for (int i = 0; i < count; ++i) delays.push_back(lumo::LumoTasksUtilitys::Delay(3'600'000));
    // One run of the posts stands for one frame. As no delay comes due, every iteration finds the
    // same number of them waiting.
    for (auto _ : state) engine.Posts().RunOnce();
    state.SetItemsProcessed(state.iterations() * count);  // items/s = delay checks per second
}
BENCHMARK(BM_PendingDelaysFrame)->Arg(10'000);

void BM_PendingDelaysFrame_Baseline_ClockLoop(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    engine::Engine engine(std::make_unique<engine::ManualClock>());
    // The engine above is created first because the current clock is read here to work out the end
    // times.
    std::vector<engine::DateTime> ends(count, engine::Clock::Current().UtcNow().AddHours(1));
    for (auto _ : state) {
        int due = 0;
        // The clock is read again for every end time instead of once per frame, as each delay does
        // its own check. The comparison stays false, so due remains 0.
        for (const auto& end : ends) due += engine::Clock::Current().UtcNow() >= end;
        benchmark::DoNotOptimize(due);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PendingDelaysFrame_Baseline_ClockLoop)->Arg(10'000);

// ---- a routine awaiting 1,000 resolved tasks vs a plain loop reading them ----

lumo::Async<long> SumRoutine(const std::vector<lumo::TaskPtr<int>>& tasks) {
    // The vector is taken by reference and a coroutine keeps just that reference, so the caller's
    // vector has to outlive the routine.
    long sum = 0;
    for (const auto& t : tasks) sum += co_await t;
    co_return sum;
}

// Task i already holds the value i, so for 1,000 tasks both the routine and the loop arrive at
// 499,500.
std::vector<lumo::TaskPtr<int>> ResolvedTasks(int count) {
    std::vector<lumo::TaskPtr<int>> tasks;
    for (int i = 0; i < count; ++i) tasks.push_back(lumo::LumoTasksUtilitys::GetCompletedTask(i));
    return tasks;
}

void BM_RoutineAwaits1000Resolved(benchmark::State& state) {
    auto tasks = ResolvedTasks(1000);
    for (auto _ : state) {
        // The result is read at once with no engine step, which relies on the routine running to
        // its end without suspending; that is why the tasks it awaits are resolved beforehand.
        lumo::TaskPtr<long> routine = SumRoutine(tasks);
        benchmark::DoNotOptimize(routine->Result());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_RoutineAwaits1000Resolved);

void BM_RoutineAwaits1000Resolved_Baseline_Loop(benchmark::State& state) {
    auto tasks = ResolvedTasks(1000);
    for (auto _ : state) {
        long sum = 0;
        for (const auto& t : tasks) {
            // The error check gives the plain loop a per-task look at the outcome before the value
            // is read.
            t->ThrowIfError();
            sum += t->Result();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_RoutineAwaits1000Resolved_Baseline_Loop);

// ---- WaitAll over 1,000 pending tasks, then resolving them ----

void BM_WaitAll1000(benchmark::State& state) {
    // The same tasks are held twice: the owning pointers are the ones resolved, the plain ones
    // form the list that WaitAll takes.
    std::vector<lumo::OwnedTaskPtr<>> owned(1000);
    std::vector<lumo::TaskPtr<>> tasks(1000);
    for (auto _ : state) {
        state.PauseTiming();
        // Replacing both pointers while the timer is paused also keeps the release of the previous
        // iteration's tasks out of the figure.
        for (int i = 0; i < 1000; ++i) tasks[i] = owned[i] = lumo::MakeTask();
        state.ResumeTiming();
        // Called before anything is resolved, so the time covers hooking up to 1,000 pending tasks
        // as well as their completion.
        auto all = lumo::LumoTasksUtilitys::WaitAll(tasks);
        for (auto& t : owned) t->Resolve();
        benchmark::DoNotOptimize(all->Status());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_WaitAll1000);

void BM_WaitAll1000_Baseline_CountDone(benchmark::State& state) {
    std::vector<lumo::OwnedTaskPtr<>> owned(1000);
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& t : owned) t = lumo::MakeTask();
        state.ResumeTiming();
        // Counts down from 1,000 to 0, the least a wait for all could do. The callbacks refer to
        // this local, so every task has to be resolved before the iteration ends.
        int remaining = 1000;
        for (auto& t : owned) t->Done([&remaining] { --remaining; });
        for (auto& t : owned) t->Resolve();
        benchmark::DoNotOptimize(remaining);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_WaitAll1000_Baseline_CountDone);

}  // namespace

BENCHMARK_MAIN();
