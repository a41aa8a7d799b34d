#pragma once
// IAnalyticsBackend: where the manager hands a stamped event.
#include "framework/analytics/IAnalyticsEvent.h"
#include "framework/tasks/ILumoTask.h"

namespace lumo {

class IAnalyticsBackend {
public:
    virtual ~IAnalyticsBackend() = default;
    // Delivers the event; the task resolves once it is accepted (never throws).
    virtual TaskPtr<> RegisterEvent(AnalyticsEventPtr iEvent) = 0;
};

}  // namespace lumo
