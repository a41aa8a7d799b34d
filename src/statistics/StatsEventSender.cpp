#include "statistics/StatsEventSender.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <limits>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string_view>

#include "engine/core/Clock.h"
#include "engine/core/Exceptions.h"
#include "engine/platform/BoundedJson.h"
#include "engine/platform/Console.h"
#include "engine/platform/PlatformServices.h"
#include "framework/analytics/AnalyticsConstants.h"
#include "framework/analytics/AnalyticsErrors.h"
#include "framework/analytics/LumoAnalyticsBackend.h"
#include "framework/http/HttpErrors.h"
#include "framework/http/RequestCountLimiter.h"
#include "framework/tasks/LumoTaskCompletionSource.h"
#include "framework/tasks/LumoTasksUtilitys.h"
#include "framework/utils/DateTimeExtensions.h"
#include "progress/StaticConfigs.h"

namespace bexmoor {

namespace {

constexpr std::int64_t NoRow = 0;
constexpr std::int64_t Newest = std::numeric_limits<std::int64_t>::max();

// Whether values of `postfix` are whole numbers on the wire.
bool IsIntegerPostfix(std::string_view postfix) {
    for (const char* p :
         {lumo::AnalyticsConstants::UnsignedInt8Postfix, lumo::AnalyticsConstants::UnsignedInt16Postfix,
          lumo::AnalyticsConstants::UnsignedInt32Postfix, lumo::AnalyticsConstants::UnsignedInt64Postfix,
          lumo::AnalyticsConstants::SignedInt8Postfix, lumo::AnalyticsConstants::SignedInt16Postfix,
          lumo::AnalyticsConstants::SignedInt32Postfix, lumo::AnalyticsConstants::SignedInt64Postfix})
        if (postfix == p) return true;
    return false;
}

// A replayed value as the first attempt sent it: texts stay texts, a whole number of an integer
// postfix travels as a number again, an array keeps its elements.
lumo::AnalyticsValue ReplayValue(const StatParamEntry& entry) {
    if (entry.number || IsIntegerPostfix(entry.postfix)) {
        std::int64_t number = 0;
        const char* end = entry.date.data() + entry.date.size();
        auto [at, error] = std::from_chars(entry.date.data(), end, number);
        if (error == std::errc() && at == end && !entry.date.empty()) return number;
    }
    if (entry.postfix.rfind("/arr", 0) == 0 && !entry.date.empty() && entry.date.front() == '[') {
        nlohmann::json parsed;
        try {
            parsed = engine::ParseBoundedJson(entry.date);
        } catch (const engine::FormatException&) {
            return entry.date;  // not a list after all: it travels as the text it is
        }
        if (parsed.is_array()) {
            bool numbers =
                std::all_of(parsed.begin(), parsed.end(), [](const auto& v) { return v.is_number_integer(); });
            bool texts = std::all_of(parsed.begin(), parsed.end(), [](const auto& v) { return v.is_string(); });
            if (numbers) return parsed.get<std::vector<std::int64_t>>();
            if (texts) return parsed.get<std::vector<std::string>>();
        }
    }
    return entry.date;
}

// 32 lowercase hex digits from a generator seeded by the system's randomness.
std::string NewEventId() {
    static std::mutex mutex;
    static std::mt19937_64 random{[] {
        std::random_device device;
        return (std::uint64_t(device()) << 32) ^ device();
    }()};
    std::lock_guard lock(mutex);
    char text[33];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(random()),
                  static_cast<unsigned long long>(random()));
    return text;
}

// What a failed send says about the event.
struct Failure {
    // The server said no to this event: counts toward retiring it.
    bool Refused = false;
    // The server asked for a pause of this many seconds.
    std::optional<int> RetryAfterSeconds;
};

// Statuses of a server that is there but cannot take the event now (busy, rate-limited, its store
// or upstream down, too slow): the event is fine and goes again later.
bool IsBusyStatus(int status) {
    return status == 408 || status == 425 || status == 429 || status == 502 || status == 503 || status == 504;
}

// A refusal is the server saying no (it answered without success, with no busy status); no answer
// (status 0, a time-out, a dropped connection) and a busy answer are not.
Failure Classify(std::exception_ptr error) {
    while (error) {
        try {
            std::rethrow_exception(error);
        } catch (const engine::AggregateException& e) {
            error = e.InnerExceptions().empty() ? nullptr : e.InnerExceptions().front();
        } catch (const lumo::UnexpectedServerResponceException& e) {
            Failure failure;
            failure.RetryAfterSeconds = e.RetryAfterSeconds();
            if (e.StatusCode() >= 0)
                failure.Refused = e.StatusCode() != 0 && !IsBusyStatus(e.StatusCode());
            else  // raised without its status: the text says whether there was an answer
                failure.Refused = std::string(e.what()).find("Status: 0 ") == std::string::npos;
            return failure;
        } catch (...) {
            return {};
        }
    }
    return {};
}

// The entry as it travels from its first failure on: offline, dated once.
void MarkOffline(StatEntry& entry) {
    if (const auto* status = entry.Find(StatsEventSender::UserStatusKey); status && *status == "offline") return;
    entry.Set(StatsEventSender::UserStatusKey, "offline", lumo::AnalyticsConstants::DictionaryProject8Postfix);
    entry.Set(lumo::AnalyticsConstants::DateKey,
              std::to_string(lumo::DateTimeExtensions::ToUnixTimestamp(engine::Clock::Current().UtcNow())), "");
}

}  // namespace

