#pragma once
// The game's deployment settings: the names it reads from the engine's settings and their built-in
// defaults. The defaults point at services on 127.0.0.1, so a local run never reaches outside; the
// shipped "settings" resource, the environment (BEXMOOR_ + the name in upper snake case) and
// `--setting key=value` override them.
#include <string>
#include <string_view>

#include "engine/platform/Settings.h"

namespace bexmoor {

struct DeploymentSettings {
    static constexpr const char* ConfigDevelopmentUrl = "ConfigDevelopmentUrl";
    static constexpr const char* ConfigProductionUrl = "ConfigProductionUrl";
    static constexpr const char* StatisticsUrl = "StatisticsUrl";
    static constexpr const char* RemoteLogUrl = "RemoteLogUrl";
    static constexpr const char* EulaUrl = "EulaUrl";
    // Keys the device identifier to this game (not a secret: it only separates apps).
    static constexpr const char* DeviceIdAppKey = "DeviceIdAppKey";
    // "true": every level is open from the start (the autoplay bot measures levels, not progress).
    static constexpr const char* UnlockAllLevels = "UnlockAllLevels";
    // A number: the global random generator's seed at every start (tests, reproducing a report);
    // empty: the install's own seed, varied at every start (see RandomSeeding).
    static constexpr const char* RandomSeed = "RandomSeed";
    // The prefix of the environment variables that override settings.
    static constexpr const char* EnvironmentPrefix = "BEXMOOR_";

    // Every name with its built-in default (for engine::PlatformOptions::DefaultSettings).
    static engine::Settings::Values Defaults();
    // The value of `name` in `settings`, else its built-in default (empty for a name it does not know).
    static std::string Get(const engine::Settings& settings, std::string_view name);
};

}  // namespace bexmoor
