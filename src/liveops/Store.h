#pragma once
// The live-ops service's storage, behind one interface: the events the game posts, its error
// logs and the configurations the service serves, plus the summaries the dashboard shows.
// SqliteStore is the embedded default; PostgresStore serves deployments beyond one machine.
//
// Every write runs in one transaction and returns only once it is committed (durable): a caller
// that acknowledges after a write never acknowledges something a crash can take back. Failures
// throw StoreError; the store stays usable. The dashboard's summaries are rollup tables the
// same transaction updates, so reading them costs the same with ten events or ten million.
//
//   auto store = liveops::OpenStore(  // liveops/OpenStore.h
//       "sqlite:/var/lib/bexmoor-liveops/liveops.db");
//   auto result = store->AddEvents({event});
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace liveops {

struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One validated statistics event. The dashboard's columns are taken out of the body at ingest.
struct EventRecord {
    std::int64_t ReceivedAtMs = 0;
    std::string Day;                        // UTC day of receipt, YYYY-MM-DD
    std::string Type;                       // "type"
    std::string Uid;                        // "uid" ("" when absent)
    std::string EventId;                    // "event_id/s" ("" when absent: stored without dedup)
    std::optional<std::int64_t> SessionId;  // "session_id/ui64"
    std::optional<std::int64_t> Level;      // "total_playing_levels_completed/ui32"
    std::string Reason;                     // "reason/td16"
    std::optional<std::int64_t> Stars;      // "stars/ui8"
    std::string Body;                       // the event object, compact JSON
};

// One error-log record of /addlog.
struct LogRecord {
    std::int64_t Id = 0;  // assigned by the store
    std::int64_t ReceivedAtMs = 0;
    std::string ProtocolVersion;  // "1" or "2"
    std::string Project;
    std::string Type;
    std::string Uid;
    std::string Log;
    std::string FieldsJson;  // every field as sent, a JSON object
};

// One configuration the service serves.
struct ConfigRecord {
    std::string Key;  // the answer's map key ("main", "skins", ...)
    std::string Ident;
    std::string ProjectIdent;
    std::string Data;  // the configuration's JSON text
    std::int64_t Revision = 0;
    std::int64_t UpdatedAtMs = 0;
};

// The outcome of a store's latest write, for IStore::Problem. Thread-safe.
class WriteHealth {
public:
    // Runs the write `f`, noting whether it threw a StoreError (which it passes on).
    template <class F>
    auto Track(F&& f) -> decltype(f()) {
        try {
            if constexpr (std::is_void_v<decltype(f())>) {
                f();
                Note("");
            } else {
                auto result = f();
                Note("");
                return result;
            }
        } catch (const StoreError& e) {
            Note(e.what());
            throw;
        }
    }
    std::string LastFailure() const;

private:
    void Note(std::string failure);
    mutable std::mutex _mutex;
    std::string _failure;
};

// A dashboard session as stored: the cookie value only as its SHA-256.
struct SessionRecord {
    std::string IdHash;
    std::string Csrf;
    std::int64_t ExpiresAtMs = 0;
};

struct IngestResult {
    int Stored = 0;
    int Duplicates = 0;  // resends of events already held
};

struct DayActivity {
    std::string Day;
    std::int64_t Sessions = 0;  // session_start events
    std::int64_t Players = 0;   // distinct uids with any event
};

struct TypeCount {
    std::string Type;
    std::int64_t Count = 0;
};

struct FunnelStep {
    std::int64_t Level = 0;
    std::int64_t Started = 0;
    std::int64_t Finished = 0;  // reason "won"
    std::int64_t Stars = 0;     // sum of the finished runs' stars
};

class IStore {
public:
    virtual ~IStore() = default;

    // Stores the events in one transaction; an event whose (uid, event id) is already held is
    // counted as a duplicate and not stored again.
    virtual IngestResult AddEvents(const std::vector<EventRecord>& events) = 0;
    virtual void AddLog(const LogRecord& record) = 0;

    // The configurations, by key.
    virtual std::vector<ConfigRecord> Configs() = 0;
    // Stores each of `configs` whose key the store does not hold yet (all of them at the first
    // start; at a later one, a configuration the game has begun to ship since) and returns the
    // keys it added. A held key keeps its data, edits included.
    virtual std::vector<std::string> SeedConfigs(const std::vector<ConfigRecord>& configs) = 0;
    // Replaces the data of `key` if its revision is still `expectedRevision`; returns the new
    // revision, or nullopt when someone saved in between (or the key is unknown).
    virtual std::optional<std::int64_t> SaveConfig(const std::string& key, const std::string& data,
                                                   std::int64_t expectedRevision, std::int64_t nowMs) = 0;

    // ---- what several services on one store share ----
    // Stores a new dashboard session, dropping the expired ones and the oldest beyond `keep`.
    virtual void AddSession(const SessionRecord& session, std::size_t keep, std::int64_t nowMs) = 0;
    // The live session whose id hashes to `idHash`.
    virtual std::optional<SessionRecord> FindSession(const std::string& idHash, std::int64_t nowMs) = 0;
    virtual void DeleteSession(const std::string& idHash) = 0;
    // Notes that the service `node` is alive at `nowMs`; returns how many services were alive in
    // the last NodeLifetimeMs, itself included (1 on a store only one service can own).
    virtual int Heartbeat(const std::string& node, std::int64_t nowMs) = 0;
    static constexpr std::int64_t NodeLifetimeMs = 5000;
    // Calls `changed` from a thread of the store's whenever a service saved or added a
    // configuration (this one included), and once a lost watch is back (a save may have passed
    // unseen). An empty function ends the watch and joins its thread: call that before what
    // `changed` touches goes. A store only one service can own never calls it.
    virtual void WatchConfigs(std::function<void()> changed) = 0;

    // Why the store cannot take writes now ("" when it can): its latest write failed and none
    // succeeded since, or it does not answer. What /healthz reports.
    virtual std::string Problem() = 0;

    // ---- the dashboard's summaries (read from rollups kept as events are stored) ----
    virtual std::vector<DayActivity> ActivityPerDay(int days) = 0;  // newest day last
    virtual std::vector<TypeCount> EventsPerType() = 0;
    virtual std::vector<FunnelStep> LevelFunnel() = 0;
    virtual std::vector<LogRecord> LatestLogs(int limit) = 0;
    virtual std::int64_t CountEvents(const std::string& type) = 0;  // "" counts every event
    virtual std::int64_t CountLogs() = 0;
    // Calls `row` for every event, oldest first, until it returns false.
    virtual void ForEachEvent(const std::function<bool(std::int64_t id, const EventRecord&)>& row) = 0;
};

// `text` with every byte sequence that is not UTF-8, and every NUL, replaced by U+FFFD: what
// both stores keep as text.
std::string StorableText(std::string_view text);
// The longest start of the UTF-8 `text` of at most `maxBytes` bytes that does not end inside a
// character (what a cut text shows).
std::string Utf8Prefix(std::string_view text, std::size_t maxBytes);

}  // namespace liveops
