#pragma once
// Helpers on nodes of a JSON tree (nlohmann::json), where an absent node is a null pointer.
//
//   const nlohmann::json* level = lumo::JsonTokenExtensions::ValueOrNull(root.contains("level") ? &root["level"] :
//   nullptr); int speed = lumo::JsonTokenExtensions::ValueOrDefault<int>(&root, "tank.speed", 5); nlohmann::json answer
//   = lumo::JsonTokenExtensions::AsyncContentAsJson(response);
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "framework/http/HttpResponseMessage.h"

namespace lumo {

class JsonTokenExtensions {
public:
    JsonTokenExtensions() = delete;

    // True for an absent node or a JSON null.
    static bool IsNull(const nlohmann::json* token) { return !token || token->is_null(); }
    // True for an absent node, a JSON null, an empty array, object or string.
    static bool IsNullOrEmpty(const nlohmann::json* token);
    // Null when IsNull, else the node itself.
    static const nlohmann::json* ValueOrNull(const nlohmann::json* token) { return IsNull(token) ? nullptr : token; }
    // The node at `path` below `token` ("a.b[2].c"; names may also be written ['name']), or null
    // when any step is missing.
    static const nlohmann::json* SelectToken(const nlohmann::json* token, std::string_view path);
    // `defaultValue` when the node (at `path`, when given) IsNull; else the node converted to T.
    // A node that does not convert throws FormatException.
    template <typename T>
    static T ValueOrDefault(const nlohmann::json* token, std::optional<std::string_view> path, T defaultValue);
    // The response body parsed as a JSON object. An absent response or body throws
    // ArgumentNullException; a body that is not a JSON object throws FormatException.
    static nlohmann::json AsyncContentAsJson(const HttpResponsePtr& response);

private:
    [[noreturn]] static void ThrowConversion(const nlohmann::json& node, const char* what);
};

template <typename T>
T JsonTokenExtensions::ValueOrDefault(const nlohmann::json* token, std::optional<std::string_view> path,
                                      T defaultValue) {
    const nlohmann::json* node = path ? SelectToken(token, *path) : token;
    if (IsNull(node)) return defaultValue;
    try {
        return node->get<T>();
    } catch (const nlohmann::json::exception& e) {
        ThrowConversion(*node, e.what());
    }
}

}  // namespace lumo
