#pragma once
// StatsEventSender: sends the game's statistics events, one request at a time, through its own analytics manager and
// keeps every event that fails in the unsent-event queue ("notsendedevents"), marked "offline"
// with the failure time. After each successful send the queue is replayed, newest entry first,
// one request at a time; an entry leaves the queue only when its replay succeeded.
//
//   StatsEventSender sender(hooks, tessel, platform);
//   sender.SendEvent(std::make_shared<lumo::ValidatedAnalyticsEvent>("registration"));
#include <memory>
#include <string>
#include <vector>

#include "framework/analytics/AnalyticsManager.h"
#include "framework/analytics/ValidatedAnalyticsEvent.h"
#include "framework/http/EngineHttpConnection.h"
#include "framework/remotelog/ITesselManager.h"

namespace engine {
class PlatformServices;
class PreferenceStore;
}  // namespace engine

namespace bexmoor {

class StatsEventSender {
public:
    static constexpr const char* SAVED_NOTSENDED_STAT_EVENTS_KEY = "notsendedevents";
    static constexpr const char* UserStatusKey = "user_status";

    // A statistics exchange that takes longer is given up and its event queued.
    static constexpr engine::TimeSpan DefaultRequestTimeout = lumo::HttpSettings::DefaultTimeout;

    // Builds the connection, the production backend and the manager (project "Kavu_bexmoor",
    // this platform's environment, the app's version) and appends `commonEventParameters`.
    StatsEventSender(std::vector<lumo::CommonEventParameterHook> commonEventParameters,
                     std::shared_ptr<lumo::ITesselManager> tesselManager, engine::PlatformServices& platform,
                     lumo::HttpSettings httpSettings = lumo::HttpSettings(DefaultRequestTimeout));
    // Requests still running are cancelled; their events are queued.
    ~StatsEventSender();
    StatsEventSender(const StatsEventSender&) = delete;
    StatsEventSender& operator=(const StatsEventSender&) = delete;

    // Adds "user_status/pd8" = "online" and sends. The task follows the send (never throws):
    // on failure the event is queued before the task is rejected; on success the queue replays.
    lumo::TaskPtr<> SendEvent(std::shared_ptr<lumo::ValidatedAnalyticsEvent> analyticsEvent);
    // Replays the newest queued entry (nothing when the queue is empty or a replay is running).
    void TryResendEvents();

    lumo::AnalyticsManager& Manager();
    // Whether a replay is in flight.
    bool IsResending() const;

private:
    struct State;
    static void AddNotSendedEntry(engine::PreferenceStore& prefs, const lumo::IAnalyticsEvent& analyticsEvent);
    std::shared_ptr<State> _state;
};

}  // namespace bexmoor
