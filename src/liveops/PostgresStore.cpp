/*
 * Keeps events, logs, sessions and configurations in PostgreSQL through libpq, using a pool of
 * connections. A call that reads or writes takes a Lease, runs prepared statements on its
 * Connection and hands it back; a Lease that ends after Begin without Commit rolls back. Events go
 * to one table per day when the schema is partitioned, and the rollups change in the same
 * transaction. A separate thread listens on its own connection for configuration changes. _mutex
 * guards the pool, _daysMutex the set of days already made.
 */
#include "liveops/internal/PostgresStore.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <map>
#include <random>
#include <regex>

#include "liveops/internal/StoreSchema.h"

namespace liveops {

namespace {

using Param = std::optional<std::string>;

Param P(const std::string& s) { return s; }
Param P(std::int64_t v) { return std::to_string(v); }
Param P(const std::optional<std::int64_t>& v) { return v ? Param(std::to_string(*v)) : Param(); }
// An empty event id is stored as NULL, and Text reads NULL back as an empty string, so the round
// trip changes nothing.
Param NullIfEmpty(const std::string& s) { return s.empty() ? Param() : Param(s); }

// Tells every service watching the configurations (WatchConfigs) that one changed.
constexpr const char* NotifyConfigs = "SELECT pg_notify('liveops_configs', $1)";

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

std::int64_t Int(PGresult* r, int row, int column) {
    if (PQgetisnull(r, row, column)) return 0;
    return std::stoll(PQgetvalue(r, row, column));
}
std::optional<std::int64_t> OptInt(PGresult* r, int row, int column) {
    if (PQgetisnull(r, row, column)) return std::nullopt;
    return std::stoll(PQgetvalue(r, row, column));
}
std::string Text(PGresult* r, int row, int column) {
    return std::string(PQgetvalue(r, row, column), std::size_t(PQgetlength(r, row, column)));
}

}  // namespace

// One libpq session with its own prepared statements and rollup shard. It serves one thread at a
// time, which the pool ensures by lending it to a single Lease.
class PostgresStore::Connection {
public:
    explicit Connection(const std::string& conninfo) : _conn(PQconnectdb(conninfo.c_str())) {
        if (!_conn || PQstatus(_conn) != CONNECTION_OK) {
            // Copied before PQfinish, which frees the text that PQerrorMessage points to. The
            // destructor does not run when a constructor throws, so the session is closed here.
            std::string message = _conn ? PQerrorMessage(_conn) : "out of memory";
            PQfinish(_conn);
            throw StoreError("postgresql: cannot connect: " + message);
        }
    }
    ~Connection() { PQfinish(_conn); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool Broken() const { return PQstatus(_conn) != CONNECTION_OK; }
    // The rollup shard this connection adds to: connections of one service differ, and those of
    // services on one database start at random places.
    std::int64_t Shard() const { return _shard; }

    void Exec(const char* sql) {
        Result r(PQexec(_conn, sql));
        Check(r.get(), sql);
    }
    // Runs the prepared form of `sql` with `params` (NULL where absent).
    Result Run(const char* sql, const std::vector<Param>& params) {
        // The map is keyed by the address of the SQL text, not its contents, so callers must pass
        // constants that live as long as the connection. A temporary string could reuse an address
        // and run the wrong statement.
        auto it = _prepared.find(sql);
        if (it == _prepared.end()) {
            std::string name = "s" + std::to_string(_prepared.size());
            Result prepared(PQprepare(_conn, name.c_str(), sql, int(params.size()), nullptr));
            Check(prepared.get(), sql);
            it = _prepared.emplace(sql, name).first;
        }
        std::vector<const char*> values;
        values.reserve(params.size());
        for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
        Result r(PQexecPrepared(_conn, it->second.c_str(), int(values.size()), values.data(), nullptr, nullptr, 0));
        Check(r.get(), sql);
        return r;
    }

private:
    void Check(PGresult* r, const char* sql) {
        auto status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
        std::string message = r ? PQresultErrorMessage(r) : PQerrorMessage(_conn);
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
        throw StoreError("postgresql: " + message + " (in: " + std::string(sql).substr(0, 60) + ")");
    }
    PGconn* _conn;
    std::map<const char*, std::string> _prepared;
    std::int64_t _shard = NextShard();

    static std::int64_t NextShard() {
        // The start is random per process and the counter is shared by its connections. With 8
        // shards and a start of 6, connections get 6, 7, 0, 1 and so on.
        static std::atomic<std::int64_t> next{std::random_device{}() % schema::RollupShards};
        return next++ % schema::RollupShards;
    }
};

// A connection taken from the pool for one request; back to the pool when done, dropped when it
// broke (the next Take makes a new one).
class PostgresStore::Lease {
public:
    explicit Lease(PostgresStore& store) : _store(store), _c(store.Take()) {}
    // Runs on every way out, also while an exception passes, so a failed ROLLBACK is swallowed;
    // throwing here would end the program. A broken connection is dropped first, and Give is then
    // called with null because the slot must be freed either way.
    ~Lease() {
        if (_inTransaction) {
            try {
                _c->Exec("ROLLBACK");
            } catch (const StoreError&) {
            }
        }
        if (_c->Broken()) _c.reset();
        _store.Give(std::move(_c));
    }
    Connection* operator->() { return _c.get(); }
    void Begin() {
        _c->Exec("BEGIN");
        _inTransaction = true;
    }
    void Commit() {
        _c->Exec("COMMIT");
        _inTransaction = false;
    }

private:
    PostgresStore& _store;
    std::unique_ptr<Connection> _c;
    bool _inTransaction = false;
};

namespace {

// The day after the UTC day `day` (YYYY-MM-DD); "" when `day` is no such day.
std::string NextDay(const std::string& day) {
    static const std::regex form(R"(\d{4}-\d{2}-\d{2})");
    if (!std::regex_match(day, form)) return {};
    std::tm tm{};
    tm.tm_year = std::stoi(day.substr(0, 4)) - 1900;
    tm.tm_mon = std::stoi(day.substr(5, 2)) - 1;
    // One day too many is left for timegm to normalise: 31 December becomes 32 December, which
    // comes out as 1 January. timegm reads the fields as UTC, where mktime would apply the local
    // zone.
    tm.tm_mday = std::stoi(day.substr(8, 2)) + 1;
    std::time_t t = timegm(&tm);
    std::tm next{};
    gmtime_r(&t, &next);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &next);
    return text;
}

}  // namespace

// Prepares the schema on the first connection, then fills the pool. The order matters: the tables
// come before the question whether events is partitioned, and that comes before the default and
// daily partitions.
PostgresStore::PostgresStore(std::string conninfo, int poolSize) : _conninfo(std::move(conninfo)) {
    auto first = std::make_unique<Connection>(_conninfo);
    first->Exec("SET client_min_messages = warning");
    // Several services starting at once on a new database make its tables once.
    first->Exec("SELECT pg_advisory_lock(336633)");
    try {
        first->Exec(schema::PostgresEvents);
        first->Exec(schema::PostgresTables().c_str());
        _partitioned = Int(first->Run(schema::EventsArePartitioned, {}).get(), 0, 0) > 0;
        if (_partitioned) first->Exec("CREATE TABLE IF NOT EXISTS events_other PARTITION OF events DEFAULT");
        // The rollups of a database made before them, built once.
        first->Exec("BEGIN");
        // Check and rebuild share one transaction, so a start that dies halfway leaves nothing
        // half built.
        Result made = first->Run(schema::RollupsMade, {});
        if (Int(made.get(), 0, 0) == 0)
            for (const char* sql : schema::RebuildRollups) first->Exec(sql);
        first->Exec("COMMIT");
    } catch (...) {
        // Closing the session releases the advisory lock and undoes an open transaction, so a
        // waiting service can go on.
        first.reset();
        throw;
    }
    first->Exec("SELECT pg_advisory_unlock(336633)");
    if (_partitioned) {
        // Today's and tomorrow's tables, made ahead of their first events.
        std::string today = UtcDay(std::time(nullptr));
        MakeDay(*first, today);
        MakeDay(*first, NextDay(today));
    }
    _idle.push_back(std::move(first));
    for (int i = 1; i < poolSize; ++i) _idle.push_back(std::make_unique<Connection>(_conninfo));
    _slots = poolSize;
}

// Stops and joins the watcher; destroying a joinable std::thread would end the program.
PostgresStore::~PostgresStore() { WatchConfigs(nullptr); }

std::string PostgresStore::UtcDay(std::time_t t) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
    return text;
}

