/*
 * Each guarded setter passes its arguments unchanged to the ValidatedAnalyticsEvent method of the
 * same name, and Guard catches whatever that throws. The error goes to the console first and then
 * to the remote log, so a failing remote log still leaves a local trace. Callers get no sign of a
 * refusal, but can look for the parameter with FindParameter. The constructor is not guarded and
 * does throw, so later code uses the manager without a null check.
 */
#include "framework/analytics/internal/LumoAnalyticsEventFacade.h"

#include "engine/platform/Console.h"

namespace lumo {

using V = ValidatedAnalyticsEvent;

// The base constructor runs first, so an empty event type is refused before the manager is
// checked.
LumoAnalyticsEventFacade::LumoAnalyticsEventFacade(std::string eventType, std::shared_ptr<ITesselManager> tesselManager)
    : ValidatedAnalyticsEvent(std::move(eventType)), _tesselManager(std::move(tesselManager)) {
    if (!_tesselManager) throw engine::ArgumentNullException("tesselManager can not be null!");
}

// The call runs before Guard returns, so the lambdas can safely capture the setters' arguments by
// reference.
template <typename Call>
void LumoAnalyticsEventFacade::Guard(Call call) {
    try {
        call();
    } catch (...) {
        SendExceptionToTesselAndConsole(std::current_exception());
    }
}

void LumoAnalyticsEventFacade::SendExceptionToTesselAndConsole(std::exception_ptr e) {
    engine::Console::Global().LogException(e);
    // A throwing remote log would break the promise that setters never throw, so its own failure
    // ends at the console.
    try {
        _tesselManager->SendException(e);
    } catch (...) {
        engine::Console::Global().LogException(std::current_exception());
    }
}

void LumoAnalyticsEventFacade::SetRequiredParamerters(const std::string& project, const std::string& environment,
                                                      const std::string& buildVersion) {
    // The V:: qualifier picks the base version; a plain call would be virtual and come back here
    // without end. One guard covers all three parameters, and nothing here removes those added
    // before a failure.
    Guard([&] { V::SetRequiredParamerters(project, environment, buildVersion); });
}
void LumoAnalyticsEventFacade::SetUid(const std::string& uid) {
    Guard([&] { V::SetUid(uid); });
}
void LumoAnalyticsEventFacade::SetEmail(const std::string& email) {
    Guard([&] { V::SetEmail(email); });
}
void LumoAnalyticsEventFacade::SetAge(std::int64_t age) {
    // An age of 300 fails the unsigned 8-bit check, whose top is 255, so the error is logged and
    // the event carries no age.
    Guard([&] { V::SetAge(age); });
}
void LumoAnalyticsEventFacade::SetSubEnvironment(const std::string& subenvironment) {
    Guard([&] { V::SetSubEnvironment(subenvironment); });
}
void LumoAnalyticsEventFacade::SetSex(SexTypeLimit sex) {
    Guard([&] { V::SetSex(sex); });
}
void LumoAnalyticsEventFacade::SetSolvency(std::int64_t value) {
    Guard([&] { V::SetSolvency(value); });
}
void LumoAnalyticsEventFacade::SetLevel(std::int64_t level) {
    Guard([&] { V::SetLevel(level); });
}
void LumoAnalyticsEventFacade::SetPartner(const std::string& partner) {
    Guard([&] { V::SetPartner(partner); });
}
void LumoAnalyticsEventFacade::SetRegDate(const engine::DateTime& regdate) {
    Guard([&] { V::SetRegDate(regdate); });
}
void LumoAnalyticsEventFacade::SetIp(const std::string& ip) {
    Guard([&] { V::SetIp(ip); });
}
void LumoAnalyticsEventFacade::AddDateParameter(const std::string& key, const engine::DateTime& date,
                                                DateTimePostfixTypeLimit postfix, bool canOverride) {
    Guard([&] { V::AddDateParameter(key, date, postfix, canOverride); });
}
void LumoAnalyticsEventFacade::AddIpParameter(const std::string& key, const std::string& ip, bool canOverride) {
    Guard([&] { V::AddIpParameter(key, ip, canOverride); });
}
void LumoAnalyticsEventFacade::AddStringParameter(const std::string& key, const std::string& value,
                                                  StringPostfixTypeLimit postfix, bool canOverride) {
    // Adding the same key again without canOverride is refused and logged, and the first value
    // stays.
    Guard([&] { V::AddStringParameter(key, value, postfix, canOverride); });
}
void LumoAnalyticsEventFacade::AddIntParameter(const std::string& key, std::int32_t value, IntPostfixTypeLimit postfix,
                                               bool canOverride) {
    Guard([&] { V::AddIntParameter(key, value, postfix, canOverride); });
}
void LumoAnalyticsEventFacade::AddMoneyParameter(const std::string& key, double value, const MoneyPrecision& precision,
                                                 bool canOverride) {
    Guard([&] { V::AddMoneyParameter(key, value, precision, canOverride); });
}
void LumoAnalyticsEventFacade::AddBoolParameter(const std::string& key, bool value, bool canOverride) {
    Guard([&] { V::AddBoolParameter(key, value, canOverride); });
}
void LumoAnalyticsEventFacade::AddIntArray(const std::string& key, const std::vector<std::int32_t>& value,
                                           IntPostfixTypeLimit elementPostfixType, bool canOverride) {
    Guard([&] { V::AddIntArray(key, value, elementPostfixType, canOverride); });
}
void LumoAnalyticsEventFacade::AddStringArray(const std::string& key, const std::vector<std::string>& value,
                                              StringArrayPostfixTypeLimit postfix, bool canOverride) {
    // An array of 11 strings exceeds the limit of 10 and is refused as a whole, not cut to fit.
    Guard([&] { V::AddStringArray(key, value, postfix, canOverride); });
}

}  // namespace lumo