struct StatsEventSender::State : std::enable_shared_from_this<State> {
    engine::PreferenceStore* Prefs = nullptr;
    std::unique_ptr<UnsentStatsQueue> Queue;
    std::shared_ptr<lumo::EngineHttpConnection> HttpSender;
    // One statistics request at a time, so the server receives events in the order they were
    // sent (a session's end before the next one's start).
    std::shared_ptr<lumo::RequestCountLimiter<lumo::HttpRequestPtr, lumo::HttpResponsePtr>> InOrder;
    std::unique_ptr<lumo::AnalyticsManager> AnaliticsManager;
    AcknowledgedHandler OnAcknowledged;

    // The event SendEvent is handing to the manager, and the row the backend stored it in.
    const lumo::IAnalyticsEvent* Staged = nullptr;
    std::int64_t StagedRow = NoRow;
    bool StagedDeferred = false;

    std::set<std::int64_t> InFlight;  // rows whose request is out
    std::size_t Deferred = 0;         // events only queued while the connection was backed up
    bool Resending = false;
    std::int64_t ReplayCursor = Newest;  // the replay goes on below this row

    // After a failure that was no refusal the queue is replayed again, later and later (in real
    // time, whatever the engine's clock does), until a send succeeds.
    double RetryDelaySeconds = MinRetryDelaySeconds;
    bool RetryScheduled = false;
    // Until then the server asked (Retry-After) for no requests: new events are only queued.
    std::chrono::steady_clock::time_point PausedUntil{};

    bool Paused() const { return std::chrono::steady_clock::now() < PausedUntil; }
    void RetryLater(std::optional<int> retryAfterSeconds);
    void TryResendEvents(std::int64_t below);
    void Acknowledged(std::int64_t row, const StatEntry& entry);
};

// Stores the staged event before the real backend sends it; passes replays through.
class StatsEventSender::WriteAheadBackend : public lumo::IAnalyticsBackend {
public:
    WriteAheadBackend(std::weak_ptr<State> state, std::shared_ptr<lumo::IAnalyticsBackend> inner)
        : _state(std::move(state)), _inner(std::move(inner)) {}

    lumo::TaskPtr<> RegisterEvent(lumo::AnalyticsEventPtr event) override {
        auto state = _state.lock();
        if (state && event && event.get() == state->Staged) {
            state->StagedRow = state->Queue->Append(StatEntry::FromEvent(*event));
            const bool backedUp = state->InOrder->PendingCount() >= MaxWaiting;
            if (backedUp || state->Paused()) {
                // The connection is backed up (a hanging server), or the server asked for a pause:
                // the event waits in the queue.
                state->StagedDeferred = true;
                if (state->Deferred++ == 0)
                    engine::Console::Global().Log(
                        backedUp ? "Statistics requests are backed up (" + std::to_string(MaxWaiting) +
                                       " waiting): new events wait in the unsent queue"
                                 : std::string("The statistics server asked for a pause: new events wait in the "
                                               "unsent queue"));
                return lumo::LumoTasksUtilitys::CompletedTask();
            }
            state->InFlight.insert(state->StagedRow);
        }
        return _inner->RegisterEvent(std::move(event));
    }

private:
    std::weak_ptr<State> _state;
    std::shared_ptr<lumo::IAnalyticsBackend> _inner;
};

