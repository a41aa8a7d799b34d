// Building and serializing one session-start event as the statistics sender does (validated
// adders, the required parameters, the eight common parameters, the wire JSON), beside the
// baseline of appending the same JSON text from ready pieces.
#include <benchmark/benchmark.h>

#include "framework/analytics/AnalyticsJsonWriter.h"
#include "framework/analytics/ValidatedAnalyticsEvent.h"

namespace {

// One fixed instant feeds both last_visit and the registration date. 09:00 UTC on 1 March 2026 is
// 1772355600 in Unix seconds, the number spelled out twice in the baseline's pieces, so a new date
// here has to be carried over to both of them.
const engine::DateTime T = engine::DateTime(2026, 3, 1, 9, 0, 0, 0, engine::DateTimeKind::Utc);

void BM_SessionStartEvent(benchmark::State& state) {
    for (auto _ : state) {
        // Built afresh inside the timed loop, so constructing the event and running every adder
        // count towards the result along with the serializing.
        lumo::ValidatedAnalyticsEvent e("session_start");
        e.AddDateParameter("last_visit", T, lumo::DateTimePostfixTypeLimit::DateTime);
        e.AddLongParameter("session_id", 12, lumo::LongPostfixTypeLimit::ui64);
        e.AddStringParameter("user_status", "online", lumo::StringPostfixTypeLimit::Pd8);
        e.SetRequiredParamerters("Kavu_bexmoor", "Desktop", "1.0.0");
        e.SetUid("d9ff3091b079f7fce98282d7d4a30671");
        e.AddStringParameter("advertising_id", "empty", lumo::StringPostfixTypeLimit::String);
        e.AddStringParameter("payer", "0", lumo::StringPostfixTypeLimit::Pd8);
        // A zero amount with one digit after the dot; the baseline spells this parameter as
        // "cash_paid/m1":"0.0".
        e.AddMoneyParameter("cash_paid", 0, lumo::AnalyticsConstants::MoneyPrecisions::CountSymbolsAfterDot_1);
        e.SetRegDate(T);
        e.SetVisits(12);
        e.AddStringParameter("last_played_level_name", "0", lumo::StringPostfixTypeLimit::Pd16);
        e.AddLongParameter("last_played_level_id", 0, lumo::LongPostfixTypeLimit::ui32);
        auto json = lumo::AnalyticsJsonWriter::SerializeEvent(e);
        benchmark::DoNotOptimize(json);
    }
}
BENCHMARK(BM_SessionStartEvent);

void BM_Baseline_AppendSameJson(benchmark::State& state) {
    // The split falls around the dates and the numbers, so the baseline also does several short
    // appends. The text has to follow any change to the parameters above, or the two benchmarks
    // stop producing the same JSON.
    static const char* const pieces[] = {
        R"([{"type":"session_start","v":"2","last_visit/datetime":")",
        "1772355600",
        R"(","session_id/ui64":)",
        "12",
        R"(,"user_status/pd8":"online","project":"Kavu_bexmoor","version/pd16":"1.0.0","env/pd32":"Desktop",)",
        R"("uid":"d9ff3091b079f7fce98282d7d4a30671","advertising_id/s":"empty","payer/pd8":"0","cash_paid/m1":"0.0",)",
        R"("regdate":")",
        "1772355600",
        R"(","visits":)",
        "12",
        R"(,"last_played_level_name/pd16":"0","last_played_level_id/ui32":0}])"};
    for (auto _ : state) {
        // Starts empty and without a reserve, so the growth of the string is part of the
        // baseline's cost.
        std::string json;
        for (const char* p : pieces) json += p;
        benchmark::DoNotOptimize(json);
    }
}
BENCHMARK(BM_Baseline_AppendSameJson);

}  // namespace

BENCHMARK_MAIN();
