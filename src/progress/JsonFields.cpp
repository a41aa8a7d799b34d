/*
 * Converts between JSON values and the C++ types of record fields. The ReadValue overload for the
 * target type checks the JSON value before it assigns, so a mismatch throws and leaves the target
 * as it was. WriteValue goes the other way.
 */
#include "progress/internal/JsonFields.h"

#include <cmath>
#include <limits>

#include "engine/core/Exceptions.h"
#include "engine/platform/BoundedJson.h"
#include "progress/internal/IsoDateTime.h"

namespace bexmoor::json {
namespace {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto x = static_cast<unsigned char>(a[i]);
        auto y = static_cast<unsigned char>(b[i]);
        if (std::tolower(x) != std::tolower(y)) return false;
    }
    return true;
}

}  // namespace

Document Parse(std::string_view text) { return engine::ParseBoundedOrderedJson(text); }

// An exact name wins; otherwise the first member in document order that differs only in case:
// "Coins" finds 1 in {"coins":1,"COINS":2}. The pointer leads into object and is valid only while
// that lives unchanged.
const Document* FindMember(const Document& object, std::string_view name) {
    auto exact = object.find(name);
    if (exact != object.end()) return &*exact;
    for (auto it = object.begin(); it != object.end(); ++it)
        if (EqualsIgnoreCase(it.key(), name)) return &*it;
    return nullptr;
}

void ThrowType(const Document& value, const char* expected) {
    std::string shown = engine::JsonExcerpt(value, 80);
    throw engine::FormatException(std::string("Error converting value ") + shown + " (a JSON " + value.type_name() +
                                  ") to " + expected + ".");
}

void ReadValue(const Document& j, bool& out) {
    if (!j.is_boolean()) ThrowType(j, "bool");
    out = j.get<bool>();
}

void ReadValue(const Document& j, std::int64_t& out) {
    if (j.is_number_integer()) {
        // An unsigned value above the signed maximum would turn negative in the conversion, so it
        // is refused first.
        if (j.is_number_unsigned() && j.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            ThrowType(j, "a 64-bit integer");
        out = j.get<std::int64_t>();
        return;
    }
    if (j.is_number_float()) {
        double d = j.get<double>();
        // A whole float such as 3.0 is taken as 3, while 3.5 is refused. The bound stays just
        // below 2^63, about 9.22e18, beyond which the cast is undefined.
        if (std::trunc(d) == d && std::fabs(d) < 9.2e18) {
            out = static_cast<std::int64_t>(d);
            return;
        }
    }
    ThrowType(j, "an integer");
}

void ReadValue(const Document& j, int& out) {
    // Reads at 64 bits first, so 3000000000 is reported as out of range instead of being cut down.
    std::int64_t wide = 0;
    ReadValue(j, wide);
    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
        ThrowType(j, "a 32-bit integer");
    out = static_cast<int>(wide);
}

void ReadValue(const Document& j, float& out) {
    if (!j.is_number()) ThrowType(j, "a number");
    out = j.get<float>();
}

void ReadValue(const Document& j, std::string& out) {
    // Null becomes an empty string here; the optional overload below keeps null and "" apart.
    if (j.is_null()) {
        out.clear();
        return;
    }
    if (!j.is_string()) ThrowType(j, "string");
    out = j.get<std::string>();
}

void ReadValue(const Document& j, std::optional<std::string>& out) {
    if (j.is_null()) {
        out.reset();
        return;
    }
    if (!j.is_string()) ThrowType(j, "string");
    out = j.get<std::string>();
}

void ReadValue(const Document& j, engine::DateTime& out) {
    if (!j.is_string()) ThrowType(j, "a date-time");
    out = ParseIsoDateTime(j.get_ref<const std::string&>());
}

OrderedDocument WriteValue(bool v) { return v; }
OrderedDocument WriteValue(int v) { return v; }
OrderedDocument WriteValue(std::int64_t v) { return v; }
OrderedDocument WriteValue(float v) { return v; }
OrderedDocument WriteValue(const std::string& v) { return v; }
// No value is written as JSON null, which the optional ReadValue turns back into no value.
OrderedDocument WriteValue(const std::optional<std::string>& v) { return v ? OrderedDocument(*v) : OrderedDocument(); }
OrderedDocument WriteValue(const engine::DateTime& v) { return FormatIsoDateTime(v); }

}  // namespace bexmoor::json
