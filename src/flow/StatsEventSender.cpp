/*
 * Sends events through one analytics manager and stores the failed ones for a later replay. A
 * success in SendEvent starts a replay, which sends the last queued entry as a raw event, removes
 * it once delivered and goes on to the next until the queue is empty or a replay fails. Callbacks
 * can outlive the sender, so they hold the shared state weakly. The preference store is held as a
 * plain pointer and has to outlive them.
 */
#include "flow/StatsEventSender.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "engine/core/Clock.h"
#include "engine/platform/Console.h"
#include "engine/platform/PlatformServices.h"
#include "flow/SavedStatsEvents.h"
#include "framework/analytics/AnalyticsConstants.h"
#include "framework/analytics/LumoAnalyticsBackend.h"
#include "framework/http/RequestCountLimiter.h"
#include "framework/tasks/LumoTasksUtilitys.h"
#include "progress/StaticConfigs.h"

namespace bexmoor {

namespace {

// A replayed value: texts stay texts (numbers travel as text); an array keeps its elements.
lumo::AnalyticsValue ReplayValue(const StatParamEntry& entry) {
    // The queue stores values as text, so an array is recognised by its postfix and opening
    // bracket. The parse is told not to throw: text that is not valid JSON falls through to the
    // last return.
    if (entry.postfix.rfind("/arr", 0) == 0 && !entry.date.empty() && entry.date.front() == '[') {
        auto parsed = nlohmann::json::parse(entry.date, nullptr, false);
        if (parsed.is_array()) {
            // all_of is true for an empty array, so [] becomes an integer list, as [1,2] does;
            // ["a"] becomes a list of texts, and [1,"a"] matches neither and goes out as plain
            // text.
            bool numbers =
                std::all_of(parsed.begin(), parsed.end(), [](const auto& v) { return v.is_number_integer(); });
            bool texts = std::all_of(parsed.begin(), parsed.end(), [](const auto& v) { return v.is_string(); });
            if (numbers) return parsed.get<std::vector<std::int64_t>>();
            if (texts) return parsed.get<std::vector<std::string>>();
        }
    }
    return entry.date;
}

// Removes the replayed entry: it sat at `index` when sent, and entries are only appended
// meanwhile; should the queue have changed otherwise, the newest equal entry goes.
void RemoveSentEntry(engine::PreferenceStore& prefs, std::size_t index, const StatEntry& sent) {
    const std::string key = StatsEventSender::SAVED_NOTSENDED_STAT_EVENTS_KEY;
    // Loaded afresh, because failed events may have been appended during the send. With 3 entries
    // and index 2 sent, one failure makes it 4 entries and index 2 is still the sent one.
    auto queue = SavedStatsEvents::Load(prefs, key);
    auto& events = queue.Events;
    if (index < events.size() && events[index] == sent) {
        events.erase(events.begin() + static_cast<std::ptrdiff_t>(index));
    } else {
        auto it = std::find(events.rbegin(), events.rend(), sent);
        if (it == events.rend()) {
            engine::Console::Global().LogWarning("The replayed statistics event is no longer in the queue.");
            return;
        }
        // base() of a reverse iterator points one past its element, so it is advanced first: for a
        // match at position 2, it.base() is position 3 and std::next(it).base() is position 2.
        events.erase(std::next(it).base());
    }
    if (events.empty()) {
        prefs.DeleteKey(key);
        prefs.Save();
    } else {
        queue.Save(prefs, key);
    }
}

}  // namespace

// Owned by a shared_ptr so that callbacks can check through a weak pointer whether the sender
// still exists; shared_from_this in TryResendEvents relies on that ownership.
struct StatsEventSender::State : std::enable_shared_from_this<State> {
    engine::PreferenceStore* Prefs = nullptr;
    std::shared_ptr<lumo::EngineHttpConnection> HttpSender;
    // One statistics request at a time, so the server receives events in the order they were
    // sent (a session's end before the next one's start).
    std::shared_ptr<lumo::RequestCountLimiter<lumo::HttpRequestPtr, lumo::HttpResponsePtr>> InOrder;
    std::unique_ptr<lumo::AnalyticsManager> AnaliticsManager;
    bool Resending = false;

