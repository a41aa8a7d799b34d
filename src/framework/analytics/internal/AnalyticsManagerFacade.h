#pragma once
// AnalyticsManagerFacade: a manager for facade events, whose failures are also written to the
// console and reported to the remote error log (twice, besides the manager's own report).
#include <memory>
#include <string>

#include "framework/analytics/AnalyticsManager.h"
#include "framework/analytics/internal/LumoAnalyticsEventFacade.h"

namespace lumo {

class AnalyticsManagerFacade {
public:
    // Creates its AnalyticsManager with the same arguments (and its checks).
    AnalyticsManagerFacade(std::shared_ptr<const EventRequiredParametersHolder> requiredEventParametersHolder,
                           std::shared_ptr<IAnalyticsBackend> analyticsBackend,
                           std::shared_ptr<ITesselManager> tesselManager);

    // Sends through the manager; never throws.
    TaskPtr<> SendEvent(std::shared_ptr<LumoAnalyticsEventFacade> analyticsEventFacade);
    // A new facade event reporting to this facade's remote error log.
    std::shared_ptr<LumoAnalyticsEventFacade> CreateLumoAnalyticsEventFacade(const std::string& eventType);
    AnalyticsManager& Manager() { return *_analyticsManager; }

private:
    static void SendExceptionToTessel(const std::shared_ptr<ITesselManager>& tessel, std::exception_ptr e);

    std::unique_ptr<AnalyticsManager> _analyticsManager;
    std::shared_ptr<ITesselManager> _tesselManager;
};

}  // namespace lumo
