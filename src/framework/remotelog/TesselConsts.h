#pragma once
// TesselConsts: the record types and the add endpoints of the remote error log. The endpoints'
// hosts are deployment settings: "RemoteLogUrl" (production) and "RemoteLogDevelopmentUrl"
// (development, falling back to the production one). A setting without a path gets /addlog.
#include <string>
#include <string_view>

namespace engine {
class Settings;
}

namespace lumo {

struct TesselConsts {
    static constexpr const char* ExceptionLogType = "exception";
    static constexpr const char* CrashLogType = "crash";
    static constexpr const char* AddLogPath = "/addlog";
    // Settings keys of the two endpoints.
    static constexpr const char* ProductionEndpointSetting = "RemoteLogUrl";
    static constexpr const char* DeveloperEndpointSetting = "RemoteLogDevelopmentUrl";

    // The production add endpoint from the settings.
    static std::string TESSEL_PRODUCTION_ENDPOINT(const engine::Settings& settings);
    // The development add endpoint from the settings.
    static std::string TESSEL_DEVELOPER_ENDPOINT(const engine::Settings& settings);
};

// `url` itself when it names a path; otherwise `url` + `path` (a bare "http://host:port" or one
// ending in "/" gets the service's fixed path).
std::string WithDefaultPath(std::string_view url, std::string_view path);

}  // namespace lumo
