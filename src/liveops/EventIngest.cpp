/*
 * Turns the body of an analytics request into event records, or into one error text for the whole
 * request. ParseEvents parses the JSON within bounds and hands each event to ToRecord, which
 * checks every parameter by its name and type postfix before copying a few of them into fields of
 * their own. Checks report a bad value by throwing, and ParseEvents turns the first exception into
 * the error and drops the events already converted. A result therefore holds either all events of
 * the request or none.
 */
#include "liveops/internal/EventIngest.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <ctime>
#include <map>
#include <optional>

#include "engine/core/Exceptions.h"
#include "engine/platform/BoundedJson.h"
#include "framework/analytics/AnalyticsConstants.h"
#include "framework/analytics/AnalyticsErrors.h"
#include "framework/analytics/AnalyticsValidationRules.h"

namespace liveops {

namespace {

// Members by name in a tree (each found in logarithmic time): an ordered object looks every
// new member's name up in a list, which makes parsing quadratic in the parameters. The stored
// body therefore lists its members by name.
using Json = nlohmann::json;
using lumo::AnalyticsValidationRules;
using lumo::IntPostfixTypeLimit;
using lumo::LongPostfixTypeLimit;

struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string Lower(std::string s) {
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char can hold for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// An integer given as a JSON integer or as its decimal text.
std::optional<std::int64_t> Integer(const Json& v) {
    // The unsigned case comes first because is_number_integer() is also true for unsigned numbers.
    // A value above INT64_MAX gives nothing, since the cast would make it negative.
    if (v.is_number_unsigned()) {
        auto u = v.get<std::uint64_t>();
        if (u > std::uint64_t(INT64_MAX)) return std::nullopt;
        return std::int64_t(u);
    }
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        std::int64_t out = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        // The whole text must be consumed: "12" gives 12, while "12a", "+12", " 12" and the empty
        // text give nothing. A number too large for 64 bits sets ec and gives nothing too.
        if (ec == std::errc() && end == s.data() + s.size() && !s.empty()) return out;
    }
    return std::nullopt;
}

// A value for a refusal's message: short, however large or deep the value is.
std::string Shown(const Json& v) { return engine::JsonExcerpt(v, 40, 1); }

std::int64_t RequireInteger(const Json& v, const std::string& name) {
    auto i = Integer(v);
    if (!i) throw Refused("parameter " + name + " must be an integer (got " + Shown(v) + ")");
    return *i;
}

// The returned reference points into v, so it must not outlive the JSON value it was taken from.
const std::string& RequireText(const Json& v, const std::string& name) {
    if (!v.is_string()) throw Refused("parameter " + name + " must be a text (got " + Shown(v) + ")");
    return v.get_ref<const std::string&>();
}

// Accepts an optional minus, at least one digit, a point and exactly the given number of digits.
// For "-3.50" with two digits, i is 1, the point is at 2 and 5 - 2 - 1 = 2, so it passes. ".50"
// fails because the point stands where the first digit must be, and a second point fails the digit
// test.
bool IsDecimal(const std::string& s, int digits) {
    std::size_t i = s.rfind('-', 0) == 0 ? 1 : 0;
    std::size_t dot = s.find('.');
    if (dot == std::string::npos || s.size() - dot - 1 != std::size_t(digits) || dot == i) return false;
    for (std::size_t k = i; k < s.size(); ++k)
        if (k != dot && !std::isdigit(static_cast<unsigned char>(s[k]))) return false;
    return true;
}

// The transparent comparator std::less<> lets callers look up a string_view tag without building a
// std::string for it.
const std::map<std::string, IntPostfixTypeLimit, std::less<>>& IntPostfixes() {
    static const std::map<std::string, IntPostfixTypeLimit, std::less<>> m{{"ui8", IntPostfixTypeLimit::ui8},
                                                                           {"ui16", IntPostfixTypeLimit::ui16},
                                                                           {"i8", IntPostfixTypeLimit::i8},
                                                                           {"i16", IntPostfixTypeLimit::i16}};
    return m;
}
const std::map<std::string, LongPostfixTypeLimit, std::less<>>& LongPostfixes() {
    static const std::map<std::string, LongPostfixTypeLimit, std::less<>> m{{"ui32", LongPostfixTypeLimit::ui32},
                                                                            {"ui64", LongPostfixTypeLimit::ui64},
                                                                            {"i32", LongPostfixTypeLimit::i32},
                                                                            {"i64", LongPostfixTypeLimit::i64}};
    return m;
}

void CheckInteger(const std::string& type, const std::string& key, std::string_view tag, std::int64_t value) {
    if (auto it = IntPostfixes().find(tag); it != IntPostfixes().end())
        AnalyticsValidationRules::ValidateIntType(it->second, type, key, value);
    else if (auto lt = LongPostfixes().find(tag); lt != LongPostfixes().end()) {
        // The value travels as a signed 64-bit integer, so the lower bound of ui64 is tested here,
        // before the shared range check is called.
        if (lt->second == LongPostfixTypeLimit::ui64 && value < 0)
            throw Refused("parameter " + key + " is an unsigned 64-bit integer (got " + std::to_string(value) + ")");
        AnalyticsValidationRules::ValidateLongType(lt->second, type, key, value);
    }
}

// A parameter under a name only a dedicated setter writes: the setter's postfix and check.
void CheckSpecial(const std::string& type, const std::string& key, const std::string& lower, const std::string& postfix,
                  const Json& v) {
    // The postfix expected for a special name: "env" comes as "env/pd32", the two currencies with
    // "/i64", and the others bare. On a mismatch ValidateSpecialEventParameterKey decides; if it
    // returns, the value is still checked below.
    std::string expected = lower == "env"                                           ? "/pd32"
                           : (lower == "currency_soft" || lower == "currency_hard") ? "/i64"
                                                                                    : "";
    if (postfix != expected) AnalyticsValidationRules::ValidateSpecialEventParameterKey(type, key);
    const std::string name = key + postfix;
    if (lower == "visits" || lower == "level") {
        AnalyticsValidationRules::ValidateUI32TypeLimits(type, key, RequireInteger(v, name));
    } else if (lower == "age") {
        AnalyticsValidationRules::ValidateUI8TypeLimits(type, key, RequireInteger(v, name));
    } else if (lower == "solvency") {
        AnalyticsValidationRules::ValidateI8TypeLimits(type, key, RequireInteger(v, name));
    } else if (lower == "sex") {
        auto sex = RequireInteger(v, name);
        if (sex < 0 || sex > 2)
            throw lumo::AnalyticsEventValidationException("Sex has invalid value " + std::to_string(sex));
    } else if (lower == "date" || lower == "currency_soft" || lower == "currency_hard") {
        RequireInteger(v, name);
    } else if (lower == "uid" || lower == "email" || lower == "site" || lower == "partner" || lower == "subenv" ||
               lower == "env" || lower == "ip") {
        AnalyticsValidationRules::ValidateStringTypeLimitations(type, key, RequireText(v, name));
    } else if (!v.is_primitive() || v.is_null()) {
        throw Refused("parameter " + name + " must be a number or a text");
    }
}

void CheckParameter(const std::string& type, const std::string& fullKey, const Json& v) {
    // The name splits at the first slash, which stays in the postfix: "score/ui32" gives "score"
    // and "/ui32". In "a/b/c" the postfix is "/b/c", which matches no known tag.
    auto slash = fullKey.find('/');
    std::string key = fullKey.substr(0, slash);
    std::string postfix = slash == std::string::npos ? "" : fullKey.substr(slash);
    if (key.empty()) throw Refused("a parameter name is empty (\"" + fullKey + "\")");
    // The lower-case form serves only the special names, so "Level" is checked like "level". The
    // comparisons with "stack_head", "type", "regdate" and "project" below are case-sensitive.
    std::string lower = Lower(key);
    AnalyticsValidationRules::ValidateEventParameterByReservedKeys(type, key);
    const auto& special = AnalyticsValidationRules::SpecialParameterNames();
    if (std::find(special.begin(), special.end(), lower) != special.end())
        return CheckSpecial(type, key, lower, postfix, v);
    // The error event's stack head is added without any check on the device, at any length.
    if (key == "stack_head") return (void)RequireText(v, fullKey);
    if (postfix.empty()) {
        if (key == "type" || key == "v") return;  // checked by the caller
        if (key == "regdate") return (void)RequireInteger(v, fullKey);
        if (key == "project") return AnalyticsValidationRules::ValidateProjectName(RequireText(v, fullKey));
        throw Refused("parameter " + key + " has no type postfix");
    }
    // The postfix is not empty here and starts with the slash, so substr(1) stays in range. The
    // tag is a view into the local postfix, which must stay alive and unchanged while the tag is
    // used. A name that ends in a slash gives an empty tag and reaches the final refusal.
    std::string_view tag = std::string_view(postfix).substr(1);
    if (IntPostfixes().count(tag) || LongPostfixes().count(tag))
        return CheckInteger(type, key, tag, RequireInteger(v, fullKey));
    if (tag == "s" || tag == "pd8" || tag == "pd16" || tag == "pd32" || tag == "td8" || tag == "td16" || tag == "ip")
        return AnalyticsValidationRules::ValidateStringTypeLimitations(type, key, RequireText(v, fullKey));
    if (tag == "longs")
        return AnalyticsValidationRules::ValidateLongStringTypeLimitations(type, key, RequireText(v, fullKey));
    if (tag == "b") {
        // Both the text and the number form pass. The JSON booleans true and false equal none of
        // the four and are refused.
        if (v == "1" || v == "0" || v == 1 || v == 0) return;
        throw Refused("parameter " + fullKey + " must be \"1\" or \"0\" (got " + Shown(v) + ")");
    }
    if (tag == "d" || tag == "datetime") return (void)RequireInteger(v, fullKey);
    // The digit in m1 to m6 is the number of decimals required: under "/m2" the text "9.99"
    // passes, while "9.9" and the JSON number 9.99 are refused.
    if (tag.size() == 2 && tag[0] == 'm' && tag[1] >= '1' && tag[1] <= '6') {
        if (v.is_string() && IsDecimal(v.get<std::string>(), tag[1] - '0')) return;
        throw Refused("parameter " + fullKey + " must be a decimal text with " + std::string(1, tag[1]) +
                      " digits after the point (got " + Shown(v) + ")");
    }
    if (tag.rfind("arr", 0) == 0) {
        if (!v.is_array()) throw Refused("parameter " + fullKey + " must be an array");
        // What follows "arr" names the element type, so "arrui8" checks each element as "ui8". An
        // element type matched by neither branch below falls through to the refusal at the end.
        std::string_view element = tag.substr(3);
        if (element == "pd8" || element == "pd16" || element == "td8" || element == "td16") {
            if (v.size() > lumo::AnalyticsConstants::MaxStringArrayElements)
                throw lumo::AnalyticsEventValidationException(
                    "String array elements count is " + std::to_string(v.size()) + ", but maximum " +
                    std::to_string(lumo::AnalyticsConstants::MaxStringArrayElements) + ". EventType:" + type +
                    " EventParameter:" + key + " postfix:arr" + std::string(element));
            for (const auto& e : v)
                AnalyticsValidationRules::ValidateStringTypeLimitations(type, key, RequireText(e, fullKey));
            return;
        }
        if (IntPostfixes().count(element) || LongPostfixes().count(element)) {
            for (const auto& e : v) CheckInteger(type, key, element, RequireInteger(e, fullKey));
            return;
        }
    }
    throw Refused("parameter " + fullKey + " has an unknown type postfix");
}

// Explicit character ranges keep the test independent of the locale and refuse upper-case
// hexadecimal digits.
bool IsEventId(const std::string& s) {
    return s.size() == 32 &&
           std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

EventRecord ToRecord(const Json& e, std::int64_t receivedAtMs) {
    if (!e.is_object()) throw Refused("an event must be a JSON object");
    // The count covers all members, "type" and "v" included, and is taken before any parameter is
    // checked.
    if (e.size() > MaxParametersPerEvent)
        throw Refused("an event carries at most " + std::to_string(MaxParametersPerEvent) + " parameters (got " +
                      std::to_string(e.size()) + ")");
    // The type is settled first because the later checks and their messages name the event by it.
    auto type = e.find("type");
    if (type == e.end() || !type->is_string() || type->get_ref<const std::string&>().empty())
        throw Refused("an event needs a non-empty text \"type\"");
    EventRecord r;
    r.Type = type->get<std::string>();
    AnalyticsValidationRules::ValidateStringTypeLimitations(r.Type, "type", r.Type);
    auto v = e.find("v");
    if (v == e.end() || *v != lumo::AnalyticsConstants::StatVersionValue)
        throw Refused("event " + r.Type + " needs \"v\": \"2\"");
    // This must run before the members are read below: get<std::string>() throws its own, less
    // helpful error on a value that is not a text.
    for (const auto& [name, value] : e.items()) CheckParameter(r.Type, name, value);
    r.ReceivedAtMs = receivedAtMs;
    // The arrival day is the default, which a usable "date" in seconds replaces. For arrival at
    // 1700000000000 ms the bound is 1700000000: a date of 1699900000 sets the day, while
    // 1700000001, zero or a negative one leaves it. The bound is tested before the multiplication
    // by 1000, so the product cannot overflow.
    r.Day = UtcText(receivedAtMs);
    // An event the game queued offline carries the time it was queued in "date": it counts on
    // that day, not on the day it finally arrived (a date in the future counts as arrived).
    if (auto it = e.find("date"); it != e.end())
        if (auto date = Integer(*it); date && *date > 0 && *date <= receivedAtMs / 1000) r.Day = UtcText(*date * 1000);
    if (auto it = e.find("uid"); it != e.end()) r.Uid = it->get<std::string>();
    if (auto it = e.find("event_id/s"); it != e.end()) {
        r.EventId = it->get<std::string>();
        if (!IsEventId(r.EventId))
            throw Refused("event_id/s must be 32 lower-case hexadecimal characters (got \"" + r.EventId + "\")");
    }
    if (auto it = e.find("session_id/ui64"); it != e.end()) r.SessionId = Integer(*it);
    if (auto it = e.find("total_playing_levels_completed/ui32"); it != e.end()) r.Level = Integer(*it);
    if (auto it = e.find("reason/td16"); it != e.end()) r.Reason = it->get<std::string>();
    // An explicit "stars/ui8" wins; the weight is looked at only when that parameter is absent,
    // and used only for "user_progression".
    if (auto it = e.find("stars/ui8"); it != e.end()) r.Stars = Integer(*it);
    // The game's progression events carry a result's stars as their weight.
    else if (auto weight = e.find("weight/ui16"); weight != e.end() && r.Type == "user_progression")
        r.Stars = Integer(*weight);
    // StorableText is applied after the comparison with "user_progression", which must see the
    // type as it was sent. The body is dumped from the parsed event, not from these fields.
    r.Type = StorableText(r.Type);
    r.Uid = StorableText(r.Uid);
    r.Reason = StorableText(r.Reason);
    // dump() throws on text that is not valid UTF-8, which refuses the request like any failed
    // check.
    r.Body = e.dump();
    return r;
}

}  // namespace

std::string UtcText(std::int64_t unixMs, const char* format) {
    std::time_t t = std::time_t(unixMs / 1000);
    std::tm tm{};
    // gmtime_r fills the caller's own struct, whereas gmtime shares a static one between threads.
    gmtime_r(&t, &tm);
    char text[64];
    // strftime returns 0 when the result does not fit in the 64 bytes, so a format that yields too
    // long a text gives an empty string.
    std::size_t n = std::strftime(text, sizeof text, format, &tm);
    return std::string(text, n);
}

ParsedEvents ParseEvents(std::string_view body, std::int64_t receivedAtMs) {
    ParsedEvents out;
    Json doc;
    try {
        // An event is flat: its members hold numbers, texts and arrays of them.
        doc = engine::ParseBoundedJson(body, {.maxDepth = 4});
    } catch (const engine::FormatException& e) {
        out.Error = "the body is not JSON of events: " + Utf8Prefix(e.what(), 200);
        return out;
    }
    // A single event may come without its array; wrapping it here lets the checks and the loop
    // below treat both forms alike.
    if (doc.is_object()) doc = Json::array({std::move(doc)});
    if (!doc.is_array() || doc.empty()) {
        out.Error = "the body must be a JSON array of event objects";
        return out;
    }
    if (doc.size() > MaxEventsPerRequest) {
        out.Error = "at most " + std::to_string(MaxEventsPerRequest) + " events per request";
        return out;
    }
    for (std::size_t i = 0; i < doc.size(); ++i) {
        try {
            out.Events.push_back(ToRecord(doc[i], receivedAtMs));
        } catch (const std::exception& e) {
            // If the third of three events is bad, the two already converted are dropped and the
            // error starts with "event 2 refused", counting from zero.
            out.Events.clear();
            out.Error = "event " + std::to_string(i) + " refused: " + e.what();
            return out;
        }
    }
    return out;
}

}  // namespace liveops
