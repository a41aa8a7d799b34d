/*
 * Wraps an AnalyticsManager and its remote log, so that a failed send is also written to the
 * console and the remote log before the caller's task is rejected. Event facades created here
 * receive the same remote log.
 */
#include "framework/analytics/internal/AnalyticsManagerFacade.h"

#include "engine/platform/Console.h"
#include "framework/tasks/LumoTaskCompletionSource.h"

namespace lumo {

// The remote log is copied for the manager and then moved into the member. Members initialise in
// declaration order, so _analyticsManager must be declared before _tesselManager, or the manager
// would receive an emptied pointer and throw.
AnalyticsManagerFacade::AnalyticsManagerFacade(
    std::shared_ptr<const EventRequiredParametersHolder> requiredEventParametersHolder,
    std::shared_ptr<IAnalyticsBackend> analyticsBackend, std::shared_ptr<ITesselManager> tesselManager)
    : _analyticsManager(std::make_unique<AnalyticsManager>(std::move(requiredEventParametersHolder),
                                                           std::move(analyticsBackend), tesselManager)),
      _tesselManager(std::move(tesselManager)) {}

TaskPtr<> AnalyticsManagerFacade::SendEvent(std::shared_ptr<LumoAnalyticsEventFacade> analyticsEventFacade) {
    LumoTaskCompletionSource<> source;
    // The callbacks capture this copy rather than the facade, so an answer may arrive after the
    // facade is destroyed.
    auto tessel = _tesselManager;
    try {
        auto sent = _analyticsManager->SendEvent(std::move(analyticsEventFacade));
        sent->Fail([tessel](std::exception_ptr error) { SendExceptionToTessel(tessel, error); });
        sent->Done([source]() mutable { source.Resolve(); });
        sent->Fail([tessel, source](std::exception_ptr error) mutable {
            SendExceptionToTessel(tessel, error);
            source.SetError(error);
        });
    } catch (...) {
        SendExceptionToTessel(tessel, std::current_exception());
        if (source.Task()->IsPending()) source.SetError(std::current_exception());
    }
    return source.Task();
}

std::shared_ptr<LumoAnalyticsEventFacade> AnalyticsManagerFacade::CreateLumoAnalyticsEventFacade(
    const std::string& eventType) {
    return std::make_shared<LumoAnalyticsEventFacade>(eventType, _tesselManager);
}

void AnalyticsManagerFacade::SendExceptionToTessel(const std::shared_ptr<ITesselManager>& tessel,
                                                   std::exception_ptr e) {
    // The console comes first, so the error is recorded locally even when the remote log throws.
    engine::Console::Global().LogException(e);
    try {
        tessel->SendException(e);
    } catch (...) {
        engine::Console::Global().LogException(std::current_exception());
    }
}

}  // namespace lumo