    void TryResendEvents();
};

StatsEventSender::StatsEventSender(std::vector<lumo::CommonEventParameterHook> commonEventParameters,
                                   std::shared_ptr<lumo::ITesselManager> tesselManager,
                                   engine::PlatformServices& platform, lumo::HttpSettings httpSettings)
    : _state(std::make_shared<State>()) {
    _state->Prefs = &platform.Prefs();
    _state->HttpSender = std::make_shared<lumo::EngineHttpConnection>(httpSettings);
    _state->InOrder =
        std::make_shared<lumo::RequestCountLimiter<lumo::HttpRequestPtr, lumo::HttpResponsePtr>>(_state->HttpSender, 1);
    auto holder = std::make_shared<lumo::EventRequiredParametersHolder>(
        StaticConfigs::StatProjectId,
        lumo::AnalyticsConstants::GetEnvironmentByRuntimePlatform(platform.App().Platform()), platform.App().Version());
    auto backend = std::make_shared<lumo::LumoAnalyticsBackend>(
        lumo::AnalyticsConstants::StatsSendEndpointProd(platform.GetSettings()), _state->InOrder);
    _state->AnaliticsManager = std::make_unique<lumo::AnalyticsManager>(holder, backend, std::move(tesselManager));
    for (auto& hook : commonEventParameters)
        _state->AnaliticsManager->CommonEventParameters().push_back(std::move(hook));
    engine::Console::Global().Log("Init StatsEventSender");
}

StatsEventSender::~StatsEventSender() {
    // Cancel while everything the failure path needs is still here: those events get queued.
    if (_state && _state->InOrder) _state->InOrder->CancelAllRequests();
}

lumo::AnalyticsManager& StatsEventSender::Manager() { return *_state->AnaliticsManager; }
bool StatsEventSender::IsResending() const { return _state->Resending; }

lumo::TaskPtr<> StatsEventSender::SendEvent(std::shared_ptr<lumo::ValidatedAnalyticsEvent> analyticsEvent) {
    // A null event or a failure to add the mark ends here as a rejected task; the manager is not
    // called and nothing is queued.
    try {
        if (!analyticsEvent) throw engine::ArgumentNullException("analyticsEvent");
        analyticsEvent->AddStringParameter(UserStatusKey, "online", lumo::StringPostfixTypeLimit::Pd8);
    } catch (...) {
        engine::Console::Global().LogError("A statistics event cannot be sent: " +
                                           engine::ExceptionMessage(std::current_exception()));
        return lumo::LumoTasksUtilitys::GetTaskWithError(std::current_exception());
    }
    auto sent = _state->AnaliticsManager->SendEvent(analyticsEvent);
    std::weak_ptr<State> weak = _state;
    sent->Done([weak] {
        if (auto state = weak.lock()) state->TryResendEvents();
    });
    // Captures the store and the event instead of the state, so the event can be queued even when
    // the state is gone.
    sent->Fail([prefs = _state->Prefs, analyticsEvent](std::exception_ptr) {
        // The manager has reported the failure already; the event must not be lost.
        try {
            analyticsEvent->AddStringParameter(UserStatusKey, "offline", lumo::StringPostfixTypeLimit::Pd8, true);
            analyticsEvent->SetEventDate(engine::Clock::Current().UtcNow(), true);
        } catch (...) {
            engine::Console::Global().LogError("A failed statistics event is queued unmarked: " +
                                               engine::ExceptionMessage(std::current_exception()));
        }
        AddNotSendedEntry(*prefs, *analyticsEvent);
    });
    return sent;
}

void StatsEventSender::TryResendEvents() { _state->TryResendEvents(); }

void StatsEventSender::State::TryResendEvents() {
    if (Resending) return;  // one replay at a time: two would send the same entry twice
    auto queue = SavedStatsEvents::Load(*Prefs, SAVED_NOTSENDED_STAT_EVENTS_KEY);
    if (queue.Events.empty()) return;
    // Later failures are appended behind this entry, so its index stays valid during the send. The
    // move empties only the loaded copy; the stored queue keeps the entry until RemoveSentEntry
    // runs.
    std::size_t index = queue.Events.size() - 1;
    StatEntry entry = std::move(queue.Events[index]);

    auto replay = std::make_shared<lumo::RawAnalitycsEvent>("Resend");
    try {
        for (const auto& p : entry.StatParamEntries) replay->AddEventParameter(p.key, ReplayValue(p), p.postfix, true);
    } catch (...) {
        engine::Console::Global().LogError("A queued statistics event cannot be replayed and stays queued: " +
                                           engine::ExceptionMessage(std::current_exception()));
        return;
    }
    // Raised after the event is built, so the early return above cannot leave it set, and before
    // the send, so no callback can clear it too soon.
    Resending = true;
    auto sent = AnaliticsManager->SendEvent(replay);
    std::weak_ptr<State> weak = shared_from_this();
    // The removal does not depend on the state: a delivered entry must leave the queue even when
    // the sender is gone, or it would be sent again. The flag drops before the next call, which
    // would otherwise return at once.
    sent->Done([weak, prefs = Prefs, index, entry] {
        RemoveSentEntry(*prefs, index, entry);
        if (auto state = weak.lock()) {
            state->Resending = false;
            state->TryResendEvents();
        }
    });
    // The entry never left the store, so there is nothing to queue again; the chain stops until
    // the next successful send or a direct call.
    sent->Fail([weak](std::exception_ptr) {
        if (auto state = weak.lock()) state->Resending = false;
    });
}

// Rewrites the whole stored queue with the event at its end, which keeps the oldest-first order
// that the replay index relies on.
void StatsEventSender::AddNotSendedEntry(engine::PreferenceStore& prefs, const lumo::IAnalyticsEvent& analyticsEvent) {
    auto queue = SavedStatsEvents::Load(prefs, SAVED_NOTSENDED_STAT_EVENTS_KEY);
    queue.Events.push_back(StatEntry::FromEvent(analyticsEvent));
    queue.Save(prefs, SAVED_NOTSENDED_STAT_EVENTS_KEY);
}

}  // namespace bexmoor
