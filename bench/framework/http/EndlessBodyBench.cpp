// What an answer body costs in memory and frame time when it is as large as the body limit
// (baseline) and when it never ends (the limit cuts it off). Each "frame" is one poll of the
// web-request system; the figures are the longest poll and the peak of the heap above its level
// before the request, sampled after every poll.
//
//   BM_BodyAtTheLimit      baseline: an announced body of exactly the limit, downloaded whole
//   BM_EndlessBodyLimited  an endless chunked body, refused when it passes the limit
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/platform/WebRequest.h"
#include "engine/platform/WebRequestSystem.h"
#include "support/LoopbackServer.h"

namespace {

constexpr std::size_t kLimit = engine::WebRequestLimits{}.MaxBodyBytes;

bextest::LoopbackServer& Server() {
    static bextest::LoopbackServer* server = [] {
        auto* s = new bextest::LoopbackServer();  // lives for the whole run
        s->On("GET", "/full", {.Body = std::string(kLimit, 'f')});
        s->On("GET", "/endless", {.Body = "{", .EndlessBody = true});
        return s;
    }();
    return *server;
}

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double HeapBytes() { return double(mallinfo2().uordblks + mallinfo2().hblkhd); }

void Download(benchmark::State& state, const char* path, bool expectTooLarge) {
    engine::Engine engine(std::make_unique<engine::ManualClock>());
    auto& system = engine.AddSystem<engine::WebRequestSystem>();
    std::string url = Server().Url(path);
    double maxPollMs = 0, maxPollCpuMs = 0, peakHeap = 0, maxPollBytes = 0;
    for (auto _ : state) {
        const double before = HeapBytes();
        auto request = engine::WebRequest::Create(url);
        request->SetDownloadToMemory();
        request->SetTimeout(30);
        request->Send(system);
        while (!request->IsDone()) {
            system.WaitForActivity(1);
            const double had = double(request->DownloadedData().size());
            auto start = std::chrono::steady_clock::now();
            const double cpu = ThreadCpuMs();
            system.Poll();
            maxPollCpuMs = std::max(maxPollCpuMs, ThreadCpuMs() - cpu);
            maxPollBytes = std::max(maxPollBytes, double(request->DownloadedData().size()) - had);
            maxPollMs = std::max(
                maxPollMs, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            peakHeap = std::max(peakHeap, HeapBytes() - before);
        }
        if (request->IsBodyTooLarge() != expectTooLarge) state.SkipWithError("unexpected outcome");
        if (expectTooLarge && request->DownloadedData().capacity() != 0) state.SkipWithError("body not freed");
    }
    state.counters["limit_MB"] = double(kLimit) / (1 << 20);
    state.counters["peak_heap_MB"] = peakHeap / (1 << 20);
    state.counters["max_poll_ms"] = maxPollMs;
    state.counters["max_poll_cpu_ms"] = maxPollCpuMs;  // the same without time spent descheduled
    state.counters["max_MB_per_poll"] = maxPollBytes / (1 << 20);
}

void BM_BodyAtTheLimit(benchmark::State& state) { Download(state, "/full", false); }
BENCHMARK(BM_BodyAtTheLimit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_EndlessBodyLimited(benchmark::State& state) { Download(state, "/endless", true); }
BENCHMARK(BM_EndlessBodyLimited)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
