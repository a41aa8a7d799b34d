/*
 * Decides whether a parameter may enter an event and which postfix its name gets. The postfix
 * getters index small tables by enumerator number, the name checks compare in lower case against
 * fixed lists, and the value checks test ranges or byte lengths. A check that passes simply
 * returns, and one that fails throws an exception naming the event and parameter where they are
 * known. The one piece of changeable shared state is the callback of custom rules.
 */
#include "framework/analytics/AnalyticsValidationRules.h"

#include <algorithm>
#include <cctype>

#include "framework/analytics/AnalyticsConstants.h"
#include "framework/analytics/AnalyticsErrors.h"

namespace lumo {

namespace {

using C = AnalyticsConstants;

// Works byte by byte. The lambda takes unsigned char because std::tolower is undefined for
// negative values other than EOF, which bytes above 127 would be where char is signed.
std::string Lower(const std::string& text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Uses the enumerator's number as the index, so a table must list its entries in the numeric order
// of the enum. N comes from the table itself: with four entries, index 3 is the last valid one and
// 4 throws. An enumerator added without a table entry therefore fails loudly and does not read
// past the end.
template <std::size_t N, typename E>
const char* Pick(const char* const (&table)[N], E value) {
    auto index = static_cast<std::int32_t>(value);
    if (index < 0 || static_cast<std::size_t>(index) >= N) throw engine::KeyNotFoundException(std::to_string(index));
    return table[index];
}

// Both ends are allowed: for 0 to 255 the value 255 passes, and 256 throws "Value 256 not unsigned
// int 8" followed by the event and parameter.
void CheckRange(std::int64_t value, std::int64_t low, std::int64_t high, const char* what, const std::string& eventType,
                const std::string& parameterName) {
    if (value >= low && value <= high) return;
    throw AnalyticsEventValidationException("Value " + std::to_string(value) + " not " + what + ". Event:" + eventType +
                                            " parameter:" + parameterName);
}

// A value of exactly the limit passes. limitText is used only in the message, so it has to be
// changed along with limit. The message carries the whole rejected value and can be long.
void CheckSize(const std::string& value, std::size_t limit, const char* limitText, const std::string& eventType,
               const std::string& eventParameter) {
    if (value.size() <= limit) return;
    throw AnalyticsEventValidationException("Value too long " + std::to_string(value.size()) + " bytes. Limit " +
                                            limitText + ". EventType:" + eventType +
                                            " EventParameter:" + eventParameter + " Value:" + value);
}

}  // namespace

// Entries must be lower case, because the check lowers only the caller's name. The list is built
// on the first call and lives until the program ends, so the reference stays valid.
const std::vector<std::string>& AnalyticsValidationRules::SpecialParameterNames() {
    static const std::vector<std::string> names = {
        "sex",   "env",      "date",   "ip",   "uid", "email",  "age",    "level",         "partner",      "count",
        "value", "solvency", "amount", "site", "pay", "visits", "subenv", "currency_soft", "currency_hard"};
    return names;
}

// One callback shared by the whole program, created on first use so that it is ready even for code
// that runs during static initialization. A rule added through the reference applies to events of
// all types.
CustomValidationCallback& AnalyticsValidationRules::OnValidate() {
    static CustomValidationCallback rules;
    return rules;
}

// The table order carries the meaning: number 0 gives "/s", 1 gives "/longs" and 2 gives "/pd8".
const char* AnalyticsValidationRules::GetStringPostfixByEnum(StringPostfixTypeLimit type) {
    static const char* const table[] = {C::StringPostfix,
                                        C::LongStringPostfix,
                                        C::DictionaryProject8Postfix,
                                        C::DictionaryProject16Postfix,
                                        C::DictionaryType8Postfix,
                                        C::DictionaryType16Postfix};
    return Pick(table, type);
}
const char* AnalyticsValidationRules::GetDatetimePostfixByEnum(DateTimePostfixTypeLimit type) {
    static const char* const table[] = {C::DatePostfix, C::DateTimePostfix};
    return Pick(table, type);
}
// Both unsigned types come before the signed ones, so number 1 is "/ui16" and number 2 is "/i8".
const char* AnalyticsValidationRules::GetIntPostfixByEnum(IntPostfixTypeLimit type) {
    static const char* const table[] = {C::UnsignedInt8Postfix, C::UnsignedInt16Postfix, C::SignedInt8Postfix,
                                        C::SignedInt16Postfix};
    return Pick(table, type);
}
const char* AnalyticsValidationRules::GetLongPostfixByEnum(LongPostfixTypeLimit type) {
    static const char* const table[] = {C::UnsignedInt32Postfix, C::UnsignedInt64Postfix, C::SignedInt32Postfix,
                                        C::SignedInt64Postfix};
    return Pick(table, type);
}
// Indexed by the same enum as GetIntPostfixByEnum, so both tables need the same order: number 2
// gives "/i8" there and "/arri8" here.
const char* AnalyticsValidationRules::GetArrayIntPostfixByEnum(IntPostfixTypeLimit type) {
    static const char* const table[] = {C::ArrayUnsignedInt8Postfix, C::ArrayUnsignedInt16Postfix,
                                        C::ArraySignedInt8Postfix, C::ArraySignedInt16Postfix};
    return Pick(table, type);
}
// Must keep the order of GetLongPostfixByEnum for the same reason; number 3 gives "/i64" there and
// "/arri64" here.
const char* AnalyticsValidationRules::GetArrayLongPostfixByEnum(LongPostfixTypeLimit type) {
    static const char* const table[] = {C::ArrayUnsignedInt32Postfix, C::ArrayUnsignedInt64Postfix,
                                        C::ArraySignedInt32Postfix, C::ArraySignedInt64Postfix};
    return Pick(table, type);
}
const char* AnalyticsValidationRules::GetArrayStringPostfixByEnum(StringArrayPostfixTypeLimit type) {
    static const char* const table[] = {C::ArrayProjectDictionary8Postfix, C::ArrayProjectDictionary16Postfix,
                                        C::ArrayTypeDictionary8Postfix, C::ArrayTypeDictionary16Postfix};
    return Pick(table, type);
}
// Unlike the getters above it does not throw: an unknown number comes back as its decimal text, so
// 7 gives "7".
std::string AnalyticsValidationRules::StringArrayPostfixName(StringArrayPostfixTypeLimit type) {
    static const char* const table[] = {"arrpd8", "arrpd16", "arrtd8", "arrtd16"};
    auto index = static_cast<std::int32_t>(type);
    // The 4 is the table's length written by hand and must grow with the table.
    return index >= 0 && index < 4 ? table[index] : std::to_string(index);
}

void AnalyticsValidationRules::ValidateProjectName(const std::string& name) {
    // The underscore is accepted besides letters and digits: the game's project identifier
    // "Kavu_bexmoor", which both services know, carries one.
    for (char ch : name) {
        // Spelled out as ASCII ranges, so the result does not depend on the locale. "my-game"
        // fails at the hyphen, and any letter outside ASCII fails at its first UTF-8 byte.
        bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_';
        if (!ok) throw AnalyticsProjectNameValidationException();
    }
}

// Each entry pairs a lower-case name with the end of its message, which tells the caller where the
// server takes the value from.
void AnalyticsValidationRules::ValidateEventParameterByReservedKeys(const std::string& eventType,
                                                                    const std::string& eventParameter) {
    static const std::pair<const char*, const char*> reserved[] = {
        {"geo_city", "! This field authocalculated from ip"},
        {"geo_country", "! This field authocalculated from ip"},
        {"regage", "! This field authocalculated from regdate parameter"},
        {"true_regage", "! This field authocalculated from regdate parameter"},
        {"true_regdate", "! This field authocalculated from regdate parameter"},
        {"hour", "! This field authocalculated from date parameter"}};
    // Lowered for the comparison only, so "Geo_City" is refused as well and the message still
    // shows the caller's spelling. Whole names are compared: "geo_city2" passes.
    std::string lower = Lower(eventParameter);
    for (const auto& [name, ending] : reserved)
        if (lower == name)
            throw AnalyticsWrongUseReservedParameterNameException("Attempt to use a reserved event parameter " +
                                                                  eventParameter + " for event " + eventType + ending);
}

// The check for names chosen freely by a caller. Code that writes one of the special names on
// purpose cannot use it, as it would always be refused, and can call the reserved-name check
// alone.
void AnalyticsValidationRules::ValidateSpecialEventParameterKey(const std::string& eventType,
                                                                const std::string& eventParameter) {
    ValidateEventParameterByReservedKeys(eventType, eventParameter);
    std::string lower = Lower(eventParameter);
    for (const auto& name : SpecialParameterNames())
        if (lower == name)
            throw AnalyticsWrongUseSpecialParameterNameException(
                "Attempt to use a special event parameter " + eventParameter + " for event " + eventType +
                "! This parameter must be added by special for this parameter function ");
}

// The value arrives as 64 bits, so a number too big for the target type is seen as it is and has
// not been cut down: 256 is refused, not taken as 0.
void AnalyticsValidationRules::ValidateUI8TypeLimits(const std::string& t, const std::string& p, std::int64_t v) {
    CheckRange(v, 0, 255, "unsigned int 8", t, p);
}
void AnalyticsValidationRules::ValidateUI16TypeLimits(const std::string& t, const std::string& p, std::int64_t v) {
    CheckRange(v, 0, 65535, "unsigned int 16", t, p);
}
void AnalyticsValidationRules::ValidateUI32TypeLimits(const std::string& t, const std::string& p, std::int64_t v) {
    CheckRange(v, 0, 4294967295LL, "unsigned int 32", t, p);
}
// The signed ranges reach one further below zero than above it: -128 passes, 128 does not.
void AnalyticsValidationRules::ValidateI8TypeLimits(const std::string& t, const std::string& p, std::int64_t v) {
    CheckRange(v, -128, 127, "int 8", t, p);
}
void AnalyticsValidationRules::ValidateI16TypeLimits(const std::string& t, const std::string& p, std::int64_t v) {
    CheckRange(v, -32768, 32767, "int 16", t, p);
}
void AnalyticsValidationRules::ValidateI32TypeLimits(const std::string& t, const std::string& p, std::int64_t v) {
    CheckRange(v, -2147483648LL, 2147483647LL, "int 32", t, p);
}

// Matches enumerators by name, so unlike the postfix tables it does not depend on their numeric
// order.
void AnalyticsValidationRules::ValidateIntType(IntPostfixTypeLimit type, const std::string& eventType,
                                               const std::string& key, std::int64_t value) {
    switch (type) {
        case IntPostfixTypeLimit::ui8:
            return ValidateUI8TypeLimits(eventType, key, value);
        case IntPostfixTypeLimit::ui16:
            return ValidateUI16TypeLimits(eventType, key, value);
        case IntPostfixTypeLimit::i8:
            return ValidateI8TypeLimits(eventType, key, value);
        case IntPostfixTypeLimit::i16:
            return ValidateI16TypeLimits(eventType, key, value);
    }
    // Reached only by a number cast to the enum that matches no enumerator. With no default label,
    // a compiler can warn when a new enumerator has no case.
    throw engine::KeyNotFoundException(std::to_string(static_cast<std::int32_t>(type)));
}

void AnalyticsValidationRules::ValidateLongType(LongPostfixTypeLimit type, const std::string& eventType,
                                                const std::string& key, std::int64_t value) {
    switch (type) {
        case LongPostfixTypeLimit::ui32:
            return ValidateUI32TypeLimits(eventType, key, value);
        case LongPostfixTypeLimit::i32:
            return ValidateI32TypeLimits(eventType, key, value);
        case LongPostfixTypeLimit::ui64:
        // Every std::int64_t fits this type, so there is no bound to compare with.
        case LongPostfixTypeLimit::i64:
            return;
    }
    throw engine::KeyNotFoundException(std::to_string(static_cast<std::int32_t>(type)));
}

void AnalyticsValidationRules::ValidateStringTypeLimitations(const std::string& eventType,
                                                             const std::string& eventParameter,
                                                             const std::string& value) {
    // Measured in UTF-8 bytes, not letters: 500 bytes pass and 501 throw.
    CheckSize(value, C::MaxStringLength, "500 bytes", eventType, eventParameter);
}

void AnalyticsValidationRules::ValidateLongStringTypeLimitations(const std::string& eventType,
                                                                 const std::string& eventParameter,
                                                                 const std::string& value) {
    CheckSize(value, C::MaxLongStringLength, "10kb", eventType, eventParameter);
}

// Runs the shared callback's rules. They get the event by non-const reference, so a rule can
// change it, and the postfix lets a rule tell apart types that share a storage type, such as
// "/ui8" and "/i16".
void AnalyticsValidationRules::ValidateWithCustomRules(ValidatedAnalyticsEvent& evt, const std::string& eventParameter,
                                                       const AnalyticsValue& value, const std::string& postfix) {
    OnValidate().Raise(evt, eventParameter, value, postfix);
}

}  // namespace lumo