// Makes the table of one day unless this process has dealt with that day before. The upper bound
// of a range partition is exclusive, so the next day serves as the end. The mutex is not held
// during the CREATE, so two threads may both send it, which is what IF NOT EXISTS is for.
void PostgresStore::MakeDay(Connection& c, const std::string& day) {
    const std::string next = NextDay(day);
    if (next.empty()) return;  // no day: the row goes to the table of other days
    {
        std::lock_guard lock(_daysMutex);
        if (_days.count(day)) return;
    }
    // The name and bounds come from a checked YYYY-MM-DD text alone.
    std::string name = "events_" + day;
    std::replace(name.begin(), name.end(), '-', '_');
    try {
        c.Exec(("CREATE TABLE IF NOT EXISTS " + name + " PARTITION OF events FOR VALUES FROM ('" + day + "') TO ('" +
                next + "')")
                   .c_str());
    } catch (const StoreError&) {
        // Another service made it at the same moment; a real failure shows at the insert.
        if (c.Broken()) throw;
    }
    std::lock_guard lock(_daysMutex);
    _days.insert(day);
}

std::unique_ptr<PostgresStore::Connection> PostgresStore::Take() {
    std::unique_lock lock(_mutex);
    // A caller may go on when a connection is idle or the pool is below its size, as after a
    // broken one was dropped: with 4 slots, 3 lent out and none idle, there is room for a new one.
    // A thread must not take a second Lease while it holds one, or it may wait for itself.
    _available.wait(lock, [this] { return !_idle.empty() || _slots > _outstanding + int(_idle.size()); });
    ++_outstanding;
    if (!_idle.empty()) {
        auto c = std::move(_idle.back());
        _idle.pop_back();
        return c;
    }
    // Connecting can be slow, so it happens outside the lock. The increment above has already
    // claimed the slot, which is given back if connecting fails.
    lock.unlock();
    try {
        return std::make_unique<Connection>(_conninfo);
    } catch (...) {
        std::lock_guard relock(_mutex);
        --_outstanding;
        _available.notify_one();
        throw;
    }
}

