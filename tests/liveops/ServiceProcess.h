#pragma once
// The real bexmoor-liveops program for end-to-end tests, on a free 127.0.0.1 port (or a given
// one, to restart on the same address), and the real game played headless against it.
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "liveops/ChildProcess.h"

namespace liveopstest {

class ServiceProcess {
public:
    // Starts the service with its data in `dataDir`; waits until it serves. Throws
    // std::runtime_error with its output when it does not come up.
    ServiceProcess(const std::filesystem::path& dataDir, int port = 0, std::vector<std::string> extra = {});

    int Port() const { return _port; }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(_port); }
    // The token printed at the first start ("" when the data folder already had one).
    const std::string& Token() const { return _token; }
    ChildProcess& Process() { return *_process; }
    std::unique_ptr<httplib::Client> Client() const;

private:
    std::unique_ptr<ChildProcess> _process;
    int _port = 0;
    std::string _token;
};

// The game's settings that point it at `baseUrl` (both configuration paths, statistics, logs).
std::vector<std::string> GameSettingsFor(const std::string& baseUrl);

// The levels a test lets the game play to keep it running for `levels` fast levels' time: the
// sanitizer build's game plays one level in about the time the release build plays ten, and
// only the real time matters (the game's requests need it to complete).
inline int Levels(int levels) {
#ifdef LIVEOPS_SLOW_GAME
    (void)levels;
    return 1;
#else
    return levels;
#endif
}

// Plays `levels` levels headless with the bot; `settings` are KEY=VALUE.
RunResult PlayGame(const std::filesystem::path& dataDir, int levels, const std::vector<std::string>& settings,
                   const std::filesystem::path& outFile);

}  // namespace liveopstest
