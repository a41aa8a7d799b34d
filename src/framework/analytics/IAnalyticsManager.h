#pragma once
// IAnalyticsManager: stamps events with the required and the common parameters and sends them.
#include <functional>
#include <vector>

#include "framework/analytics/IAnalyticsEvent.h"
#include "framework/tasks/ILumoTask.h"

namespace lumo {

// A hook that adds common parameters to every event sent.
using CommonEventParameterHook = std::function<void(IAnalyticsEvent&)>;

class IAnalyticsManager {
public:
    virtual ~IAnalyticsManager() = default;
    // The hooks, run in order on every event; owners append to it.
    virtual std::vector<CommonEventParameterHook>& CommonEventParameters() = 0;
    // Stamps and sends; every failure rejects the task with AnalyticsFailedToSendEventException.
    virtual TaskPtr<> SendEvent(AnalyticsEventPtr analyticsEvent) = 0;
};

}  // namespace lumo
