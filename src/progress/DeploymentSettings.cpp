/*
 * Looks a setting up in the engine's settings first and falls back to a table of built-in values.
 */
#include "progress/DeploymentSettings.h"

namespace bexmoor {

engine::Settings::Values DeploymentSettings::Defaults() {
    return {
        {ConfigDevelopmentUrl, "http://127.0.0.1:8780/configapi/get/Bexmoor"},
        {ConfigProductionUrl, "https://127.0.0.1:8781/prodconfig/download/?projectIdent=Bexmoor"},
        {StatisticsUrl, "http://127.0.0.1:8782"},
        {RemoteLogUrl, "http://127.0.0.1:8783"},
        {EulaUrl, "http://127.0.0.1:8784/eula.html"},
        {DeviceIdAppKey, "com.kavu.bexmoor/device-id/1"},
        {UnlockAllLevels, "false"},
        {RandomSeed, ""},
    };
}

std::string DeploymentSettings::Get(const engine::Settings& settings, std::string_view name) {
    // Whatever the settings hold wins, with no look at its text, so an empty override also hides
    // the default.
    if (settings.Has(name)) return settings.Get(name);
    auto defaults = Defaults();
    auto it = defaults.find(name);
    return it == defaults.end() ? std::string() : it->second;
}

}  // namespace bexmoor