StatsEventSender::StatsEventSender(std::vector<lumo::CommonEventParameterHook> commonEventParameters,
                                   std::shared_ptr<lumo::ITesselManager> tesselManager,
                                   engine::PlatformServices& platform, lumo::HttpSettings httpSettings,
                                   UnsentStatsQueue::Limits limits)
    : _state(std::make_shared<State>()) {
    _state->Prefs = &platform.Prefs();
    _state->Queue = std::make_unique<UnsentStatsQueue>(platform.Prefs(), limits);
    _state->HttpSender = std::make_shared<lumo::EngineHttpConnection>(httpSettings);
    _state->InOrder =
        std::make_shared<lumo::RequestCountLimiter<lumo::HttpRequestPtr, lumo::HttpResponsePtr>>(_state->HttpSender, 1);
    auto holder = std::make_shared<lumo::EventRequiredParametersHolder>(
        StaticConfigs::StatProjectId,
        lumo::AnalyticsConstants::GetEnvironmentByRuntimePlatform(platform.App().Platform()), platform.App().Version());
    auto backend = std::make_shared<lumo::LumoAnalyticsBackend>(
        lumo::AnalyticsConstants::StatsSendEndpointProd(platform.GetSettings()), _state->InOrder);
    auto writeAhead = std::make_shared<WriteAheadBackend>(_state, backend);
    _state->AnaliticsManager = std::make_unique<lumo::AnalyticsManager>(holder, writeAhead, std::move(tesselManager));
    for (auto& hook : commonEventParameters)
        _state->AnaliticsManager->CommonEventParameters().push_back(std::move(hook));
    engine::Console::Global().Log("Init StatsEventSender");
}

StatsEventSender::~StatsEventSender() {
    // The rows of the cancelled requests stay in the queue for the next start.
    if (_state && _state->InOrder) _state->InOrder->CancelAllRequests();
}

lumo::AnalyticsManager& StatsEventSender::Manager() { return *_state->AnaliticsManager; }
UnsentStatsQueue& StatsEventSender::Queue() { return *_state->Queue; }
bool StatsEventSender::IsResending() const { return _state->Resending; }
std::size_t StatsEventSender::DeferredCount() const { return _state->Deferred; }
std::size_t StatsEventSender::RequestsInFlight() const {
    return static_cast<std::size_t>(std::max(0, _state->InOrder->RunningCount())) + _state->InOrder->PendingCount();
}
void StatsEventSender::SetAcknowledgedHandler(AcknowledgedHandler handler) {
    _state->OnAcknowledged = std::move(handler);
}

lumo::TaskPtr<> StatsEventSender::SendEvent(std::shared_ptr<lumo::ValidatedAnalyticsEvent> analyticsEvent) {
    try {
        if (!analyticsEvent) throw engine::ArgumentNullException("analyticsEvent");
        analyticsEvent->AddStringParameter(UserStatusKey, "online", lumo::StringPostfixTypeLimit::Pd8);
        analyticsEvent->AddStringParameter(EventIdKey, NewEventId(), lumo::StringPostfixTypeLimit::String);
    } catch (...) {
        engine::Console::Global().LogError("A statistics event cannot be sent: " +
                                           engine::ExceptionMessage(std::current_exception()));
        return lumo::LumoTasksUtilitys::GetTaskWithError(std::current_exception());
    }
    State& state = *_state;
    state.Staged = analyticsEvent.get();
    state.StagedRow = NoRow;
    state.StagedDeferred = false;
    auto sent = state.AnaliticsManager->SendEvent(analyticsEvent);
    const std::int64_t row = state.StagedRow;
    const bool deferred = state.StagedDeferred;
    state.Staged = nullptr;

    std::weak_ptr<State> weak = _state;
    if (deferred) {
        // Queued, not sent: it goes out with the next replay, dated from now.
        StatEntry entry = StatEntry::FromEvent(*analyticsEvent);
        MarkOffline(entry);
        state.Queue->Replace(row, entry, 0);
        return sent;
    }
    sent->Done([weak, row, analyticsEvent] {
        if (auto s = weak.lock()) {
            s->Acknowledged(row, StatEntry::FromEvent(*analyticsEvent));
            s->TryResendEvents(Newest);
        }
    });
    sent->Fail([weak, row, analyticsEvent](std::exception_ptr error) {
        // The manager has reported the failure already; the event must not be lost.
        auto s = weak.lock();
        if (!s) return;  // the sender is gone: the stored row (if any) is replayed on a later start
        s->InFlight.erase(row);
        StatEntry entry = StatEntry::FromEvent(*analyticsEvent);
        MarkOffline(entry);
        const Failure failure = Classify(error);
        int refusals = failure.Refused ? 1 : 0;
        if (row != NoRow)
            s->Queue->Replace(row, entry, refusals);
        else
            s->Queue->Append(entry, refusals);  // failed before it could be stored (stamping, hooks)
        if (!failure.Refused) s->RetryLater(failure.RetryAfterSeconds);
    });
    return sent;
}

