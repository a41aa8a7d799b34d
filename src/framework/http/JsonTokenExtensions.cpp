/*
 * Helpers for reading JSON out of HTTP responses. AsyncContentAsJson turns a body into a JSON
 * object, SelectToken finds a node in such a tree by path, and ThrowConversion reports a node that
 * does not fit the wanted type. Lookups answer a missing node with a null pointer, while unusable
 * bodies and failed conversions throw.
 */
#include "framework/http/internal/JsonTokenExtensions.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/core/Exceptions.h"
#include "engine/platform/BoundedJson.h"

namespace lumo {

// Numbers and booleans are never empty, so 0 and false give false. IsNull has to catch an absent
// pointer, as the later tests dereference it.
bool JsonTokenExtensions::IsNullOrEmpty(const nlohmann::json* token) {
    if (IsNull(token)) return true;
    if (token->is_array() || token->is_object()) return token->empty();
    if (token->is_string()) return token->get_ref<const std::string&>().empty();
    return false;
}

// For "items[0].name" the loop steps into member "items", element 0, then member "name". An empty
// path gives `token` itself. The result points into the caller's tree and lives only as long as
// that does.
const nlohmann::json* JsonTokenExtensions::SelectToken(const nlohmann::json* token, std::string_view path) {
    const nlohmann::json* node = token;
    std::size_t i = 0;
    auto byName = [&](const std::string& name) {
        if (!node || !node->is_object()) return node = nullptr;
        auto it = node->find(name);
        return node = (it == node->end() ? nullptr : &*it);
    };
    while (node && i < path.size()) {
        // Dots are merely skipped, so ".a" and "a" select the same node.
        if (path[i] == '.') {
            ++i;
        } else if (path[i] == '[') {
            std::size_t close = path.find(']', i);
            if (close == std::string_view::npos) return nullptr;
            std::string_view inner = path.substr(i + 1, close - i - 1);
            i = close + 1;
            // Quotes allow names that contain dots, as in ['a.b'].
            if (inner.size() >= 2 && (inner.front() == '\'' || inner.front() == '"') && inner.back() == inner.front()) {
                byName(std::string(inner.substr(1, inner.size() - 2)));
            } else {
                // Checked up front because stoul would also accept a sign, leading blanks or
                // trailing text.
                if (inner.empty() || !std::all_of(inner.begin(), inner.end(),
                                                  [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
                    return nullptr;
                std::size_t index = std::stoul(std::string(inner));
                node = (node->is_array() && index < node->size()) ? &(*node)[index] : nullptr;
            }
        } else {
            std::size_t end = path.find_first_of(".[", i);
            byName(std::string(path.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i)));
            i = end == std::string_view::npos ? path.size() : end;
        }
    }
    return node;
}

nlohmann::json JsonTokenExtensions::AsyncContentAsJson(const HttpResponsePtr& response) {
    if (!response) throw engine::ArgumentNullException("response");
    if (!response->Content)
        throw engine::ArgumentNullException("response.Content", "The response has no body to read as JSON.");
    nlohmann::json parsed;
    // Rethrown with the same type, so callers catch FormatException both for malformed text and
    // for valid JSON such as [1,2] that is not an object.
    try {
        parsed = engine::ParseBoundedJson(response->Content->ReadAsString());
    } catch (const engine::FormatException& e) {
        throw engine::FormatException("The response body is not valid JSON: " + e.Message());
    }
    if (!parsed.is_object()) throw engine::FormatException("The response body is JSON but not an object.");
    return parsed;
}

void JsonTokenExtensions::ThrowConversion(const nlohmann::json& node, const char* what) {
    throw engine::FormatException("Cannot convert the JSON value " + engine::JsonExcerpt(node, 80) + ": " + what);
}

}  // namespace lumo
