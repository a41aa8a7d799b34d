#include "liveops/internal/SqliteStore.h"

#include <sqlite3.h>

#include <map>

#include "liveops/internal/StoreSchema.h"

namespace liveops {

class SqliteStore::Statement {
public:
    Statement(sqlite3* db, const char* sql) : _db(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &_stmt, nullptr) != SQLITE_OK)
            throw StoreError(std::string("sqlite: cannot prepare a statement: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Starts a fresh execution: resets and clears the previous bindings.
    Statement& Reset() {
        sqlite3_reset(_stmt);
        sqlite3_clear_bindings(_stmt);
        _index = 0;
        return *this;
    }
    Statement& Bind(const std::string& text) {
        Check(sqlite3_bind_text(_stmt, ++_index, text.data(), int(text.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& Bind(std::int64_t v) {
        Check(sqlite3_bind_int64(_stmt, ++_index, v));
        return *this;
    }
    Statement& Bind(const std::optional<std::int64_t>& v) {
        if (v) return Bind(*v);
        Check(sqlite3_bind_null(_stmt, ++_index));
        return *this;
    }
    Statement& BindNullIfEmpty(const std::string& text) {
        if (!text.empty()) return Bind(text);
        Check(sqlite3_bind_null(_stmt, ++_index));
        return *this;
    }
    // Steps once: true while a row is there.
    bool Step() {
        int rc = sqlite3_step(_stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(_db));
    }
    void Run() {
        while (Step()) {
        }
    }
    std::int64_t Int(int column) const { return sqlite3_column_int64(_stmt, column); }
    std::optional<std::int64_t> OptInt(int column) const {
        if (sqlite3_column_type(_stmt, column) == SQLITE_NULL) return std::nullopt;
        return Int(column);
    }
    std::string Text(int column) const {
        const unsigned char* t = sqlite3_column_text(_stmt, column);
        return t ? std::string(reinterpret_cast<const char*>(t), std::size_t(sqlite3_column_bytes(_stmt, column)))
                 : std::string();
    }

private:
    void Check(int rc) {
        if (rc != SQLITE_OK) throw StoreError(std::string("sqlite: cannot bind: ") + sqlite3_errmsg(_db));
    }
    sqlite3* _db;
    sqlite3_stmt* _stmt = nullptr;
    int _index = 0;
};

struct SqliteStore::Cache {
    std::map<const char*, std::unique_ptr<Statement>> Statements;
};

namespace {

// Commits on Commit(), rolls back when left otherwise (an error on the way).
class Transaction {
public:
    explicit Transaction(sqlite3* db) : _db(db) { Run("BEGIN IMMEDIATE"); }
    ~Transaction() {
        if (!_done) sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void Commit() {
        Run("COMMIT");
        _done = true;
    }

private:
    void Run(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            std::string message = error ? error : "unknown error";
            sqlite3_free(error);
            throw StoreError(std::string("sqlite: ") + sql + ": " + message);
        }
    }
    sqlite3* _db;
    bool _done = false;
};

}  // namespace

SqliteStore::SqliteStore(const std::string& path) : _cache(std::make_unique<Cache>()) {
    if (sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        std::string message = _db ? sqlite3_errmsg(_db) : "out of memory";
        sqlite3_close(_db);
        throw StoreError("sqlite: cannot open '" + path + "': " + message);
    }
    try {
        sqlite3_busy_timeout(_db, 5000);
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA synchronous=FULL");
        Exec("PRAGMA foreign_keys=ON");
        Exec(schema::SqliteTables().c_str());
    } catch (...) {
        _cache.reset();
        sqlite3_close(_db);
        throw;
    }
}

SqliteStore::~SqliteStore() {
    _cache.reset();
    sqlite3_close(_db);
}

void SqliteStore::Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw StoreError("sqlite: " + message);
    }
}

SqliteStore::Statement& SqliteStore::Prepared(const char* sql) {
    auto& slot = _cache->Statements[sql];
    if (!slot) slot = std::make_unique<Statement>(_db, sql);
    return slot->Reset();
}

IngestResult SqliteStore::AddEvents(const std::vector<EventRecord>& events) {
    std::lock_guard lock(_mutex);
    IngestResult result;
    Transaction tx(_db);
    for (const auto& e : events) {
        Statement& s = Prepared(schema::InsertEvent);
        s.Bind(e.ReceivedAtMs).Bind(e.Day).Bind(e.Type).Bind(e.Uid).BindNullIfEmpty(e.EventId).Bind(e.SessionId);
        s.Bind(e.Level).Bind(e.Reason).Bind(e.Stars).Bind(e.Body).Run();
        if (sqlite3_changes(_db) > 0)
            ++result.Stored;
        else
            ++result.Duplicates;
    }
    tx.Commit();
    return result;
}

void SqliteStore::AddLog(const LogRecord& r) {
    std::lock_guard lock(_mutex);
    Transaction tx(_db);
    Prepared(schema::InsertLog)
        .Bind(r.ReceivedAtMs)
        .Bind(r.ProtocolVersion)
        .Bind(r.Project)
        .Bind(r.Type)
        .Bind(r.Uid)
        .Bind(r.Log)
        .Bind(r.FieldsJson)
        .Run();
    tx.Commit();
}

std::vector<ConfigRecord> SqliteStore::Configs() {
    std::lock_guard lock(_mutex);
    std::vector<ConfigRecord> out;
    Statement& s = Prepared(schema::SelectConfigs);
    while (s.Step()) out.push_back({s.Text(0), s.Text(1), s.Text(2), s.Text(3), s.Int(4), s.Int(5)});
    return out;
}

void SqliteStore::SeedConfigs(const std::vector<ConfigRecord>& configs) {
    std::lock_guard lock(_mutex);
    Transaction tx(_db);
    Statement& count = Prepared(schema::CountConfigs);
    count.Step();
    if (count.Int(0) == 0)
        for (const auto& c : configs)
            Prepared(schema::InsertConfig)
                .Bind(c.Key)
                .Bind(c.Ident)
                .Bind(c.ProjectIdent)
                .Bind(c.Data)
                .Bind(c.Revision)
                .Bind(c.UpdatedAtMs)
                .Run();
    tx.Commit();
}

std::optional<std::int64_t> SqliteStore::SaveConfig(const std::string& key, const std::string& data,
                                                    std::int64_t expectedRevision, std::int64_t nowMs) {
    std::lock_guard lock(_mutex);
    Transaction tx(_db);
    Prepared(schema::UpdateConfig).Bind(data).Bind(nowMs).Bind(key).Bind(expectedRevision).Run();
    if (sqlite3_changes(_db) == 0) return std::nullopt;
    Prepared(schema::InsertConfigHistory).Bind(key).Bind(expectedRevision + 1).Bind(data).Bind(nowMs).Run();
    tx.Commit();
    return expectedRevision + 1;
}

std::vector<DayActivity> SqliteStore::ActivityPerDay(int days) {
    std::lock_guard lock(_mutex);
    std::vector<DayActivity> out;
    Statement& s = Prepared(schema::ActivityPerDay);
    s.Bind(std::int64_t(days));
    while (s.Step()) out.push_back({s.Text(0), s.Int(1), s.Int(2)});
    return out;
}

std::vector<TypeCount> SqliteStore::EventsPerType() {
    std::lock_guard lock(_mutex);
    std::vector<TypeCount> out;
    Statement& s = Prepared(schema::EventsPerType);
    while (s.Step()) out.push_back({s.Text(0), s.Int(1)});
    return out;
}

std::vector<FunnelStep> SqliteStore::LevelFunnel() {
    std::lock_guard lock(_mutex);
    std::vector<FunnelStep> out;
    Statement& s = Prepared(schema::LevelFunnel);
    while (s.Step()) out.push_back({s.Int(0), s.Int(1), s.Int(2), s.Int(3)});
    return out;
}

std::vector<LogRecord> SqliteStore::LatestLogs(int limit) {
    std::lock_guard lock(_mutex);
    std::vector<LogRecord> out;
    Statement& s = Prepared(schema::LatestLogs);
    s.Bind(std::int64_t(limit));
    while (s.Step())
        out.push_back({s.Int(0), s.Int(1), s.Text(2), s.Text(3), s.Text(4), s.Text(5), s.Text(6), s.Text(7)});
    return out;
}

std::int64_t SqliteStore::CountEvents(const std::string& type) {
    std::lock_guard lock(_mutex);
    Statement& s = Prepared(schema::CountEvents);
    s.Bind(type);
    s.Step();
    return s.Int(0);
}

std::int64_t SqliteStore::CountLogs() {
    std::lock_guard lock(_mutex);
    Statement& s = Prepared(schema::CountLogs);
    s.Step();
    return s.Int(0);
}

void SqliteStore::ForEachEvent(const std::function<bool(std::int64_t, const EventRecord&)>& row) {
    // Pages by id so the lock is never held for the whole export.
    std::int64_t after = 0;
    for (;;) {
        std::vector<std::pair<std::int64_t, EventRecord>> page;
        {
            std::lock_guard lock(_mutex);
            Statement& s = Prepared(schema::EventsPage);
            s.Bind(after).Bind(std::int64_t(schema::ExportPageSize));
            while (s.Step()) {
                EventRecord e{s.Int(1),    s.Text(2),   s.Text(3), s.Text(4),   s.Text(5),
                              s.OptInt(6), s.OptInt(7), s.Text(8), s.OptInt(9), s.Text(10)};
                page.emplace_back(s.Int(0), std::move(e));
            }
        }
        if (page.empty()) return;
        for (const auto& [id, e] : page) {
            if (!row(id, e)) return;
            after = id;
        }
    }
}

}  // namespace liveops