void StatsEventSender::State::Acknowledged(std::int64_t row, const StatEntry& entry) {
    RetryDelaySeconds = MinRetryDelaySeconds;
    InFlight.erase(row);
    Queue->Remove(row);
    if (OnAcknowledged) OnAcknowledged(entry);
}

void StatsEventSender::TryResendEvents() { _state->TryResendEvents(Newest); }

void StatsEventSender::State::RetryLater(std::optional<int> retryAfterSeconds) {
    const auto now = std::chrono::steady_clock::now();
    if (retryAfterSeconds) PausedUntil = std::max(PausedUntil, now + std::chrono::seconds(*retryAfterSeconds));
    if (RetryScheduled) return;
    const auto due = std::max(PausedUntil, now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                     std::chrono::duration<double>(RetryDelaySeconds)));
    RetryDelaySeconds = std::min(RetryDelaySeconds * 2, MaxRetryDelaySeconds);
    std::weak_ptr<State> weak = shared_from_this();
    try {
        auto wait = lumo::LumoTasksUtilitys::WaitWhile([due] { return std::chrono::steady_clock::now() < due; });
        RetryScheduled = true;
        wait->Done([weak] {
            if (auto s = weak.lock()) {
                s->RetryScheduled = false;
                if (s->Paused())
                    s->RetryLater(std::nullopt);  // a pause asked for after this wait began
                else
                    s->TryResendEvents(Newest);
            }
        });
    } catch (...) {
        // No frames to wait on (the engine is shutting down): the queue is replayed on a later start.
        RetryScheduled = false;
    }
}

void StatsEventSender::State::TryResendEvents(std::int64_t below) {
    if (Paused()) return;  // the retry after the pause replays the queue
    if (Resending) {
        // A replay is running: let it start again from the top when it gets there.
        ReplayCursor = std::max(ReplayCursor, below);
        return;
    }
    std::optional<UnsentStatsQueue::Row> row;
    for (row = Queue->NewestBefore(below); row && InFlight.count(row->Id); row = Queue->NewestBefore(row->Id)) {
    }
    if (!row) return;

    // An entry stored while its first request was out (the process was killed) is marked offline
    // now, once, so every later resend carries the same fields.
    StatEntry entry = row->Entry;
    MarkOffline(entry);
    if (!(entry == row->Entry)) Queue->Replace(row->Id, entry, row->Attempts);

    auto replay = std::make_shared<lumo::RawAnalitycsEvent>("Resend");
    try {
        for (const auto& p : entry.StatParamEntries) replay->AddEventParameter(p.key, ReplayValue(p), p.postfix, true);
    } catch (...) {
        engine::Console::Global().LogError("A queued statistics event cannot be replayed and is skipped: " +
                                           engine::ExceptionMessage(std::current_exception()));
        TryResendEvents(row->Id);
        return;
    }
    Resending = true;
    ReplayCursor = row->Id;
    const std::int64_t id = row->Id;
    const int attempts = row->Attempts;
    InFlight.insert(id);
    auto sent = AnaliticsManager->SendEvent(replay);
    std::weak_ptr<State> weak = shared_from_this();
    sent->Done([weak, id, entry] {
        auto s = weak.lock();
        if (!s) return;
        s->Resending = false;
        s->Acknowledged(id, entry);
        s->TryResendEvents(s->ReplayCursor);
    });
    sent->Fail([weak, id, entry, attempts](std::exception_ptr error) {
        auto s = weak.lock();
        if (!s) return;
        s->Resending = false;
        s->InFlight.erase(id);
        const Failure failure = Classify(error);
        if (!failure.Refused) {
            // No answer, or a busy one: the whole queue goes again later (or after the next
            // acknowledged event, whichever comes first).
            s->RetryLater(failure.RetryAfterSeconds);
            return;
        }
        if (attempts + 1 >= PoisonRefusals) {
            const std::string* type = entry.Find(lumo::AnalyticsConstants::TypeKey);
            std::string report = "A queued statistics event (" + (type ? *type : std::string("no type")) +
                                 ") was refused " + std::to_string(attempts + 1) +
                                 " times and is retired: " + engine::ExceptionMessage(error) +
                                 " Entry: " + entry.ToJson();
            // A warning: the game's console bridge takes it to the remote log (one report).
            engine::Console::Global().LogWarning(report);
            s->Queue->Remove(id);
        } else {
            s->Queue->Replace(id, entry, attempts + 1);
        }
        // Go on past it with the older entries.
        s->TryResendEvents(s->ReplayCursor);
    });
}

}  // namespace bexmoor
