#pragma once
// ValidatedAnalyticsEvent: an event whose every adder checks the parameter (name, range, size,
// count, custom rules) and refuses bad input with an error, adding nothing.
//
//   auto e = std::make_shared<lumo::ValidatedAnalyticsEvent>("session_start");
//   e->AddLongParameter("session_id", 3, lumo::LongPostfixTypeLimit::ui64);
//   e->SetUid(deviceId);
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/DateTime.h"
#include "framework/analytics/AnalyticsConstants.h"
#include "framework/analytics/AnalyticsValidationRules.h"
#include "framework/analytics/BaseAnalyticsEvent.h"

namespace lumo {

class ValidatedAnalyticsEvent : public BaseAnalyticsEvent {
public:
    explicit ValidatedAnalyticsEvent(std::string eventType) : BaseAnalyticsEvent(std::move(eventType)) {}

    // Project (name rule), "version/pd16" and "env/pd32" (500 bytes each), without override.
    void SetRequiredParamerters(const std::string& project, const std::string& environment,
                                const std::string& buildVersion) override;

    // ---- dedicated setters (no name check, no override unless stated) ----
    void SetSite(const std::string& site);
    // Unsigned 32-bit check.
    void SetVisits(std::int64_t visits);
    virtual void SetUid(const std::string& uid);
    virtual void SetEmail(const std::string& email);
    // Unsigned 8-bit check.
    virtual void SetAge(std::int64_t age);
    virtual void SetSubEnvironment(const std::string& subenvironment);
    // 0, 1 or 2, else "Sex has invalid value {0}".
    virtual void SetSex(SexTypeLimit sex);
    // Signed 8-bit check.
    virtual void SetSolvency(std::int64_t value);
    // Unsigned 32-bit check, stored as a 64-bit integer.
    virtual void SetLevel(std::int64_t level);
    virtual void SetPartner(const std::string& partner);
    // Unix seconds as decimal text.
    virtual void SetRegDate(const engine::DateTime& regdate);
    virtual void SetEventDate(const engine::DateTime& eventdate, bool canOverride = false);
    // The address's standard text form; text that is no IPv4 or IPv6 address throws FormatException.
    virtual void SetIp(const std::string& ip);
    virtual void SetSoftCurrency(std::int64_t amount);
    virtual void SetHardCurrency(std::int64_t amount);

    // ---- general adders (name check, value check, postfix, custom rules) ----
    virtual void AddDateParameter(const std::string& key, const engine::DateTime& date,
                                  DateTimePostfixTypeLimit postfix, bool canOverride = false);
    virtual void AddIpParameter(const std::string& key, const std::string& ip, bool canOverride = false);
    virtual void AddStringParameter(const std::string& key, const std::string& value, StringPostfixTypeLimit postfix,
                                    bool canOverride = false);
    virtual void AddIntParameter(const std::string& key, std::int32_t value, IntPostfixTypeLimit postfix,
                                 bool canOverride = false);
    // ui32 / i32 ranges checked; ui64 / i64 not.
    virtual void AddLongParameter(const std::string& key, std::int64_t value, LongPostfixTypeLimit postfix,
                                  bool canOverride = false);
    // The number with exactly `precision` digits after a point, under "/m{digits}".
    virtual void AddMoneyParameter(const std::string& key, double value, const MoneyPrecision& precision,
                                   bool canOverride = false);
    // "1" or "0" under "/b".
    virtual void AddBoolParameter(const std::string& key, bool value, bool canOverride = false);
    virtual void AddIntArray(const std::string& key, const std::vector<std::int32_t>& value,
                             IntPostfixTypeLimit elementPostfixType, bool canOverride = false);
    virtual void AddLongArray(const std::string& key, const std::vector<std::int64_t>& value,
                              LongPostfixTypeLimit elementPostfixType, bool canOverride = false);
    // At most 10 elements of at most 500 bytes each.
    virtual void AddStringArray(const std::string& key, const std::vector<std::string>& value,
                                StringArrayPostfixTypeLimit postfix, bool canOverride = false);

protected:
    const char* ClassName() const override { return "ValidatedAnalyticsEvent"; }
    // For derived events: adds without any check (the error event's stack head).
    using BaseAnalyticsEvent::AddRAWEventParameter;

private:
    void SetProject(const std::string& project);
    void SetBuildVersion(const std::string& buildVersion);
    void SetEnvironment(const std::string& environment);
    // Custom rules, then the raw add.
    void AddEventParameterCommon(const std::string& key, AnalyticsValue value, const std::string& postfix,
                                 bool canOverride);
    void AddCheckedText(const char* key, const std::string& value);
};

}  // namespace lumo