void PostgresStore::Give(std::unique_ptr<Connection> connection) {
    std::lock_guard lock(_mutex);
    --_outstanding;
    if (connection) _idle.push_back(std::move(connection));
    _available.notify_one();
}

namespace {

// PQcmdTuples gives the number of affected rows as text; "0" marks an insert that was skipped or
// an update that matched nothing.
bool Changed(const Result& r) { return std::string(PQcmdTuples(r.get())) != "0"; }

}  // namespace

// Stores the batch in one transaction: a failure at any event undoes them all, rollups included.
// For three events of which one repeats a stored id, the result is 2 stored and 1 duplicate.
IngestResult PostgresStore::AddEvents(const std::vector<EventRecord>& events) {
    return _health.Track([&] {
        Lease c(*this);
        IngestResult result;
        // The days' tables first, outside the transaction (making one locks the parent briefly).
        if (_partitioned)
            for (const auto& e : events) MakeDay(*c.operator->(), e.Day);
        c.Begin();
        for (const auto& e : events) {
            const std::vector<Param> row{P(e.ReceivedAtMs), P(e.Day),   P(e.Type),   P(e.Uid),   NullIfEmpty(e.EventId),
                                         P(e.SessionId),    P(e.Level), P(e.Reason), P(e.Stars), P(e.Body)};
            bool stored = false;
            // A unique index on a partitioned table must include the partition key, so it could
            // not spot an id repeated on another day. The id is therefore claimed by a statement
            // of its own first, and the event is inserted only if that claim was new; an event
            // without an id skips the claim.
            if (!_partitioned) {
                stored = Changed(c->Run(schema::InsertEvent, row));
            } else if (e.EventId.empty() || Changed(c->Run(schema::InsertEventId, {P(e.Uid), P(e.EventId)}))) {
                c->Run(schema::InsertPartitionedEvent, row);
                stored = true;
            }
            if (!stored) {
                ++result.Duplicates;
                continue;
            }
            ++result.Stored;
            // The rollups, in the event's transaction.
            std::int64_t newPlayer = 0;
            if (!e.Uid.empty()) newPlayer = Changed(c->Run(schema::RollupDayPlayer, {P(e.Day), P(e.Uid)})) ? 1 : 0;
            // Adding to the connection's own shard makes parallel transactions wait less for the
            // same row lock.
            const std::int64_t shard = c->Shard();
            c->Run(schema::RollupDay, {P(e.Day), P(shard), P(std::int64_t(e.Type == "session_start")), P(newPlayer)});
            c->Run(schema::RollupType, {P(e.Type), P(shard)});
            if (auto f = schema::FunnelDeltaOf(e))
                c->Run(schema::RollupLevel, {P(f->Level), P(shard), P(f->Started), P(f->Finished), P(f->Stars)});
        }
        c.Commit();
        return result;
    });
}

