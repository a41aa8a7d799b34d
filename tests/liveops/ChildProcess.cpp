/*
 * Starts a program with posix_spawn, its two output streams going to files, and follows it by
 * polling: Wait asks waitpid every 5 ms for the exit, WaitForOutput rereads the growing output
 * file every 10 ms. Both measure their limits on the steady clock. The _reaped flag ties the
 * methods together: once Wait has collected the exit status, neither Signal nor the destructor
 * touches the process id again. Run chains these steps for a program that is simply run to its
 * end.
 */
#include "liveops/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace liveopstest {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

ChildProcess::ChildProcess(std::vector<std::string> argv, const std::filesystem::path& outFile,
                           std::vector<std::string> env)
    : _out(outFile) {
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) environment.emplace_back(*e);
    // The list must be complete before the loop below takes pointers into it, since a later
    // push_back could move the strings.
    for (auto& e : env) environment.push_back(e);
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string out = outFile.string(), err = outFile.string() + ".err";
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // posix_spawn does no PATH search, so argv[0] must be a path to the program. It reports
    // failure through its return value, not through errno.
    int rc = posix_spawn(&_pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
}

ChildProcess::~ChildProcess() {
    if (!_reaped && _pid > 0) {
        ::kill(_pid, SIGKILL);
        ::waitpid(_pid, nullptr, 0);
    }
}

void ChildProcess::Signal(int signal) const {
    if (!_reaped) ::kill(_pid, signal);
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (!_reaped) {
        int status = 0;
        pid_t r = ::waitpid(_pid, &status, WNOHANG);
        if (r == _pid) {
            // From here the system may give the same id to another process, so Signal and the
            // destructor must leave it alone.
            _reaped = true;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (std::chrono::steady_clock::now() > end) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Reached when an earlier call already took the exit status, which is not kept.
    return std::nullopt;
}

std::string ChildProcess::Output() const { return ReadFile(_out); }
std::string ChildProcess::Errors() const { return ReadFile(_out.string() + ".err"); }

bool ChildProcess::WaitForOutput(const std::string& text, std::chrono::milliseconds timeout) const {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (Output().find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

RunResult Run(std::vector<std::string> argv, const std::filesystem::path& outFile, std::vector<std::string> env,
              std::chrono::milliseconds timeout) {
    ChildProcess p(std::move(argv), outFile, std::move(env));
    RunResult r;
    // A time-out becomes -1, which no real exit gives, as those are 0 or more. The program is then
    // still running and is killed when p goes out of scope.
    r.ExitCode = p.Wait(timeout).value_or(-1);
    r.Output = p.Output();
    r.Errors = p.Errors();
    return r;
}

}  // namespace liveopstest
