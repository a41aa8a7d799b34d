// Lines per second of the rotating file handler against writing the same lines with fwrite.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "framework/logging/FileLogHandler.h"
#include "framework/logging/LogManager.h"
#include "framework/logging/LogRecord.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t FileBudget = 8u << 20;  // bytes per file; two files in the rotation

struct Folder {
    fs::path Path = fs::temp_directory_path() / ("bexmoor-logbench-" + std::to_string(::getpid()));
    Folder() { fs::create_directories(Path); }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(Path, ec);
    }
};

std::vector<std::string> Messages() {
    std::vector<std::string> messages;
    for (int i = 0; i < 256; ++i)
        messages.push_back("request " + std::to_string(i) + " to /event finished with 200 in " + std::to_string(i * 3) +
                           " ms");
    return messages;
}

// The finished lines written with fwrite into one file (rewound at the handler's budget so the
// disk use stays bounded), flushed after every line or left to the C library's buffer.
void WriteLines(benchmark::State& state, bool flushEachLine) {
    Folder folder;
    std::vector<std::string> lines;
    for (const auto& m : Messages())
        lines.push_back(lumo::LogRecord::ToLogLine(1'767'268'800, "Net", lumo::LogLevel::Info, m));
    std::FILE* file = std::fopen((folder.Path / "plain.log").c_str(), "wb");
    std::size_t written = 0, i = 0;
    for (auto _ : state) {
        const std::string& line = lines[i++ & 255];
        std::fwrite(line.data(), 1, line.size(), file);
        if (flushEachLine) std::fflush(file);
        written += line.size();
        if (written > FileBudget) {
            std::rewind(file);
            written = 0;
        }
    }
    std::fclose(file);
    state.SetItemsProcessed(state.iterations());
}

// Baseline: buffered fwrite.
void BM_Baseline_Fwrite(benchmark::State& state) { WriteLines(state, false); }
BENCHMARK(BM_Baseline_Fwrite);

// Baseline: fwrite flushed to the operating system after every line (what the handler promises).
void BM_Baseline_FwriteFlushEachLine(benchmark::State& state) { WriteLines(state, true); }
BENCHMARK(BM_Baseline_FwriteFlushEachLine);

// The handler through the log manager: line formatting with the clock's time, write, flush, rotation.
void BM_FileLogHandler_ThroughLogManager(benchmark::State& state) {
    Folder folder;
    auto messages = Messages();
    lumo::LogManager manager;
    manager.RegisterLogHandler(std::make_shared<lumo::FileLogHandler>(
        lumo::FileLogHandler::Settings(folder.Path.string(), "bench", "bench header", FileBudget, 2)));
    std::size_t i = 0;
    for (auto _ : state) manager.Log("Net", lumo::LogLevel::Info, messages[i++ & 255]);
    manager.UregisterAll();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FileLogHandler_ThroughLogManager);

}  // namespace

BENCHMARK_MAIN();
