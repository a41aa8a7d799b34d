#include "liveops/internal/PostgresStore.h"

#include <libpq-fe.h>

#include <map>

#include "liveops/internal/StoreSchema.h"

namespace liveops {

namespace {

using Param = std::optional<std::string>;

Param P(const std::string& s) { return s; }
Param P(std::int64_t v) { return std::to_string(v); }
Param P(const std::optional<std::int64_t>& v) { return v ? Param(std::to_string(*v)) : Param(); }
Param NullIfEmpty(const std::string& s) { return s.empty() ? Param() : Param(s); }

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

class PostgresStore::Connection {
public:
    explicit Connection(const std::string& conninfo) : _conn(PQconnectdb(conninfo.c_str())) {
        if (!_conn || PQstatus(_conn) != CONNECTION_OK) {
            std::string message = _conn ? PQerrorMessage(_conn) : "out of memory";
            PQfinish(_conn);
            throw StoreError("postgresql: cannot connect: " + message);
        }
    }
    ~Connection() { PQfinish(_conn); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool Broken() const { return PQstatus(_conn) != CONNECTION_OK; }

    void Exec(const char* sql) {
        Result r(PQexec(_conn, sql));
        Check(r.get(), sql);
    }
    // Runs the prepared form of `sql` with `params` (NULL where absent).
    Result Run(const char* sql, const std::vector<Param>& params) {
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
};

// A connection taken from the pool for one request; back to the pool when done, dropped when it
// broke (the next Take makes a new one).
class PostgresStore::Lease {
public:
    explicit Lease(PostgresStore& store) : _store(store), _c(store.Take()) {}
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

PostgresStore::PostgresStore(std::string conninfo, int poolSize) : _conninfo(std::move(conninfo)) {
    auto first = std::make_unique<Connection>(_conninfo);
    first->Exec("SET client_min_messages = warning");
    first->Exec(schema::PostgresTables().c_str());
    _idle.push_back(std::move(first));
    for (int i = 1; i < poolSize; ++i) _idle.push_back(std::make_unique<Connection>(_conninfo));
    _slots = poolSize;
}

PostgresStore::~PostgresStore() = default;

std::unique_ptr<PostgresStore::Connection> PostgresStore::Take() {
    std::unique_lock lock(_mutex);
    _available.wait(lock, [this] { return !_idle.empty() || _slots > _outstanding + int(_idle.size()); });
    ++_outstanding;
    if (!_idle.empty()) {
        auto c = std::move(_idle.back());
        _idle.pop_back();
        return c;
    }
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

IngestResult PostgresStore::AddEvents(const std::vector<EventRecord>& events) {
    Lease c(*this);
    IngestResult result;
    c.Begin();
    for (const auto& e : events) {
        Result r =
            c->Run(schema::InsertEvent, {P(e.ReceivedAtMs), P(e.Day), P(e.Type), P(e.Uid), NullIfEmpty(e.EventId),
                                         P(e.SessionId), P(e.Level), P(e.Reason), P(e.Stars), P(e.Body)});
        if (std::string(PQcmdTuples(r.get())) == "1")
            ++result.Stored;
        else
            ++result.Duplicates;
    }
    c.Commit();
    return result;
}

void PostgresStore::AddLog(const LogRecord& r) {
    Lease c(*this);
    c.Begin();
    c->Run(schema::InsertLog,
           {P(r.ReceivedAtMs), P(r.ProtocolVersion), P(r.Project), P(r.Type), P(r.Uid), P(r.Log), P(r.FieldsJson)});
    c.Commit();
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

void PostgresStore::SeedConfigs(const std::vector<ConfigRecord>& configs) {
    Lease c(*this);
    c.Begin();
    // Two services starting on one empty database seed it once.
    c->Exec("LOCK TABLE configs IN EXCLUSIVE MODE");
    Result count = c->Run(schema::CountConfigs, {});
    if (Int(count.get(), 0, 0) == 0)
        for (const auto& k : configs)
            c->Run(schema::InsertConfig,
                   {P(k.Key), P(k.Ident), P(k.ProjectIdent), P(k.Data), P(k.Revision), P(k.UpdatedAtMs)});
    c.Commit();
}

std::optional<std::int64_t> PostgresStore::SaveConfig(const std::string& key, const std::string& data,
                                                      std::int64_t expectedRevision, std::int64_t nowMs) {
    Lease c(*this);
    c.Begin();
    Result r = c->Run(schema::UpdateConfig, {P(data), P(nowMs), P(key), P(expectedRevision)});
    if (std::string(PQcmdTuples(r.get())) != "1") return std::nullopt;
    c->Run(schema::InsertConfigHistory, {P(key), P(expectedRevision + 1), P(data), P(nowMs)});
    c.Commit();
    return expectedRevision + 1;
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

void PostgresStore::ForEachEvent(const std::function<bool(std::int64_t, const EventRecord&)>& row) {
    std::int64_t after = 0;
    for (;;) {
        std::vector<std::pair<std::int64_t, EventRecord>> page;
        {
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
