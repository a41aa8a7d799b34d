/*
 * Builds the two add endpoints from the settings, completing an address that has no path of its
 * own.
 */
#include "framework/remotelog/TesselConsts.h"

#include "engine/platform/Settings.h"

namespace lumo {

std::string WithDefaultPath(std::string_view url, std::string_view path) {
    std::string out(url);
    auto scheme = out.find("://");
    auto hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    auto pathStart = out.find_first_of("/?#", hostStart);
    if (pathStart == std::string::npos) return out + std::string(path);
    if (out[pathStart] != '/') return out.insert(pathStart, path);  // query without a path
    if (pathStart == out.size() - 1) return out.substr(0, pathStart) + std::string(path);
    return out;
}

std::string TesselConsts::TESSEL_PRODUCTION_ENDPOINT(const engine::Settings& settings) {
    return WithDefaultPath(settings.Get(ProductionEndpointSetting, "http://127.0.0.1:8783"), AddLogPath);
}

std::string TesselConsts::TESSEL_DEVELOPER_ENDPOINT(const engine::Settings& settings) {
    auto production = settings.Get(ProductionEndpointSetting, "http://127.0.0.1:8783");
    return WithDefaultPath(settings.Get(DeveloperEndpointSetting, production), AddLogPath);
}

}  // namespace lumo
