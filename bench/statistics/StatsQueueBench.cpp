// The unsent-event queue: appending one event and removing one, with 1,000, 10,000 and 100,000
// entries already queued (one store row per entry, so the cost should not grow), beside the
// baseline of a single-row save (one document of the entry's size, SetString and Save) in a store
// of the same size. For comparison, the older whole-document queue's append at 1,000 entries.
#include <benchmark/benchmark.h>

#include "engine/platform/PreferenceStore.h"
#include "framework/analytics/ValidatedAnalyticsEvent.h"
#include "statistics/SavedStatsEvents.h"
#include "support/TempDir.h"

namespace {

// A session-start event as the game queues it (15 parameters).
bexmoor::StatEntry TypicalEntry() {
    lumo::ValidatedAnalyticsEvent e("session_start");
    auto t = engine::DateTime(2026, 3, 1, 9, 0, 0, 0, engine::DateTimeKind::Utc);
    e.AddDateParameter("last_visit", t, lumo::DateTimePostfixTypeLimit::DateTime);
    e.AddLongParameter("session_id", 12, lumo::LongPostfixTypeLimit::ui64);
    e.AddStringParameter("user_status", "offline", lumo::StringPostfixTypeLimit::Pd8);
    e.AddStringParameter("event_id", "0123456789abcdef0123456789abcdef", lumo::StringPostfixTypeLimit::String);
    e.SetRequiredParamerters("Kavu_bexmoor", "Desktop", "1.0.0");
    e.SetUid("d9ff3091b079f7fce98282d7d4a30671");
    e.AddStringParameter("advertising_id", "empty", lumo::StringPostfixTypeLimit::String);
    e.SetRegDate(t);
    e.SetVisits(12);
    e.SetEventDate(t);
    return bexmoor::StatEntry::FromEvent(e);
}

// A store whose queue holds `entries` rows, with no bound in the way.
struct Store {
    bextest::TempDir dir;
    engine::PreferenceStore prefs{dir / "prefs.sqlite"};
    bexmoor::UnsentStatsQueue queue;
    explicit Store(int entries) : queue(prefs, bexmoor::UnsentStatsQueue::Limits{100'000'000, 1ull << 40}) {
        auto entry = TypicalEntry();
        auto oneCommit = prefs.BeginBatch();
        for (int i = 0; i < entries; ++i) queue.Append(entry);
    }
};

void BM_QueueAppend(benchmark::State& state) {
    Store store(static_cast<int>(state.range(0)));
    auto entry = TypicalEntry();
    for (auto _ : state) {
        std::int64_t id = store.queue.Append(entry);
        state.PauseTiming();
        store.queue.Remove(id);  // keep the size fixed
        state.ResumeTiming();
    }
}
BENCHMARK(BM_QueueAppend)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_QueueRemove(benchmark::State& state) {
    Store store(static_cast<int>(state.range(0)));
    auto entry = TypicalEntry();
    for (auto _ : state) {
        state.PauseTiming();
        std::int64_t id = store.queue.Append(entry);
        state.ResumeTiming();
        store.queue.Remove(id);
    }
}
BENCHMARK(BM_QueueRemove)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Baseline: one document of the entry's size stored with SetString and Save, beside the same queue.
void BM_Baseline_SingleRowSave(benchmark::State& state) {
    Store store(static_cast<int>(state.range(0)));
    std::string json = TypicalEntry().ToJson();
    std::size_t n = 0;
    for (auto _ : state) {
        json.back() = "}]"[++n % 2];  // a changed value each time, as a save writes
        store.prefs.SetString("CoinsModel", json);
        store.prefs.Save();
    }
}
BENCHMARK(BM_Baseline_SingleRowSave)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The older form, for comparison: the whole queue as one document, read, parsed and rewritten.
void BM_OlderWholeDocumentAppend(benchmark::State& state) {
    bextest::TempDir dir;
    engine::PreferenceStore prefs(dir / "prefs.sqlite");
    bexmoor::SavedStatsEvents queue;
    queue.Events.assign(static_cast<std::size_t>(state.range(0)), TypicalEntry());
    queue.Save(prefs, "legacy");
    auto entry = TypicalEntry();
    for (auto _ : state) {
        auto loaded = bexmoor::SavedStatsEvents::Load(prefs, "legacy");
        loaded.Events.push_back(entry);
        loaded.Save(prefs, "legacy");
    }
}
BENCHMARK(BM_OlderWholeDocumentAppend)->Arg(1000)->Unit(benchmark::kMicrosecond)->Iterations(50);

}  // namespace

BENCHMARK_MAIN();
