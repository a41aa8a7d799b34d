#pragma once
// LumoAnalyticsEventFacade: a validated event whose setters never throw — a refused parameter is
// written to the console as an exception entry and reported to the remote error log, and the
// event simply lacks it. SetEventDate, the currency setters, AddLongParameter and AddLongArray
// are not wrapped and throw as on a validated event.
#include <memory>

#include "framework/analytics/ValidatedAnalyticsEvent.h"
#include "framework/remotelog/ITesselManager.h"

namespace lumo {

class LumoAnalyticsEventFacade : public ValidatedAnalyticsEvent {
public:
    // An absent manager throws ArgumentNullException "tesselManager can not be null!".
    LumoAnalyticsEventFacade(std::string eventType, std::shared_ptr<ITesselManager> tesselManager);

    void SetRequiredParamerters(const std::string& project, const std::string& environment,
                                const std::string& buildVersion) override;
    void SetUid(const std::string& uid) override;
    void SetEmail(const std::string& email) override;
    void SetAge(std::int64_t age) override;
    void SetSubEnvironment(const std::string& subenvironment) override;
    void SetSex(SexTypeLimit sex) override;
    void SetSolvency(std::int64_t value) override;
    void SetLevel(std::int64_t level) override;
    void SetPartner(const std::string& partner) override;
    void SetRegDate(const engine::DateTime& regdate) override;
    void SetIp(const std::string& ip) override;
    void AddDateParameter(const std::string& key, const engine::DateTime& date, DateTimePostfixTypeLimit postfix,
                          bool canOverride = false) override;
    void AddIpParameter(const std::string& key, const std::string& ip, bool canOverride = false) override;
    void AddStringParameter(const std::string& key, const std::string& value, StringPostfixTypeLimit postfix,
                            bool canOverride = false) override;
    void AddIntParameter(const std::string& key, std::int32_t value, IntPostfixTypeLimit postfix,
                         bool canOverride = false) override;
    void AddMoneyParameter(const std::string& key, double value, const MoneyPrecision& precision,
                           bool canOverride = false) override;
    void AddBoolParameter(const std::string& key, bool value, bool canOverride = false) override;
    void AddIntArray(const std::string& key, const std::vector<std::int32_t>& value,
                     IntPostfixTypeLimit elementPostfixType, bool canOverride = false) override;
    void AddStringArray(const std::string& key, const std::vector<std::string>& value,
                        StringArrayPostfixTypeLimit postfix, bool canOverride = false) override;

protected:
    const char* ClassName() const override { return "LumoAnalyticsEventFacade"; }

private:
    template <typename Call>
    void Guard(Call call);
    void SendExceptionToTesselAndConsole(std::exception_ptr e);

    std::shared_ptr<ITesselManager> _tesselManager;
};

}  // namespace lumo
