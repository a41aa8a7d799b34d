#pragma once
// Settings: deployment values (endpoint addresses and the like) as named texts. They come from
// the "settings" resource, then the environment (BEXMOOR_ + the key in upper snake case, e.g.
// ConfigProductionUrl -> BEXMOOR_CONFIG_PRODUCTION_URL), then the command line ("key=value").
// The built-in defaults point at services on 127.0.0.1, so a local run never reaches outside.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Resources;

class Settings {
public:
    // Keys the engine and the game read.
    static constexpr const char* ConfigDevelopmentUrl = "ConfigDevelopmentUrl";
    static constexpr const char* ConfigProductionUrl = "ConfigProductionUrl";
    static constexpr const char* StatisticsUrl = "StatisticsUrl";
    static constexpr const char* RemoteLogUrl = "RemoteLogUrl";
    static constexpr const char* EulaUrl = "EulaUrl";
    static constexpr const char* DeviceIdAppKey = "DeviceIdAppKey";
    // The name of the settings resource.
    static constexpr const char* ResourceName = "settings";

    using EnvironmentReader = std::function<const char*(const char*)>;

    // The built-in defaults.
    Settings();
    // Defaults, then the "settings" resource, the environment and `assignments`, in that order.
    static Settings Load(const Resources& resources, const EnvironmentReader& environment,
                         const std::vector<std::string>& assignments);

    // The value of `key`, or `fallback` when it has none.
    std::string Get(std::string_view key, std::string_view fallback = "") const;
    bool Has(std::string_view key) const;
    void Set(std::string key, std::string value);

    // Merges a JSON object of values (strings, numbers or booleans, kept as their text); throws
    // FormatException for any other document.
    void MergeJson(std::string_view json);
    // Takes, for every known key, the environment variable named after it when it is set.
    void ApplyEnvironment(const EnvironmentReader& environment);
    // Takes "key=value"; anything else throws ArgumentException.
    void Apply(std::string_view assignment);

    // "BEXMOOR_" + the key in upper snake case.
    static std::string EnvironmentName(std::string_view key);
    const std::map<std::string, std::string, std::less<>>& Values() const { return _values; }

private:
    std::map<std::string, std::string, std::less<>> _values;
};

}  // namespace engine
