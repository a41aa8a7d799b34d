/*
 * Layers string settings from several sources into one map, where a later source overwrites an
 * earlier one key by key. Load starts from the defaults, merges the JSON resource, then lets the
 * environment and finally the assignments replace values. The environment step only looks up keys
 * already in the map, so it has to run after the merge. Values are kept as text whatever their
 * JSON type was.
 */
#include "engine/platform/Settings.h"

#include <cctype>
#include <nlohmann/json.hpp>

#include "engine/core/Exceptions.h"
#include "engine/platform/BoundedJson.h"
#include "engine/platform/Console.h"
#include "engine/platform/Resources.h"

namespace engine {

Settings Settings::Load(const Resources& resources, const EnvironmentReader& environment,
                        const std::vector<std::string>& assignments, Values defaults,
                        std::string_view environmentPrefix) {
    Settings settings(std::move(defaults));
    if (auto text = resources.LoadText(ResourceName)) {
        try {
            settings.MergeJson(*text);
        } catch (const Exception& e) {
            // Unreadable settings are logged and the load goes on, so the environment and the
            // assignments still apply.
            Console::Global().LogError(std::string("The settings resource is unreadable, built-in values are used: ") +
                                       e.Message());
        }
    }
    // An empty std::function throws when called, so the reader is tested first. A key that appears
    // only in the assignments gets no environment lookup.
    if (environment && !environmentPrefix.empty()) settings.ApplyEnvironment(environment, environmentPrefix);
    // A malformed assignment throws out of Load, unlike a bad resource. When a key is given twice,
    // the last one wins.
    for (const auto& a : assignments) settings.Apply(a);
    return settings;
}

std::string Settings::Get(std::string_view key, std::string_view fallback) const {
    // A key stored with an empty value counts as present, so the result is then empty text and not
    // the fallback.
    auto it = _values.find(key);
    return it == _values.end() ? std::string(fallback) : it->second;
}

bool Settings::Has(std::string_view key) const { return _values.find(key) != _values.end(); }

void Settings::Set(std::string key, std::string value) { _values[std::move(key)] = std::move(value); }

void Settings::MergeJson(std::string_view json) {
    nlohmann::json doc;
    try {
        doc = ParseBoundedJson(json);
    } catch (const FormatException& e) {
        throw FormatException("settings must be one JSON object of values: " + e.Message());
    }
    if (!doc.is_object()) throw FormatException("settings must be one JSON object of values");
    for (const auto& [key, value] : doc.items()) {
        // Strings are taken unquoted, since dump() would keep the JSON quotes; for numbers and
        // booleans dump() gives the plain text, such as 10 or true.
        if (value.is_string())
            _values[key] = value.get<std::string>();
        else if (value.is_number() || value.is_boolean())
            _values[key] = value.dump();
        else
            throw FormatException("the setting '" + key + "' is not a string, number or boolean");
    }
}

std::string Settings::EnvironmentName(std::string_view key, std::string_view prefix) {
    std::string name(prefix);
    for (std::size_t i = 0; i < key.size(); ++i) {
        // The cctype functions are undefined for negative values, which a plain char may hold.
        unsigned char c = static_cast<unsigned char>(key[i]);
        // An upper-case letter starts a word after a lower-case one, or as the last capital of a
        // run before a lower-case letter: HTTPServer gives HTTP_SERVER and PlayerID gives
        // PLAYER_ID. A digit is neither case, so Level2Url gives LEVEL2URL.
        bool wordStart = i > 0 && std::isupper(c) &&
                         (std::islower(static_cast<unsigned char>(key[i - 1])) ||
                          (i + 1 < key.size() && std::islower(static_cast<unsigned char>(key[i + 1])) &&
                           std::isupper(static_cast<unsigned char>(key[i - 1]))));
        if (wordStart) name.push_back('_');
        name.push_back(std::isalnum(c) ? static_cast<char>(std::toupper(c)) : '_');
    }
    return name;
}

void Settings::ApplyEnvironment(const EnvironmentReader& environment, std::string_view prefix) {
    for (auto& [key, value] : _values)
        if (const char* v = environment(EnvironmentName(key, prefix).c_str())) value = v;
}

void Settings::Apply(std::string_view assignment) {
    // Splits at the first '=', so "a=b=c" stores "b=c" under "a", and "a=" stores empty text.
    auto eq = assignment.find('=');
    if (eq == std::string_view::npos || eq == 0)
        throw ArgumentException("A setting is given as key=value, not '" + std::string(assignment) + "'", "assignment");
    _values[std::string(assignment.substr(0, eq))] = std::string(assignment.substr(eq + 1));
}

}  // namespace engine
