#pragma once
// AnalyticsValidationRules: the limits a validated event enforces before anything leaves the
// device — project names, reserved and special parameter names, numeric ranges, text sizes — the
// postfix choosers, and the custom-rule hook.
//
//   auto id = AnalyticsValidationRules::OnValidate().Subscribe(
//       [](ValidatedAnalyticsEvent& e, const std::string& key, const AnalyticsValue&, const std::string&) {
//           if (key == "cheat") throw AnalyticsEventValidationException("no cheats");
//       });
#include <cstdint>
#include <string>
#include <vector>

#include "framework/analytics/AnalyticsEventParameter.h"
#include "framework/utils/AtomicEvent.h"

namespace lumo {

class ValidatedAnalyticsEvent;

enum class StringPostfixTypeLimit : std::int32_t { String = 0, LongString = 1, Pd8 = 2, Pd16 = 3, Td8 = 4, Td16 = 5 };
enum class DateTimePostfixTypeLimit : std::int32_t { Date = 0, DateTime = 1 };
enum class IntPostfixTypeLimit : std::int32_t { ui8 = 0, ui16 = 1, i8 = 2, i16 = 3 };
enum class LongPostfixTypeLimit : std::int32_t { ui32 = 0, ui64 = 1, i32 = 2, i64 = 3 };
enum class StringArrayPostfixTypeLimit : std::int32_t { arrpd8 = 0, arrpd16 = 1, arrtd8 = 2, arrtd16 = 3 };
enum class SexTypeLimit : std::int32_t { Unknown = 0, Female = 1, Male = 2 };

// A custom rule: refuses a parameter by throwing.
using CustomValidationCallback = AtomicEvent<ValidatedAnalyticsEvent&, const std::string& /*eventParameter*/,
                                             const AnalyticsValue& /*value*/, const std::string& /*postfix*/>;

class AnalyticsValidationRules {
public:
    AnalyticsValidationRules() = delete;

    // The 19 names only dedicated setters may write, lower case.
    static const std::vector<std::string>& SpecialParameterNames();
    // The custom rules every validated adder runs last (one shared list; tests Clear() it).
    static CustomValidationCallback& OnValidate();

    // Postfix choosers; a value outside the enumeration throws KeyNotFoundException with its number.
    static const char* GetStringPostfixByEnum(StringPostfixTypeLimit type);
    static const char* GetDatetimePostfixByEnum(DateTimePostfixTypeLimit type);
    static const char* GetIntPostfixByEnum(IntPostfixTypeLimit type);
    static const char* GetLongPostfixByEnum(LongPostfixTypeLimit type);
    static const char* GetArrayIntPostfixByEnum(IntPostfixTypeLimit type);
    static const char* GetArrayLongPostfixByEnum(LongPostfixTypeLimit type);
    static const char* GetArrayStringPostfixByEnum(StringArrayPostfixTypeLimit type);
    // The enumeration's value name ("arrpd8"), for messages.
    static std::string StringArrayPostfixName(StringArrayPostfixTypeLimit type);

    // Letters, digits and "_" only (an empty name passes); else AnalyticsProjectNameValidationException.
    static void ValidateProjectName(const std::string& name);
    // A reserved name (lower-cased) throws AnalyticsWrongUseReservedParameterNameException.
    static void ValidateEventParameterByReservedKeys(const std::string& eventType, const std::string& eventParameter);
    // The reserved check, then a special name throws AnalyticsWrongUseSpecialParameterNameException.
    static void ValidateSpecialEventParameterKey(const std::string& eventType, const std::string& eventParameter);

    // Range checks; a value outside throws AnalyticsEventValidationException.
    static void ValidateUI8TypeLimits(const std::string& eventType, const std::string& parameterName,
                                      std::int64_t value);
    static void ValidateUI16TypeLimits(const std::string& eventType, const std::string& parameterName,
                                       std::int64_t value);
    static void ValidateUI32TypeLimits(const std::string& eventType, const std::string& parameterName,
                                       std::int64_t value);
    static void ValidateI8TypeLimits(const std::string& eventType, const std::string& parameterName,
                                     std::int64_t value);
    static void ValidateI16TypeLimits(const std::string& eventType, const std::string& parameterName,
                                      std::int64_t value);
    static void ValidateI32TypeLimits(const std::string& eventType, const std::string& parameterName,
                                      std::int64_t value);
    // Checks for the chosen single or array integer type.
    static void ValidateIntType(IntPostfixTypeLimit type, const std::string& eventType, const std::string& key,
                                std::int64_t value);
    static void ValidateLongType(LongPostfixTypeLimit type, const std::string& eventType, const std::string& key,
                                 std::int64_t value);

    // Text sizes in UTF-8 bytes: at most 500, at most 10000.
    static void ValidateStringTypeLimitations(const std::string& eventType, const std::string& eventParameter,
                                              const std::string& value);
    static void ValidateLongStringTypeLimitations(const std::string& eventType, const std::string& eventParameter,
                                                  const std::string& value);

    // Runs every OnValidate subscriber (an error thrown by one reaches the caller).
    static void ValidateWithCustomRules(ValidatedAnalyticsEvent& evt, const std::string& eventParameter,
                                        const AnalyticsValue& value, const std::string& postfix);
};

}  // namespace lumo
