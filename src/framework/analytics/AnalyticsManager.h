#pragma once
// AnalyticsManager: stamps an event with project, environment and build version, runs the
// common-parameter hooks and hands it to the backend. Its own failures go to the remote error
// log; every exception or crash the remote error log reports comes back as an "errors" event.
//
//   auto manager = std::make_unique<lumo::AnalyticsManager>(holder, backend, tessel);
//   manager->CommonEventParameters().push_back([](lumo::IAnalyticsEvent& e) { ... });
//   manager->SendEvent(event)->Fail([](std::exception_ptr e) { ... });   // never throws
#include <memory>
#include <vector>

#include "framework/analytics/EventRequiredParametersHolder.h"
#include "framework/analytics/IAnalyticsBackend.h"
#include "framework/analytics/IAnalyticsManager.h"
#include "framework/remotelog/ITesselManager.h"

namespace lumo {

class AnalyticsManager : public IAnalyticsManager {
public:
    // Absent arguments throw ArgumentNullException ("requiredEventParametersHolder can not be
    // null!", "backend can not be null!", "tesselManager can not be null!"). Subscribes to the
    // remote log's OnSendException and OnSendCrash.
    AnalyticsManager(std::shared_ptr<const EventRequiredParametersHolder> requiredEventParametersHolder,
                     std::shared_ptr<IAnalyticsBackend> backend, std::shared_ptr<ITesselManager> tesselManager);
    // Leaves the remote log's events; sends in flight still complete.
    ~AnalyticsManager() override;
    AnalyticsManager(const AnalyticsManager&) = delete;
    AnalyticsManager& operator=(const AnalyticsManager&) = delete;

    std::vector<CommonEventParameterHook>& CommonEventParameters() override;
    TaskPtr<> SendEvent(AnalyticsEventPtr analyticsEvent) override;

private:
    struct State;
    std::shared_ptr<State> _state;
    TesselErrorEvent::SubscriptionId _exceptionSubscription = 0;
    TesselErrorEvent::SubscriptionId _crashSubscription = 0;
};

}  // namespace lumo
