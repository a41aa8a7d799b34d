// Coin-amount texts against plain integer formatting of the same numbers.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "framework/utils/StringUtils.h"

namespace {

std::vector<int> Amounts() {
    std::vector<int> amounts;
    for (int i = 0; i < 1024; ++i) amounts.push_back((i * 7919 + 13) * (i % 7 == 0 ? -1 : 1) * (1 << (i % 18)));
    return amounts;
}

std::vector<std::string> Texts(const std::vector<int>& amounts) {
    std::vector<std::string> texts;
    for (int a : amounts) texts.push_back(fmt::format("{}", a));
    return texts;
}

// Baseline: the integer's plain decimal text.
void BM_Baseline_FmtFormatInt(benchmark::State& state) {
    auto amounts = Amounts();
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(fmt::format("{}", amounts[i++ & 1023]));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Baseline_FmtFormatInt);

// The grouped amount from the integer, as screens do it: text of the int, then CurrencyFormat.
void BM_CurrencyFormat_FromInt(benchmark::State& state) {
    auto amounts = Amounts();
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(lumo::StringUtils::CurrencyFormat(fmt::format("{}", amounts[i++ & 1023])));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CurrencyFormat_FromInt);

// CurrencyFormat alone, on texts made beforehand.
void BM_CurrencyFormat_FromText(benchmark::State& state) {
    auto texts = Texts(Amounts());
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(lumo::StringUtils::CurrencyFormat(texts[i++ & 1023]));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CurrencyFormat_FromText);

// Amounts with a fraction take the general path (parse, then group the text).
void BM_CurrencyFormat_WithFraction(benchmark::State& state) {
    auto texts = Texts(Amounts());
    for (auto& t : texts) t += ".25";
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(lumo::StringUtils::CurrencyFormat(texts[i++ & 1023]));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CurrencyFormat_WithFraction);

// The "#,0" pattern on doubles (the route of amounts too long for the direct path).
void BM_LongToStringFormat(benchmark::State& state) {
    auto amounts = Amounts();
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(lumo::StringUtils::LongToStringFormat(amounts[i++ & 1023] * 1.5));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LongToStringFormat);

}  // namespace

BENCHMARK_MAIN();
