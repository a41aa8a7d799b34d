/*
 * Sends analytics events through a backend and reports the outcome as a task. The work sits in a
 * shared State, so a send in flight can finish after the manager is gone. SendEvent stamps the
 * event, runs the hooks, then registers it; a failure is wrapped, reported to the remote log and
 * only then rejects the task. Errors raised by the remote log come back through OnTesselError and
 * are sent as events themselves, except the wrapped send failures, which would otherwise circle
 * for ever.
 */
#include "framework/analytics/AnalyticsManager.h"

#include "framework/analytics/AnalyticsErrors.h"
#include "framework/analytics/internal/LumoAnalyticsErrorEvent.h"
#include "framework/tasks/LumoTaskCompletionSource.h"

namespace lumo {

// Shared with the remote-log subscriptions (weakly) and with sends in flight (strongly), so a
// late answer or report never reaches a destroyed manager.
struct AnalyticsManager::State : std::enable_shared_from_this<State> {
    std::shared_ptr<const EventRequiredParametersHolder> RequiredEventsParameters;
    std::shared_ptr<IAnalyticsBackend> AnalyticsBackend;
    std::shared_ptr<ITesselManager> TesselManager;
    std::vector<CommonEventParameterHook> CommonEventParameters;

    TaskPtr<> SendEvent(const AnalyticsEventPtr& analyticsEvent);
    // Callers pass an AnalyticsFailedToSendEventException, the one type OnTesselError drops;
    // reporting another type here could start the loop again.
    void Report(std::exception_ptr error, LumoTaskCompletionSource<>& source) {
        try {
            TesselManager->SendException(error);
        } catch (...) {
            // SendException never throws; a foreign client might, and must not stop the rejection.
        }
        source.SetError(error);
    }
    void OnTesselError(std::exception_ptr exception);
};

AnalyticsManager::AnalyticsManager(std::shared_ptr<const EventRequiredParametersHolder> requiredEventParametersHolder,
                                   std::shared_ptr<IAnalyticsBackend> backend,
                                   std::shared_ptr<ITesselManager> tesselManager)
    : _state(std::make_shared<State>()) {
    // All three checks come before the first Subscribe: a throwing constructor runs no destructor,
    // so a subscription made earlier would stay behind.
    if (!requiredEventParametersHolder)
        throw engine::ArgumentNullException("requiredEventParametersHolder can not be null!");
    if (!backend) throw engine::ArgumentNullException("backend can not be null!");
    if (!tesselManager) throw engine::ArgumentNullException("tesselManager can not be null!");
    _state->RequiredEventsParameters = std::move(requiredEventParametersHolder);
    _state->AnalyticsBackend = std::move(backend);
    _state->TesselManager = std::move(tesselManager);
    std::weak_ptr<State> weak = _state;
    // The capture is weak because State owns the remote log, whose events hold this handler; a
    // strong one would be a cycle that keeps both alive.
    auto handler = [weak](ITesselManager&, const ErrorSourceEventArgs& args) {
        if (auto state = weak.lock()) state->OnTesselError(args.Exception);
    };
    _exceptionSubscription = _state->TesselManager->OnSendException().Subscribe(handler);
    _crashSubscription = _state->TesselManager->OnSendCrash().Subscribe(handler);
}

AnalyticsManager::~AnalyticsManager() {
    _state->TesselManager->OnSendException().Unsubscribe(_exceptionSubscription);
    _state->TesselManager->OnSendCrash().Unsubscribe(_crashSubscription);
}

std::vector<CommonEventParameterHook>& AnalyticsManager::CommonEventParameters() {
    return _state->CommonEventParameters;
}

TaskPtr<> AnalyticsManager::SendEvent(AnalyticsEventPtr analyticsEvent) { return _state->SendEvent(analyticsEvent); }

TaskPtr<> AnalyticsManager::State::SendEvent(const AnalyticsEventPtr& analyticsEvent) {
    LumoTaskCompletionSource<> source;
    auto result = source.Task();
    try {
        if (!analyticsEvent) throw engine::ArgumentNullException("analyticsEvent can not be null!");
        // Stamping comes first, so a hook already sees project, environment and build version.
        analyticsEvent->SetRequiredParamerters(RequiredEventsParameters->Project(),
                                               RequiredEventsParameters->Environment(),
                                               RequiredEventsParameters->BuildVersion());
        // A hook that throws ends the send before the backend sees the event. Hooks must not add
        // or remove hooks here, as that can invalidate the loop's iterators.
        for (const auto& hook : CommonEventParameters)
            if (hook) hook(*analyticsEvent);
        auto sent = AnalyticsBackend->RegisterEvent(analyticsEvent);
        sent->Done([source]() mutable { source.Resolve(); });
        // The strong reference keeps the remote log reachable until the backend answers.
        sent->Fail([self = shared_from_this(), source](std::exception_ptr ae) mutable {
            self->Report(
                engine::MakeError(AnalyticsFailedToSendEventException("Analytics backend failed to send event!", ae)),
                source);
        });
    } catch (...) {
        // The task may already be settled when something throws late, and it must not be settled
        // twice. A null event arrives here still pending, so the caller gets a rejected task
        // instead of an exception.
        if (result->IsPending())
            Report(engine::MakeError(AnalyticsFailedToSendEventException("Analytics unexcpected exception!",
                                                                         std::current_exception())),
                   source);
    }
    return result;
}

void AnalyticsManager::State::OnTesselError(std::exception_ptr exception) {
    if (!exception) throw engine::ArgumentNullException("exception can not be null!");
    try {
        // Rethrowing is the way to learn the type behind an exception_ptr; other types fall
        // through to the sending below.
        std::rethrow_exception(exception);
    } catch (const AnalyticsFailedToSendEventException&) {
        return;  // our own failure, already reported: turning it into an event would loop
    } catch (...) {
    }
    // An error here reaches the remote log's raise, which logs it and goes on with its report.
    auto errorEvent = std::make_shared<LumoAnalyticsErrorEvent>();
    errorEvent->SetException(exception);
    errorEvent->SetDescription(engine::ExceptionMessage(exception));
    // The returned task is dropped because a failure has already gone through Report.
    SendEvent(errorEvent);
}

}  // namespace lumo
