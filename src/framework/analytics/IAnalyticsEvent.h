#pragma once
// IAnalyticsEvent: what the manager and the backends see of an event — its parameters in order
// and the stamping of the three required parameters.
#include <memory>
#include <string>
#include <vector>

#include "framework/analytics/AnalyticsEventParameter.h"

namespace lumo {

class IAnalyticsEvent {
public:
    virtual ~IAnalyticsEvent() = default;
    // The parameters in insertion order (an overwritten key keeps its place).
    virtual const std::vector<AnalyticsEventParameter>& EventParameters() const = 0;
    // Adds project, build version and environment (each event kind with its own checks).
    virtual void SetRequiredParamerters(const std::string& project, const std::string& environment,
                                        const std::string& buildVersion) = 0;
    virtual const std::string& EventType() const = 0;
    // The parameter with this key (without postfix), or null.
    virtual const AnalyticsEventParameter* FindParameter(const std::string& key) const = 0;
    // The class name, a blank, then "key:value;" per parameter.
    virtual std::string ToString() const = 0;
};

using AnalyticsEventPtr = std::shared_ptr<IAnalyticsEvent>;

}  // namespace lumo