void PostgresStore::AddLog(const LogRecord& r) {
    _health.Track([&] {
        Lease c(*this);
        c.Begin();
        c->Run(schema::InsertLog,
               {P(r.ReceivedAtMs), P(r.ProtocolVersion), P(r.Project), P(r.Type), P(r.Uid), P(r.Log), P(r.FieldsJson)});
        c.Commit();
    });
}

void PostgresStore::AddSession(const SessionRecord& session, std::size_t keep, std::int64_t nowMs) {
    _health.Track([&] {
        Lease c(*this);
        c.Begin();
        // The new session counts toward keep, so one place is left for it: 5 passes 4. For 0 the
        // unsigned subtraction would wrap, so 0 is passed.
        c->Run(schema::PruneSessions, {P(nowMs), P(std::int64_t(keep > 0 ? keep - 1 : 0))});
        c->Run(schema::InsertSession, {P(session.IdHash), P(session.Csrf), P(session.ExpiresAtMs)});
        c.Commit();
    });
}

std::optional<SessionRecord> PostgresStore::FindSession(const std::string& idHash, std::int64_t nowMs) {
    Lease c(*this);
    Result r = c->Run(schema::FindSession, {P(idHash), P(nowMs)});
    if (PQntuples(r.get()) == 0) return std::nullopt;
    return SessionRecord{idHash, Text(r.get(), 0, 0), Int(r.get(), 0, 1)};
}

void PostgresStore::DeleteSession(const std::string& idHash) {
    Lease c(*this);
    c->Run(schema::DeleteSession, {P(idHash)});
}

int PostgresStore::Heartbeat(const std::string& node, std::int64_t nowMs) {
    Lease c(*this);
    // This node's beat is written before the count, and a node stops counting after one lifetime
    // but is forgotten only after ten.
    c->Run(schema::Heartbeat, {P(node), P(nowMs)});
    c->Run(schema::ForgetNodes, {P(nowMs - 10 * NodeLifetimeMs)});
    Result r = c->Run(schema::LiveNodes, {P(nowMs - NodeLifetimeMs)});
    return std::max<int>(1, int(Int(r.get(), 0, 0)));
}

