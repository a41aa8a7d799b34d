/*
 * Checks analytics parameters and stores those that pass on the event, under a key and a type
 * postfix that may be empty. The dedicated setters take their key from the constants and check at
 * most the value, while the general adders take the caller's key and check its name first. Both
 * kinds end in AddEventParameterCommon, which applies the custom rules and makes the raw add as
 * its last step. A failed check throws before that step, so the refused parameter is not stored.
 */
#include "framework/analytics/ValidatedAnalyticsEvent.h"

#include <arpa/inet.h>

#include <fmt/format.h>
#include <cmath>

#include "framework/analytics/AnalyticsErrors.h"
#include "framework/utils/DateTimeExtensions.h"

namespace lumo {

namespace {

using C = AnalyticsConstants;
using R = AnalyticsValidationRules;

// Dates are stored as decimal text, not as a number: 90 seconds after the Unix epoch gives "90".
std::string UnixText(const engine::DateTime& t) { return std::to_string(DateTimeExtensions::ToUnixTimestamp(t)); }

// The standard text form of an IPv4 or IPv6 address.
std::string CanonicalIp(const std::string& ip) {
    // Sixteen bytes hold a binary IPv6 address and an IPv4 one fills just four of them;
    // INET6_ADDRSTRLEN likewise has room for either text.
    unsigned char buffer[16];
    char text[INET6_ADDRSTRLEN];
    if (inet_pton(AF_INET, ip.c_str(), buffer) == 1 && inet_ntop(AF_INET, buffer, text, sizeof text)) return text;
    // Parsing and printing again gives one spelling per address: upper-case hex digits come out in
    // lower case and a long run of zero groups is shortened to "::".
    if (inet_pton(AF_INET6, ip.c_str(), buffer) == 1 && inet_ntop(AF_INET6, buffer, text, sizeof text)) return text;
    throw engine::FormatException("An invalid IP address was specified: " + ip);
}

}  // namespace

// The values are stored one at a time, so a later failure keeps the earlier ones: an environment
// over the limit throws with project and build version already on the event.
void ValidatedAnalyticsEvent::SetRequiredParamerters(const std::string& project, const std::string& environment,
                                                     const std::string& buildVersion) {
    SetProject(project);
    SetBuildVersion(buildVersion);
    SetEnvironment(environment);
}

void ValidatedAnalyticsEvent::SetProject(const std::string& project) {
    // The project name has its own rule in place of the string check that the other text setters
    // use.
    R::ValidateProjectName(project);
    AddEventParameterCommon(C::ProjectKey, project, "", false);
}

void ValidatedAnalyticsEvent::SetBuildVersion(const std::string& buildVersion) {
    R::ValidateStringTypeLimitations(_eventType, C::BuildVersionKey, buildVersion);
    AddEventParameterCommon(C::BuildVersionKey, buildVersion, C::DictionaryProject16Postfix, false);
}

void ValidatedAnalyticsEvent::SetEnvironment(const std::string& environment) {
    R::ValidateStringTypeLimitations(_eventType, C::EnvironmentKey, environment);
    AddEventParameterCommon(C::EnvironmentKey, environment, C::SPECIALDictionaryProject32Postfix, false);
}

// Common path of the plain text setters: the general string check, then storage with an empty
// postfix. The key goes into the check as well, alongside the event type.
void ValidatedAnalyticsEvent::AddCheckedText(const char* key, const std::string& value) {
    R::ValidateStringTypeLimitations(_eventType, key, value);
    AddEventParameterCommon(key, value, "", false);
}

void ValidatedAnalyticsEvent::SetSite(const std::string& site) { AddCheckedText(C::SiteKey, site); }
void ValidatedAnalyticsEvent::SetUid(const std::string& uid) { AddCheckedText(C::UidKey, uid); }
void ValidatedAnalyticsEvent::SetEmail(const std::string& email) { AddCheckedText(C::EmailKey, email); }
void ValidatedAnalyticsEvent::SetSubEnvironment(const std::string& s) { AddCheckedText(C::SubenvironmentKey, s); }
void ValidatedAnalyticsEvent::SetPartner(const std::string& partner) { AddCheckedText(C::PartnerKey, partner); }

void ValidatedAnalyticsEvent::SetVisits(std::int64_t visits) {
    // The check sees the full 64-bit argument, so -1 or 4294967296 is refused instead of wrapping.
    // The value stays 64-bit because the largest one allowed, 4294967295, does not fit a signed
    // 32-bit integer.
    R::ValidateUI32TypeLimits(_eventType, C::VisitsKey, visits);
    AddEventParameterCommon(C::VisitsKey, visits, "", false);
}

void ValidatedAnalyticsEvent::SetAge(std::int64_t age) {
    // Must come before the cast: narrowed first, 4294967297 would turn into 1 and pass. After the
    // check the value lies in 0 to 255, so the cast loses nothing.
    R::ValidateUI8TypeLimits(_eventType, C::AgeKey, age);
    AddEventParameterCommon(C::AgeKey, static_cast<std::int32_t>(age), "", false);
}

void ValidatedAnalyticsEvent::SetSex(SexTypeLimit sex) {
    auto value = static_cast<std::int32_t>(sex);
    // An enum variable can hold a number that has no enumerator, for instance after a cast from an
    // integer, so the range is tested here: 3 throws.
    if (value < 0 || value > 2)
        throw AnalyticsEventValidationException("Sex has invalid value " + std::to_string(value));
    AddEventParameterCommon(C::SexKey, value, "", false);
}

void ValidatedAnalyticsEvent::SetSolvency(std::int64_t value) {
    // Solvency may be negative: -128 to 127 passes, and the cast that follows keeps the value
    // exactly.
    R::ValidateI8TypeLimits(_eventType, C::SolvencyKey, value);
    AddEventParameterCommon(C::SolvencyKey, static_cast<std::int32_t>(value), "", false);
}

void ValidatedAnalyticsEvent::SetLevel(std::int64_t level) {
    R::ValidateUI32TypeLimits(_eventType, C::LevelKey, level);
    AddEventParameterCommon(C::LevelKey, level, "", false);
}

void ValidatedAnalyticsEvent::SetRegDate(const engine::DateTime& regdate) {
    // The date itself has no range check; only the custom rules can refuse it.
    AddEventParameterCommon(C::RegdateKey, UnixText(regdate), "", false);
}

void ValidatedAnalyticsEvent::SetEventDate(const engine::DateTime& eventdate, bool canOverride) {
    // The one dedicated setter that passes on the caller's canOverride; the others fix it to
    // false.
    AddEventParameterCommon(C::DateKey, UnixText(eventdate), "", canOverride);
}

void ValidatedAnalyticsEvent::SetIp(const std::string& ip) {
    // CanonicalIp runs while the arguments are being built, so malformed text throws before
    // anything is stored, and as a FormatException rather than a validation error.
    AddEventParameterCommon(C::IpKey, CanonicalIp(ip), "", false);
}

void ValidatedAnalyticsEvent::SetSoftCurrency(std::int64_t amount) {
    // No range check is needed, since any int64 value, negative ones included, fits the signed
    // 64-bit postfix.
    AddEventParameterCommon(C::SoftCurrencyKey, amount, C::SignedInt64Postfix, false);
}

void ValidatedAnalyticsEvent::SetHardCurrency(std::int64_t amount) {
    AddEventParameterCommon(C::HardCurrencyKey, amount, C::SignedInt64Postfix, false);
}

void ValidatedAnalyticsEvent::AddDateParameter(const std::string& key, const engine::DateTime& date,
                                               DateTimePostfixTypeLimit postfix, bool canOverride) {
    R::ValidateSpecialEventParameterKey(_eventType, key);
    AddEventParameterCommon(key, UnixText(date), R::GetDatetimePostfixByEnum(postfix), canOverride);
}

void ValidatedAnalyticsEvent::AddIpParameter(const std::string& key, const std::string& ip, bool canOverride) {
    R::ValidateSpecialEventParameterKey(_eventType, key);
    AddEventParameterCommon(key, CanonicalIp(ip), C::IPPostfix, canOverride);
}

void ValidatedAnalyticsEvent::AddStringParameter(const std::string& key, const std::string& value,
                                                 StringPostfixTypeLimit postfix, bool canOverride) {
    R::ValidateSpecialEventParameterKey(_eventType, key);
    // Long strings have their own check, so the postfix must select it before the value is tested.
    // The same enum then selects the postfix stored with the value.
    if (postfix == StringPostfixTypeLimit::LongString)
        R::ValidateLongStringTypeLimitations(_eventType, key, value);
    else
        R::ValidateStringTypeLimitations(_eventType, key, value);
    AddEventParameterCommon(key, value, R::GetStringPostfixByEnum(postfix), canOverride);
}

void ValidatedAnalyticsEvent::AddIntParameter(const std::string& key, std::int32_t value, IntPostfixTypeLimit postfix,
                                              bool canOverride) {
    R::ValidateSpecialEventParameterKey(_eventType, key);
    // One enum value picks both the range tested here and the postfix stored below, so a new
    // enumerator has to be handled in both helpers.
    R::ValidateIntType(postfix, _eventType, key, value);
    AddEventParameterCommon(key, value, R::GetIntPostfixByEnum(postfix), canOverride);
}

void ValidatedAnalyticsEvent::AddLongParameter(const std::string& key, std::int64_t value, LongPostfixTypeLimit postfix,
                                               bool canOverride) {
    R::ValidateSpecialEventParameterKey(_eventType, key);
    R::ValidateLongType(postfix, _eventType, key, value);
    AddEventParameterCommon(key, value, R::GetLongPostfixByEnum(postfix), canOverride);
}

void ValidatedAnalyticsEvent::AddMoneyParameter(const std::string& key, double value, const MoneyPrecision& precision,
                                                bool canOverride) {
    R::ValidateSpecialEventParameterKey(_eventType, key);
    // NaN and the infinities are refused because the formatting below would turn them into words
    // such as "nan" or "inf" instead of digits.
    if (!std::isfinite(value))
        throw AnalyticsEventValidationException("Value " + std::to_string(value) +
                                                " is not a number. Event:" + _eventType + " parameter:" + key);
    // The inner braces take the digit count from precision.value: 12.5 with 2 digits becomes
    // "12.50". The same precision goes into the postfix, so text and postfix agree.
    AddEventParameterCommon(key, fmt::format("{:.{}f}", value, precision.value), C::MoneyPostfix(precision),
                            canOverride);
}

void ValidatedAnalyticsEvent::AddBoolParameter(const std::string& key, bool value, bool canOverride) {
    R::ValidateSpecialEventParameterKey(_eventType, key);
    // The explicit std::string makes the value text before it is converted to AnalyticsValue,
    // instead of passing a bare character pointer.
    AddEventParameterCommon(key, std::string(value ? "1" : "0"), C::BoolPostfix, canOverride);
}

void ValidatedAnalyticsEvent::AddIntArray(const std::string& key, const std::vector<std::int32_t>& value,
                                          IntPostfixTypeLimit elementPostfixType, bool canOverride) {
    R::ValidateSpecialEventParameterKey(_eventType, key);
    // All elements are checked before the add, so one bad element refuses the whole array. An
    // empty array skips the loop and goes on to the custom rules.
    for (auto element : value) R::ValidateIntType(elementPostfixType, _eventType, key, element);
    AddEventParameterCommon(key, value, R::GetArrayIntPostfixByEnum(elementPostfixType), canOverride);
}

void ValidatedAnalyticsEvent::AddLongArray(const std::string& key, const std::vector<std::int64_t>& value,
                                           LongPostfixTypeLimit elementPostfixType, bool canOverride) {
    R::ValidateSpecialEventParameterKey(_eventType, key);
    for (auto element : value) R::ValidateLongType(elementPostfixType, _eventType, key, element);
    AddEventParameterCommon(key, value, R::GetArrayLongPostfixByEnum(elementPostfixType), canOverride);
}

void ValidatedAnalyticsEvent::AddStringArray(const std::string& key, const std::vector<std::string>& value,
                                             StringArrayPostfixTypeLimit postfix, bool canOverride) {
    R::ValidateSpecialEventParameterKey(_eventType, key);
    // The limit itself is allowed: 10 elements pass and 11 throw. Counting first also avoids
    // checking the elements of an array that is refused anyway.
    if (value.size() > C::MaxStringArrayElements)
        throw AnalyticsEventValidationException("String array elements count is " + std::to_string(value.size()) +
                                                ", but maximum " + std::to_string(C::MaxStringArrayElements) +
                                                ". EventType:" + _eventType + " EventParameter:" + key +
                                                " postfix:" + R::StringArrayPostfixName(postfix));
    for (const auto& element : value) R::ValidateStringTypeLimitations(_eventType, key, element);
    AddEventParameterCommon(key, value, R::GetArrayStringPostfixByEnum(postfix), canOverride);
}

void ValidatedAnalyticsEvent::AddEventParameterCommon(const std::string& key, AnalyticsValue value,
                                                      const std::string& postfix, bool canOverride) {
    // The rules must read the value before std::move hands it on; after the move they could see an
    // emptied string or array. They also receive the event itself.
    R::ValidateWithCustomRules(*this, key, value, postfix);
    AddRAWEventParameter(key, std::move(value), postfix, canOverride);
}

}  // namespace lumo
