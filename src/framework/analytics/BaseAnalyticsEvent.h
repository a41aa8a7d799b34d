#pragma once
// BaseAnalyticsEvent: the parameter bag shared by both event kinds. A new event holds
// "type" = its type and "v" = "2".
#include <string>
#include <vector>

#include "framework/analytics/IAnalyticsEvent.h"

namespace lumo {

class BaseAnalyticsEvent : public IAnalyticsEvent {
public:
    // An empty type throws ArgumentNullException "type can not be null or emprty!".
    explicit BaseAnalyticsEvent(std::string type);

    const std::string& EventType() const override { return _eventType; }
    const std::vector<AnalyticsEventParameter>& EventParameters() const override { return _eventParameters; }
    const AnalyticsEventParameter* FindParameter(const std::string& key) const override;
    std::string ToString() const override;

protected:
    // The name ToString starts with.
    virtual const char* ClassName() const = 0;
    // Appends the parameter, or with `canOverride` replaces an existing one in place; without it
    // an existing key throws AnalyticsEventParameterAlreadyExistsException. An empty key throws
    // ArgumentNullException "key can not be null or emprty!".
    void AddRAWEventParameter(const std::string& key, AnalyticsValue value, const std::string& postfix,
                              bool canOverride = false);

    std::string _eventType;
    std::vector<AnalyticsEventParameter> _eventParameters;
};

// An event whose adders check nothing: replays of stored events and internal parameters.
class RawAnalitycsEvent : public BaseAnalyticsEvent {
public:
    explicit RawAnalitycsEvent(std::string type) : BaseAnalyticsEvent(std::move(type)) {}

    // Adds project, "version" with "/pd16" and "env" with "/pd32" unchecked; a parameter the
    // event already holds (a replayed one) stays as it is.
    void SetRequiredParamerters(const std::string& project, const std::string& environment,
                                const std::string& buildVersion) override;
    // AddRAWEventParameter, public.
    void AddEventParameter(const std::string& key, AnalyticsValue value, const std::string& postfix,
                           bool canOverride = false) {
        AddRAWEventParameter(key, std::move(value), postfix, canOverride);
    }

protected:
    const char* ClassName() const override { return "RawAnalitycsEvent"; }
};

}  // namespace lumo
