#pragma once
// ChildProcess: a program the test runs, with its standard output and error going to files the
// test reads back. Killed (SIGKILL) and reaped when the object goes if still running.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace liveopstest {

class ChildProcess {
public:
    // Starts `argv` with the test's environment plus `env` ("NAME=value"); output goes to
    // `outFile` (stdout) and `outFile` + ".err" (stderr). Throws std::runtime_error.
    ChildProcess(std::vector<std::string> argv, const std::filesystem::path& outFile,
                 std::vector<std::string> env = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return _pid; }
    void Signal(int signal) const;
    // Waits for the exit (real time); the exit code, or nullopt on time-out. A death by signal
    // gives 128 + the signal.
    std::optional<int> Wait(std::chrono::milliseconds timeout = std::chrono::seconds(60));
    std::string Output() const;
    std::string Errors() const;
    // Waits until the standard output holds `text`; returns whether it did.
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

private:
    pid_t _pid = -1;
    bool _reaped = false;
    std::filesystem::path _out;
};

// Runs `argv` to its end (bounded by `timeout`) and returns its exit code and output.
struct RunResult {
    int ExitCode = -1;
    std::string Output;
    std::string Errors;
};
RunResult Run(std::vector<std::string> argv, const std::filesystem::path& outFile, std::vector<std::string> env = {},
              std::chrono::milliseconds timeout = std::chrono::seconds(60));

std::string ReadFile(const std::filesystem::path& path);

}  // namespace liveopstest