// Replaces the watcher: the old thread is stopped and joined before a new one starts, and a null
// callback only stops. Calls must not overlap, and the callback, which runs on the watcher thread,
// must not call this, as the thread would join itself.
void PostgresStore::WatchConfigs(std::function<void()> changed) {
    if (_watcher.joinable()) {
        _watching = false;
        _watcher.join();
    }
    if (!changed) return;
    _watching = true;
    _watcher = std::thread([this, changed = std::move(changed)] {
        bool missed = false;  // a connection was lost: a save may have passed unseen
        while (_watching) {
            // LISTEN is tied to its session, so the watcher keeps a connection of its own instead
            // of borrowing from the pool.
            PGconn* conn = PQconnectdb(_conninfo.c_str());
            Result listen(conn && PQstatus(conn) == CONNECTION_OK ? PQexec(conn, "LISTEN liveops_configs") : nullptr);
            if (!listen || PQresultStatus(listen.get()) != PGRES_COMMAND_OK) {
                PQfinish(conn);
                missed = true;
                for (int i = 0; i < 5 && _watching; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
                continue;
            }
            // Called after LISTEN took hold, so a save made in between is either read now or
            // notified later. The first connection makes no call unless an earlier try failed.
            if (missed) changed();
            missed = true;
            while (_watching && PQstatus(conn) == CONNECTION_OK) {
                pollfd p{PQsocket(conn), POLLIN, 0};
                if (::poll(&p, 1, 100) <= 0) continue;
                if (!PQconsumeInput(conn)) break;
                bool any = false;
                while (PGnotify* n = PQnotifies(conn)) {
                    any = true;
                    PQfreemem(n);
                }
                if (any) changed();
            }
            PQfinish(conn);
        }
    });
}

std::string PostgresStore::Problem() {
    try {
        Lease c(*this);
        c->Run("SELECT 1", {});
        // SELECT 1 can succeed while writes still fail, for example on a full disk, so after a
        // recorded failure a probe write decides.
        if (!_health.LastFailure().empty()) _health.Track([&] { c->Exec(schema::ProbeWrite); });
    } catch (const StoreError& e) {
        return e.what();
    }
    return "";
}

std::vector<ConfigRecord> PostgresStore::Configs() {
    Lease c(*this);
    Result r = c->Run(schema::SelectConfigs, {});
    std::vector<ConfigRecord> out;
    for (int i = 0; i < PQntuples(r.get()); ++i)
        out.push_back({Text(r.get(), i, 0), Text(r.get(), i, 1), Text(r.get(), i, 2), Text(r.get(), i, 3),
                       Int(r.get(), i, 4), Int(r.get(), i, 5)});
    return out;
}

std::vector<std::string> PostgresStore::SeedConfigs(const std::vector<ConfigRecord>& configs) {
    return _health.Track([&] {
        Lease c(*this);
        std::vector<std::string> added;
        c.Begin();
        for (const auto& k : configs)
            if (Changed(c->Run(schema::InsertConfig,
                               {P(k.Key), P(k.Ident), P(k.ProjectIdent), P(k.Data), P(k.Revision), P(k.UpdatedAtMs)})))
                added.push_back(k.Key);
        // One notification covers all added keys, as the watcher ignores which key it names; when
        // nothing was added, nobody is told.
        if (!added.empty()) c->Run(NotifyConfigs, {P(added.front())});
        c.Commit();
        return added;
    });
}

std::optional<std::int64_t> PostgresStore::SaveConfig(const std::string& key, const std::string& data,
                                                      std::int64_t expectedRevision, std::int64_t nowMs) {
    return _health.Track([&]() -> std::optional<std::int64_t> {
        Lease c(*this);
        c.Begin();
        Result r = c->Run(schema::UpdateConfig, {P(data), P(nowMs), P(key), P(expectedRevision)});
        // No changed row means the expected revision is no longer current, and the Lease rolls
        // back on return. An edit based on revision 7 becomes 8; a second edit based on 7 then
        // gets nullopt.
        if (!Changed(r)) return std::nullopt;
        c->Run(schema::InsertConfigHistory, {P(key), P(expectedRevision + 1), P(data), P(nowMs)});
        c->Run(NotifyConfigs, {P(key)});  // delivered to every watching service at the commit
        c.Commit();
        return expectedRevision + 1;
    });
}

std::vector<DayActivity> PostgresStore::ActivityPerDay(int days) {
    Lease c(*this);
    Result r = c->Run(schema::ActivityPerDay, {P(std::int64_t(days))});
    std::vector<DayActivity> out;
    for (int i = 0; i < PQntuples(r.get()); ++i)
        out.push_back({Text(r.get(), i, 0), Int(r.get(), i, 1), Int(r.get(), i, 2)});
    return out;
}

std::vector<TypeCount> PostgresStore::EventsPerType() {
    Lease c(*this);
    Result r = c->Run(schema::EventsPerType, {});
    std::vector<TypeCount> out;
    for (int i = 0; i < PQntuples(r.get()); ++i) out.push_back({Text(r.get(), i, 0), Int(r.get(), i, 1)});
    return out;
}

std::vector<FunnelStep> PostgresStore::LevelFunnel() {
    Lease c(*this);
    Result r = c->Run(schema::LevelFunnel, {});
    std::vector<FunnelStep> out;
    for (int i = 0; i < PQntuples(r.get()); ++i)
        out.push_back({Int(r.get(), i, 0), Int(r.get(), i, 1), Int(r.get(), i, 2), Int(r.get(), i, 3)});
    return out;
}

std::vector<LogRecord> PostgresStore::LatestLogs(int limit) {
    Lease c(*this);
    Result r = c->Run(schema::LatestLogs, {P(std::int64_t(limit))});
    std::vector<LogRecord> out;
    for (int i = 0; i < PQntuples(r.get()); ++i)
        out.push_back({Int(r.get(), i, 0), Int(r.get(), i, 1), Text(r.get(), i, 2), Text(r.get(), i, 3),
                       Text(r.get(), i, 4), Text(r.get(), i, 5), Text(r.get(), i, 6), Text(r.get(), i, 7)});
    return out;
}

std::int64_t PostgresStore::CountEvents(const std::string& type) {
    Lease c(*this);
    Result r = c->Run(schema::CountEvents, {P(type)});
    return Int(r.get(), 0, 0);
}

std::int64_t PostgresStore::CountLogs() {
    Lease c(*this);
    Result r = c->Run(schema::CountLogs, {});
    return Int(r.get(), 0, 0);
}

// Reads page by page, each starting after the last id handed out, so new rows cannot shift the
// pages. With pages of 1000 and 2500 events it takes four queries, the last one empty.
void PostgresStore::ForEachEvent(const std::function<bool(std::int64_t, const EventRecord&)>& row) {
    std::int64_t after = 0;
    for (;;) {
        std::vector<std::pair<std::int64_t, EventRecord>> page;
        {
            // The connection goes back to the pool before the callback runs, because the callback
            // may be writing to a slow client.
            Lease c(*this);
            Result r = c->Run(schema::EventsPage, {P(after), P(std::int64_t(schema::ExportPageSize))});
            PGresult* g = r.get();
            for (int i = 0; i < PQntuples(g); ++i)
                page.emplace_back(Int(g, i, 0), EventRecord{Int(g, i, 1), Text(g, i, 2), Text(g, i, 3), Text(g, i, 4),
                                                            Text(g, i, 5), OptInt(g, i, 6), OptInt(g, i, 7),
                                                            Text(g, i, 8), OptInt(g, i, 9), Text(g, i, 10)});
        }
        if (page.empty()) return;
        for (const auto& [id, e] : page) {
            if (!row(id, e)) return;
            after = id;
        }
    }
}

}  // namespace liveops
