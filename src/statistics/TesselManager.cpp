/*
 * Forwards the console's errors, warnings and exceptions to a remote log, with repeats folded
 * together and sends bounded. Init builds the client and subscribes a handler, which sends each
 * entry that the repeat filter admits. Update then reports what did not go out singly: records the
 * limiter dropped and repeats the filter held back. Before Init, Update does nothing and the
 * counts read 0; OnDestroy ends the subscription.
 */
#include "statistics/TesselManager.h"

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Console.h"
#include "engine/platform/PlatformServices.h"
#include "framework/remotelog/TesselConsts.h"
#include "framework/remotelog/TesselManagerFacade.h"
#include "progress/StaticConfigs.h"
#include "progress/UserIdUtils.h"

namespace bexmoor {

namespace {

// The key of a console entry for the repeat filter: its kind, a line feed, its message.
std::string RepeatKey(const char* kind, const std::string& message) { return std::string(kind) + '\n' + message; }

}  // namespace

void TesselManager::Init() { Init(Bounds{}); }

void TesselManager::Init(const Bounds& bounds) {
    // A second run would overwrite the subscription id, leaving the first handler attached with no
    // way to remove it.
    if (_tessel) throw engine::InvalidOperationException("TesselManager.Init was already called; call it once.");
    GetEngine().DontDestroyOnLoad(GetGameObject());
    auto& platform = engine::PlatformServices::Of(GetEngine());

    lumo::HttpSettings http{engine::TimeSpan(0, 0, 0, bounds.SendTimeoutSeconds)};
    http.MaxResponseBytes = bounds.MaxAnswerBytes;
    _httpSender = std::make_shared<lumo::EngineHttpConnection>(http);
    _repeats = std::make_shared<lumo::RepeatedLogFilter>(bounds.RepeatWindowSeconds);
    auto config = std::make_shared<lumo::TesselConfig>(
        lumo::TesselConsts::TESSEL_PRODUCTION_ENDPOINT(platform.GetSettings()), StaticConfigs::TesselProjectId);
    // The client holds the bounds on its own sends; the counts here are its limiter's.
    auto tessel = std::make_shared<lumo::TesselManagerV2Facade>(
        config, _httpSender, platform.GetResources().LoadText(lumo::TesselManagerBase::PackagesResourceName),
        lumo::TesselSendLimits{bounds.MaxInFlight, bounds.MaxQueued});
    _limiter = tessel->SendLimiter();
    _tessel = tessel;
    // The user id is read once here; the handler and Update attach this same set of fields to
    // their records.
    _extraFields = std::make_shared<lumo::TesselFields>(
        lumo::TesselFields{{"uid", UserIdUtils::UserId(platform.Prefs(), platform.App())}});

    // The handler holds the client, the fields and the filter, not this component. Nothing on
    // this path writes to the console: it would feed itself.
    _consoleSubscription = engine::Console::Global().LogMessageReceived.Subscribe(
        [tessel = _tessel, fields = _extraFields, repeats = _repeats, engine = &GetEngine()](
            const std::string& message, const std::string& stackTrace, engine::LogType type) {
            if (type != engine::LogType::Error && type != engine::LogType::Warning &&
                type != engine::LogType::Exception)
                return;
            const char* kind = engine::LogTypeName(type);
            // The trace is not part of the key, so the same message raised from two places counts
            // as a repeat. Update must close windows by this same unscaled clock.
            if (!repeats->Admit(RepeatKey(kind, message), engine->GetTime().UnscaledTime(), stackTrace)) return;
            tessel->Send(kind, fmt::format("type:{0} cond:{1} trace:{2}", kind, message, stackTrace), *fields);
        });
}

void TesselManager::Update() {
    if (!_repeats) return;
    // Waits until the limiter is idle, so the notice does not join a full queue and get dropped
    // itself. Only new drops are told: with 7 dropped and 4 already reported, it says 3.
    if (std::size_t dropped = _limiter->DroppedCount();
        dropped > _reportedDrops && _limiter->PendingCount() == 0 && _limiter->RunningCount() == 0) {
        _tessel->Send("Warning",
                      fmt::format("type:Warning cond:{0} remote-log records were dropped: too many were waiting trace:",
                                  dropped - _reportedDrops),
                      *_extraFields);
        _reportedDrops = dropped;
    }
    for (const auto& summary : _repeats->TakeClosed(GetEngine().GetTime().UnscaledTime())) {
        // Cuts at the first line feed only, so a message of several lines stays whole:
        // "Error\nA\nB" gives "Error" and "A\nB".
        auto split = summary.Key.find('\n');
        std::string kind = summary.Key.substr(0, split);
        std::string message = summary.Key.substr(split + 1);
        _tessel->Send(kind,
                      fmt::format("type:{0} cond:{1} (repeated {3} more times within {4} s) trace:{2}", kind, message,
                                  summary.Detail, summary.Repeats, _repeats->WindowSeconds()),
                      *_extraFields);
    }
}

std::size_t TesselManager::InFlightCount() const { return _limiter ? std::size_t(_limiter->RunningCount()) : 0; }

std::size_t TesselManager::QueuedCount() const { return _limiter ? _limiter->PendingCount() : 0; }

std::size_t TesselManager::DroppedCount() const { return _limiter ? _limiter->DroppedCount() : 0; }

std::size_t TesselManager::HeldBackCount() const { return _repeats ? _repeats->HeldBack() : 0; }

// The handler shares ownership of the client and holds a plain engine pointer, so without this it
// would go on sending after the component is gone.
void TesselManager::OnDestroy() {
    if (_consoleSubscription) engine::Console::Global().LogMessageReceived.Unsubscribe(_consoleSubscription);
    // Zero means no subscription, so a repeated call does nothing.
    _consoleSubscription = 0;
}

}  // namespace bexmoor
