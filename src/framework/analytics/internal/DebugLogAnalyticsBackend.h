#pragma once
// Backends that post nothing: the console one writes each event's text form as an information
// entry; the fake one only resolves.
#include "framework/analytics/IAnalyticsBackend.h"

namespace lumo {

class DebugLogAnalyticsBackend : public IAnalyticsBackend {
public:
    // Writes iEvent->ToString() to the console; resolved (rejected if that fails).
    TaskPtr<> RegisterEvent(AnalyticsEventPtr iEvent) override;
};

class FakeAnalyticsBackend : public IAnalyticsBackend {
public:
    // A resolved task.
    TaskPtr<> RegisterEvent(AnalyticsEventPtr iEvent) override;
};

}  // namespace lumo
