#pragma once
// Arithmetic and comparison over maps from keys to numbers (counts of items, resource amounts).
// Works with any map type (std::map, std::unordered_map, ...); "enumeration order" is the map's.
//
//   DictionaryExtensions::AddValues(inventory, reward);              // inventory += reward
//   DictionaryExtensions::SubtractValues(inventory, price, {}, true); // drops keys that reach 0
#include <cmath>
#include <concepts>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>

#include <fmt/format.h>

#include "engine/core/Exceptions.h"

namespace lumo {

class DictionaryExtensions {
public:
    DictionaryExtensions() = delete;

    // Calls `action(key, value)` for every pair.
    template <typename Map, typename Action>
    static void ForEach(const Map& items, Action&& action) {
        for (const auto& [key, value] : items) action(key, value);
    }

    // "[('a', '1'), ('b', '2')]"; "[]" when empty.
    template <typename Map>
    static std::string ToPrettyString(const Map& source) {
        std::string text = "[";
        for (const auto& [key, value] : source) text += fmt::format("('{0}', '{1}'), ", key, value);
        text += "]";
        if (auto at = text.rfind(", ]"); at != std::string::npos) text.replace(at, 3, "]");
        return text;
    }

    // The value of `key`, or the value type's default when it is missing.
    template <typename Map>
    static typename Map::mapped_type GetValue(const Map& dictionary, const typename Map::key_type& key) {
        auto it = dictionary.find(key);
        return it == dictionary.end() ? typename Map::mapped_type{} : it->second;
    }

    // The sum of the values, in the value type.
    template <typename Map>
    static typename Map::mapped_type ValuesSum(const Map& dictionary) {
        typename Map::mapped_type sum{};
        for (const auto& [key, value] : dictionary) sum += value;
        return sum;
    }

    // term1[key] += value for every pair of term2 (missing keys are inserted).
    template <typename Map, typename Other>
    static void AddValues(Map& term1, const Other& term2) {
        for (const auto& [key, value] : term2) term1[key] += value;
    }

    // minuend[key] -= value for every pair of subtrahend. A key the minuend lacks starts at
    // `defaultValue` when one is given; without one it is a KeyNotFoundException, raised before
    // anything changes. With `removeKeyIfZero` (whole numbers only) keys that reach 0 are removed.
    template <typename Map, typename Other>
    static void SubtractValues(Map& minuend, const Other& subtrahend,
                               std::optional<typename Map::mapped_type> defaultValue = std::nullopt,
                               bool removeKeyIfZero = false) {
        static_assert(std::is_arithmetic_v<typename Map::mapped_type>, "values must be numbers");
        if (removeKeyIfZero && !std::is_integral_v<typename Map::mapped_type>)
            throw engine::ArgumentException("removeKeyIfZero is only offered for whole-number values.",
                                            "removeKeyIfZero");
        if (!defaultValue)
            for (const auto& [key, value] : subtrahend)
                if (minuend.find(key) == minuend.end())
                    throw engine::KeyNotFoundException(
                        fmt::format("The given key '{}' was not present in the dictionary.", key));
        for (const auto& [key, value] : subtrahend) {
            auto it = minuend.find(key);
            if (it == minuend.end()) it = minuend.emplace(key, *defaultValue).first;
            it->second -= value;
            if (removeKeyIfZero && it->second == 0) minuend.erase(it);
        }
    }

    // Whether both maps hold the same keys with equal values (whole numbers: exactly).
    template <typename Map>
    requires std::integral<typename Map::mapped_type>
    static bool EqualValues(const Map& dictionary1, const Map& dictionary2) {
        return Equal(dictionary1, dictionary2, [](auto a, auto b) { return a == b; });
    }
    // Floating-point values are equal when they differ by at most `epsilon` (by default the
    // smallest positive value of the type, i.e. practically exact).
    template <typename Map>
    requires std::floating_point<typename Map::mapped_type>
    static bool EqualValues(
        const Map& dictionary1, const Map& dictionary2,
        typename Map::mapped_type epsilon = std::numeric_limits<typename Map::mapped_type>::denorm_min()) {
        return Equal(dictionary1, dictionary2, [epsilon](auto a, auto b) { return std::fabs(a - b) <= epsilon; });
    }
    // Either map may be absent: both absent are equal, one absent is not.
    template <typename Map, typename... Epsilon>
    static bool EqualValues(const Map* dictionary1, const Map* dictionary2, Epsilon... epsilon) {
        if (!dictionary1 || !dictionary2) return !dictionary1 && !dictionary2;
        return EqualValues(*dictionary1, *dictionary2, epsilon...);
    }

private:
    template <typename Map, typename Same>
    static bool Equal(const Map& a, const Map& b, Same same) {
        if (a.size() != b.size()) return false;
        for (const auto& [key, value] : a) {
            auto it = b.find(key);
            if (it == b.end() || !same(value, it->second)) return false;
        }
        return true;
    }
};

}  // namespace lumo
