/*
 * Runs the two real programs for end-to-end tests. The service is started as a child process, and
 * its port and dashboard token are read from what it prints; the game is run to its end with
 * settings that point it at a service's address.
 */
#include "liveops/ServiceProcess.h"

#include <regex>
#include <stdexcept>

namespace liveopstest {

ServiceProcess::ServiceProcess(const std::filesystem::path& dataDir, int port, std::vector<std::string> extra) {
    std::filesystem::create_directories(dataDir);
    std::vector<std::string> argv{LIVEOPS_SERVICE_BIN, "--data-dir", dataDir.string(), "--port", std::to_string(port)};
    argv.insert(argv.end(), extra.begin(), extra.end());
    // Numbers the output files over the whole test process, so a restart on the same folder writes
    // service-2.txt and leaves service-1.txt readable.
    static int starts = 0;
    _process = std::make_unique<ChildProcess>(argv, dataDir / ("service-" + std::to_string(++starts) + ".txt"));
    if (!_process->WaitForOutput("liveops: serving ", std::chrono::seconds(10)))
        throw std::runtime_error("the service did not start: " + _process->Output() + _process->Errors());
    std::string out = _process->Output();
    std::smatch m;
    if (std::regex_search(out, m, std::regex(R"(serving https?://127\.0\.0\.1:(\d+))"))) _port = std::stoi(m[1]);
    if (std::regex_search(out, m, std::regex(R"(dashboard token \(.*\): ([0-9a-f]+))"))) _token = m[1];
}

std::unique_ptr<httplib::Client> ServiceProcess::Client() const {
    auto c = std::make_unique<httplib::Client>("127.0.0.1", _port);
    c->set_read_timeout(10, 0);
    c->set_connection_timeout(2, 0);
    return c;
}

std::vector<std::string> GameSettingsFor(const std::string& baseUrl) {
    return {"ConfigDevelopmentUrl=" + baseUrl + "/configapi/get/Bexmoor",
            "ConfigProductionUrl=" + baseUrl + "/prodconfig/download/?projectIdent=Bexmoor", "StatisticsUrl=" + baseUrl,
            "RemoteLogUrl=" + baseUrl};
}

RunResult PlayGame(const std::filesystem::path& dataDir, int levels, const std::vector<std::string>& settings,
                   const std::filesystem::path& outFile) {
    std::vector<std::string> argv{LIVEOPS_GAME_BIN,       "--headless", "--autoplay",
                                  std::to_string(levels), "--data-dir", dataDir.string()};
    for (const auto& s : settings) {
        argv.push_back("--setting");
        argv.push_back(s);
    }
    return Run(argv, outFile, {}, std::chrono::seconds(120));
}

}  // namespace liveopstest
