// The one entry point of the level benchmarks (each file of this folder only registers its own).
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
