#pragma once
// StatsEventSender: sends the game's statistics events through its own analytics manager, with a
// write-ahead queue of unsent events (UnsentStatsQueue, "notsendedevents"):
//
// - Every event gets, at its first attempt, an "event_id/s" of 32 lowercase hex digits. It and
//   every other field stay as they were through every resend, except "user_status/pd8" (set to
//   "offline") and "date" (the time the event first failed), so a server dedupes on ("uid",
//   "event_id"). Events queued by older builds have no event_id and travel as they were stored.
// - An event is stored in the queue once stamped, before its request leaves, and removed when the
//   server acknowledges it: a process killed with events in flight sends them on a later start.
// - After each acknowledged event the queue is replayed, newest entry first, one request at a
//   time. An entry the server refuses (it answers, but not with success nor with a busy status)
//   is passed over for the rest of that replay and retired, with one warning (the remote log's
//   report), after PoisonRefusals refusals. A missing answer (no network, time-out) or a busy one
//   (408, 425, 429, 502, 503, 504) counts nothing: it ends the replay, and the queue is replayed
//   again after a back-off in real time (MinRetryDelaySeconds, doubling up to
//   MaxRetryDelaySeconds, and never before a Retry-After the server sent; meanwhile new events are
//   only queued), for as long as the session lasts.
// - The queue keeps at most about 1,000 events / 5 MB (the oldest go, counted); while more than
//   MaxWaiting requests wait for the connection, new events are only queued.
//
//   StatsEventSender sender(hooks, tessel, platform);
//   sender.SendEvent(std::make_shared<lumo::ValidatedAnalyticsEvent>("registration"));
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/analytics/AnalyticsManager.h"
#include "framework/analytics/ValidatedAnalyticsEvent.h"
#include "framework/http/EngineHttpConnection.h"
#include "framework/remotelog/ITesselManager.h"
#include "statistics/SavedStatsEvents.h"

namespace engine {
class PlatformServices;
class PreferenceStore;
}  // namespace engine

namespace bexmoor {

class StatsEventSender {
public:
    static constexpr const char* SAVED_NOTSENDED_STAT_EVENTS_KEY = "notsendedevents";
    static constexpr const char* UserStatusKey = "user_status";
    static constexpr const char* EventIdKey = "event_id";
    // Refusals after which a queued entry is retired.
    static constexpr int PoisonRefusals = 5;
    // The back-off between replays after failures that were no refusal, in seconds.
    static constexpr double MinRetryDelaySeconds = 1;
    static constexpr double MaxRetryDelaySeconds = 60;
    // Requests waiting for the connection beyond which new events are only queued.
    static constexpr std::size_t MaxWaiting = 32;

    // A statistics exchange that takes longer is given up and its event stays queued.
    static constexpr engine::TimeSpan DefaultRequestTimeout{0, 0, 0, 15};

    // Called with every entry the server acknowledged (a direct send or a replay).
    using AcknowledgedHandler = std::function<void(const StatEntry&)>;

    // Builds the connection, the production backend and the manager (project "Kavu_bexmoor",
    // this platform's environment, the app's version), appends `commonEventParameters` and opens
    // the queue (moving an older build's queue document into rows).
    StatsEventSender(std::vector<lumo::CommonEventParameterHook> commonEventParameters,
                     std::shared_ptr<lumo::ITesselManager> tesselManager, engine::PlatformServices& platform,
                     lumo::HttpSettings httpSettings = lumo::HttpSettings(DefaultRequestTimeout),
                     UnsentStatsQueue::Limits limits = {});
    // Requests still running are cancelled; their events stay queued.
    ~StatsEventSender();
    StatsEventSender(const StatsEventSender&) = delete;
    StatsEventSender& operator=(const StatsEventSender&) = delete;

    // Adds "user_status/pd8" = "online" and "event_id/s", stores the event and sends it. The task
    // follows the send (never throws): rejected when the send failed (the event stays queued,
    // marked offline), resolved when acknowledged or when it was only queued (too many waiting).
    lumo::TaskPtr<> SendEvent(std::shared_ptr<lumo::ValidatedAnalyticsEvent> analyticsEvent);
    // Starts a replay of the queue from its newest entry (nothing when empty or one is running).
    void TryResendEvents();
    void SetAcknowledgedHandler(AcknowledgedHandler handler);

    lumo::AnalyticsManager& Manager();
    UnsentStatsQueue& Queue();
    // Whether a replay is in flight.
    bool IsResending() const;
    // Requests running and waiting for the connection (at most 1 + MaxWaiting).
    std::size_t RequestsInFlight() const;
    // Events only queued, not sent, because the connection was backed up.
    std::size_t DeferredCount() const;

private:
    struct State;
    class WriteAheadBackend;
    std::shared_ptr<State> _state;
};

}  // namespace bexmoor
