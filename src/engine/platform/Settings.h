#pragma once
// Settings: deployment values (endpoint addresses and the like) as named texts, a generic key-value
// service: the app brings its own keys and defaults. Values come from the app's defaults, then the
// "settings" resource, then the environment (the app's prefix + the key in upper snake case, e.g.
// with prefix "GAME_", ConfigProductionUrl -> GAME_CONFIG_PRODUCTION_URL, for every key known by
// then), then the command line ("key=value").
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Resources;

class Settings {
public:
    using Values = std::map<std::string, std::string, std::less<>>;
    // The name of the settings resource.
    static constexpr const char* ResourceName = "settings";

    using EnvironmentReader = std::function<const char*(const char*)>;

    // No values.
    Settings() = default;
    // `defaults` as the values.
    explicit Settings(Values defaults) : _values(std::move(defaults)) {}
    // `defaults`, then the "settings" resource, the environment (names made with `environmentPrefix`;
    // no environment is read when the prefix or the reader is empty) and `assignments`, in that order.
    static Settings Load(const Resources& resources, const EnvironmentReader& environment,
                         const std::vector<std::string>& assignments, Values defaults = {},
                         std::string_view environmentPrefix = "");

    // The value of `key`, or `fallback` when it has none.
    std::string Get(std::string_view key, std::string_view fallback = "") const;
    bool Has(std::string_view key) const;
    void Set(std::string key, std::string value);

    // Merges a JSON object of values (strings, numbers or booleans, kept as their text); throws
    // FormatException for any other document.
    void MergeJson(std::string_view json);
    // Takes, for every known key, the environment variable named after it (with `prefix`) when it is set.
    void ApplyEnvironment(const EnvironmentReader& environment, std::string_view prefix);
    // Takes "key=value"; anything else throws ArgumentException.
    void Apply(std::string_view assignment);

    // `prefix` + the key in upper snake case.
    static std::string EnvironmentName(std::string_view key, std::string_view prefix);
    const Values& AllValues() const { return _values; }

private:
    Values _values;
};

}  // namespace engine
