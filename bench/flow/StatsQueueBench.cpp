// Appending one failed statistics event to the unsent-event queue when it already holds 1,000 or
// 10,000 entries (the stored format is one JSON document, so every append reads, parses and
// rewrites all of it), beside the baseline of storing the same JSON with a single Save.
#include <benchmark/benchmark.h>

#include "engine/platform/PreferenceStore.h"
#include "flow/SavedStatsEvents.h"
#include "framework/analytics/ValidatedAnalyticsEvent.h"
#include "support/TempDir.h"

namespace {

constexpr const char* Key = "notsendedevents";

// A session-start event as the game queues it (14 parameters).
bexmoor::StatEntry TypicalEntry() {
    lumo::ValidatedAnalyticsEvent e("session_start");
    auto t = engine::DateTime(2026, 3, 1, 9, 0, 0, 0, engine::DateTimeKind::Utc);
    e.AddDateParameter("last_visit", t, lumo::DateTimePostfixTypeLimit::DateTime);
    e.AddLongParameter("session_id", 12, lumo::LongPostfixTypeLimit::ui64);
    e.AddStringParameter("user_status", "offline", lumo::StringPostfixTypeLimit::Pd8);
    e.SetRequiredParamerters("Kavu_bexmoor", "Desktop", "1.0.0");
    e.SetUid("d9ff3091b079f7fce98282d7d4a30671");
    e.AddStringParameter("advertising_id", "empty", lumo::StringPostfixTypeLimit::String);
    e.SetRegDate(t);
    e.SetVisits(12);
    e.SetEventDate(t);
    return bexmoor::StatEntry::FromEvent(e);
}

struct Store {
    bextest::TempDir dir;
    engine::PreferenceStore prefs{dir / "prefs.sqlite"};
    explicit Store(int entries) {
        bexmoor::SavedStatsEvents queue;
        queue.Events.assign(static_cast<std::size_t>(entries), TypicalEntry());
        queue.Save(prefs, Key);
    }
};

void BM_QueueAppend(benchmark::State& state) {
    Store store(static_cast<int>(state.range(0)));
    auto entry = TypicalEntry();
    for (auto _ : state) {
        auto queue = bexmoor::SavedStatsEvents::Load(store.prefs, Key);
        queue.Events.push_back(entry);
        queue.Save(store.prefs, Key);
        state.PauseTiming();
        queue.Events.pop_back();  // keep the size fixed
        queue.Save(store.prefs, Key);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_QueueAppend)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Baseline: the document the append writes, stored with one SetString and Save.
void BM_Baseline_SaveSameJson(benchmark::State& state) {
    Store store(0);
    bexmoor::SavedStatsEvents queue;
    queue.Events.assign(static_cast<std::size_t>(state.range(0)) + 1, TypicalEntry());
    std::string json = queue.ToJson();
    for (auto _ : state) {
        store.prefs.SetString(Key, json);
        store.prefs.Save();
    }
}
BENCHMARK(BM_Baseline_SaveSameJson)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
