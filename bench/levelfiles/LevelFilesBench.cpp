// Reading the shipped level folder, as every entry to the game-level scene does: with the files
// parsed once and kept (what the game does), against reading and parsing every file again.
#include <benchmark/benchmark.h>

#include "engine/platform/Console.h"
#include "engine/platform/Resources.h"
#include "levelfiles/LevelFolder.h"

namespace {

std::filesystem::path ShippedLevels() { return engine::Resources::DefaultRoots().front().parent_path() / "levels"; }

void BM_ReadFolder_ParsedFilesKept(benchmark::State& state) {
    const auto folder = ShippedLevels();
    bexmoor::LevelFolder::Read(folder);
    for (auto _ : state) benchmark::DoNotOptimize(bexmoor::LevelFolder::Read(folder));
}
BENCHMARK(BM_ReadFolder_ParsedFilesKept)->Unit(benchmark::kMicrosecond);

void BM_Baseline_ReadFolder_ParseEveryFile(benchmark::State& state) {
    const auto folder = ShippedLevels();
    for (auto _ : state) {
        bexmoor::LevelFolder::ClearCache();
        benchmark::DoNotOptimize(bexmoor::LevelFolder::Read(folder));
    }
}
BENCHMARK(BM_Baseline_ReadFolder_ParseEveryFile)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
