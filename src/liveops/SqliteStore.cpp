/*
 * Keeps events, logs, configs and sessions in one SQLite file through two connections, a writer
 * and a read-only reader, each with its own mutex and cache of prepared statements. A change locks
 * the writer and runs its statements through Use, as a rule inside a Transaction that rolls back
 * unless committed. Queries lock only the reader, so in WAL mode they need not wait for a running
 * write. A store opened as Reader has no writer, and its changing methods throw. An flock on the
 * database file keeps out a second writing store.
 */
#include "liveops/internal/SqliteStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "liveops/internal/StoreSchema.h"

namespace liveops {

// Owns one prepared statement. The Bind calls number the parameters from 1 in call order, so a
// chain must follow the parameter order of its SQL, and Reset must come before the next run to
// start the numbering again.
class SqliteStore::Statement {
public:
    Statement(sqlite3* db, const char* sql) : _db(db) {
        // On an error SQLite leaves _stmt null, so nothing is left to finalize when the
        // constructor throws and the destructor does not run.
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
        // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string may go away before
        // the statement runs. An empty string is bound as empty text, not as NULL.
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
    // The difference matters under a unique index: SQLite lets many NULLs stand side by side
    // there, while two empty texts would clash.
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
        // sqlite3_column_int64 gives 0 for NULL, so the type is asked first to keep a missing
        // value apart from a stored 0.
        if (sqlite3_column_type(_stmt, column) == SQLITE_NULL) return std::nullopt;
        return Int(column);
    }
    std::string Text(int column) const {
        // The text is fetched before its length because sqlite3_column_text may convert the value,
        // and sqlite3_column_bytes then counts the converted bytes. Taking the length keeps
        // embedded zero bytes; NULL becomes an empty string.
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

namespace {

// A prepared statement in use: reset (and its bindings cleared) when it goes, so that no
// statement keeps a read open after its caller is done with it.
class Use {
public:
    // As a temporary, in Use(...)->Bind(...).Run(), it lasts until the end of the full expression,
    // so the statement is reset right after Run. A named one holds its read open until its scope
    // ends.
    explicit Use(SqliteStore::Statement& s) : _s(s.Reset()) {}
    ~Use() { _s.Reset(); }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    SqliteStore::Statement* operator->() { return &_s; }

private:
    SqliteStore::Statement& _s;
};

// Commits on Commit(), rolls back when left otherwise (an error on the way).
class Transaction {
public:
    // `write`: takes the write lock at once (BEGIN IMMEDIATE).
    explicit Transaction(sqlite3* db, bool write = true) : _db(db) { Run(write ? "BEGIN IMMEDIATE" : "BEGIN"); }
    ~Transaction() {
        // A COMMIT that failed leaves _done false, so it ends here too. The result is ignored: if
        // SQLite has already rolled back by itself, this ROLLBACK merely fails.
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

// Folds the write-ahead log back after each commit that left it long (see the header).
int FoldLog(void*, sqlite3* db, const char* name, int pages) {
    // A passive checkpoint copies what it can without waiting for anyone. From
    // ForcedCheckpointPages on, TRUNCATE waits for readers within the busy timeout and then cuts
    // the log file to zero bytes.
    if (pages >= SqliteStore::CheckpointPages)
        sqlite3_wal_checkpoint_v2(
            db, name,
            pages >= SqliteStore::ForcedCheckpointPages ? SQLITE_CHECKPOINT_TRUNCATE : SQLITE_CHECKPOINT_PASSIVE,
            nullptr, nullptr);
    // A failed checkpoint is not passed on, since SQLite would report it as an error of the
    // statement whose commit has already happened. A log that is still long gets another try at
    // the next commit.
    return SQLITE_OK;
}

}  // namespace

// One connection with its own statements, used by one caller at a time (under Mutex).
class SqliteStore::Connection {
public:
    Connection(const std::string& path, int flags) {
        if (sqlite3_open_v2(path.c_str(), &Db, flags | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
            // SQLite usually hands back a handle even when opening fails. It supplies the message
            // and must be closed here, because the destructor does not run after a throwing
            // constructor.
            std::string message = Db ? sqlite3_errmsg(Db) : "out of memory";
            sqlite3_close(Db);
            throw StoreError("sqlite: cannot open '" + path + "': " + message);
        }
        // Calls wait up to 5000 ms for another connection's lock before they fail as busy.
        sqlite3_busy_timeout(Db, 5000);
    }
    ~Connection() {
        // The statements go first: sqlite3_close refuses to close a connection that still has
        // unfinalized ones.
        _statements.clear();
        sqlite3_close(Db);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void Exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(Db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            std::string message = error ? error : "unknown error";
            sqlite3_free(error);
            throw StoreError("sqlite: " + message);
        }
    }
    // The cache is keyed by the pointer, not by the text, so `sql` must be a constant that keeps
    // its address as long as the connection lives. A temporary buffer could be reused for other
    // SQL and find the wrong statement.
    Statement& Prepared(const char* sql) {
        auto& slot = _statements[sql];
        if (!slot) slot = std::make_unique<Statement>(Db, sql);
        return *slot;
    }
    // Counts the rows of the latest INSERT, UPDATE or DELETE on this connection, so it must be
    // read before the next one runs.
    int Changes() const { return sqlite3_changes(Db); }

    // Callers hold it over a whole transaction or read. SQLITE_OPEN_FULLMUTEX guards only single
    // SQLite calls, not the bindings, the cached statements or the value Changes reads.
    std::mutex Mutex;
    sqlite3* Db = nullptr;

private:
    std::map<const char*, std::unique_ptr<Statement>> _statements;
};

namespace {

// The rollups one stored event adds to, in its transaction (one writer: one shard).
void Rollup(SqliteStore::Connection& c, const EventRecord& e) {
    std::int64_t newPlayer = 0;
    if (!e.Uid.empty()) {
        Use(c.Prepared(schema::RollupDayPlayer))->Bind(e.Day).Bind(e.Uid).Run();
        // A changed row means the player is counted as new for that day. The count is taken now
        // because the next rollup statement overwrites it.
        newPlayer = c.Changes() > 0 ? 1 : 0;
    }
    const std::int64_t shard = 0;
    Use(c.Prepared(schema::RollupDay))
        ->Bind(e.Day)
        .Bind(shard)
        .Bind(std::int64_t(e.Type == "session_start"))
        .Bind(newPlayer)
        .Run();
    Use(c.Prepared(schema::RollupType))->Bind(e.Type).Bind(shard).Run();
    if (auto f = schema::FunnelDeltaOf(e))
        Use(c.Prepared(schema::RollupLevel))
            ->Bind(f->Level)
            .Bind(shard)
            .Bind(f->Started)
            .Bind(f->Finished)
            .Bind(f->Stars)
            .Run();
}

}  // namespace

// The steps of a writing store build on each other: file lock, writing connection and its
// settings, tables, rollups, and last the reader, which cannot create the file itself.
SqliteStore::SqliteStore(const std::string& path, Access access) {
    if (access == Access::Reader) {
        // Read-only opening takes no file lock and creates nothing, so the database must already
        // exist.
        _reader = std::make_unique<Connection>(path, SQLITE_OPEN_READONLY);
        return;
    }
    // O_CLOEXEC keeps a program started from this process from inheriting the descriptor and, with
    // it, the lock. The mode 0600 counts only when the file is created here.
    _lockFd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (_lockFd < 0) throw StoreError("sqlite: cannot open '" + path + "': " + std::strerror(errno));
    // LOCK_NB fails at once instead of waiting. The kernel drops the lock when the descriptor
    // goes, so a crashed service leaves no stale lock behind.
    if (::flock(_lockFd, LOCK_EX | LOCK_NB) != 0) {
        ::close(_lockFd);
        throw StoreError("sqlite: '" + path + "' is in use by another bexmoor-liveops (one service per database)");
    }
    try {
        _writer = std::make_unique<Connection>(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        _writer->Exec("PRAGMA journal_mode=WAL");
        // In WAL mode FULL syncs the log at each commit; with NORMAL a power cut could lose the
        // latest commits.
        _writer->Exec("PRAGMA synchronous=FULL");
        _writer->Exec("PRAGMA foreign_keys=ON");
        _writer->Exec(("PRAGMA journal_size_limit=" + std::to_string(WalSizeLimitBytes)).c_str());
        // The hook takes the place of SQLite's automatic checkpoint, so FoldLog now does that
        // work. Setting wal_autocheckpoint later would remove it again.
        sqlite3_wal_hook(_writer->Db, FoldLog, nullptr);
        _writer->Exec(schema::SqliteTables().c_str());
        Transaction tx(_writer->Db);
        bool made = false;
        {
            // The inner block resets this statement before the rebuild and the commit, so its read
            // is not left open during them.
            Use made_(_writer->Prepared(schema::RollupsMade));
            made = made_->Step() && made_->Int(0) > 0;
        }
        // Check and rebuild share one write transaction, so a rebuild that fails partway is rolled
        // back whole instead of leaving half-filled rollups.
        if (!made)
            for (const char* sql : schema::RebuildRollups) _writer->Exec(sql);
        tx.Commit();
        _reader = std::make_unique<Connection>(path, SQLITE_OPEN_READONLY);
    } catch (...) {
        // The destructor does not run when the constructor throws, so its order is repeated here:
        // connections first, then the descriptor. `tx` has already rolled back by now, while the
        // writer was still open.
        _reader.reset();
        _writer.reset();
        ::close(_lockFd);
        throw;
    }
}

SqliteStore::~SqliteStore() {
    // The writer closes after the reader because SQLite folds back and removes the log when the
    // last connection closes, which a read-only one cannot do.
    _reader.reset();
    _writer.reset();
    // Only after the connections: closing a descriptor of the file drops SQLite's own locks.
    if (_lockFd >= 0) ::close(_lockFd);
}

namespace {

SqliteStore::Connection& Writable(const std::unique_ptr<SqliteStore::Connection>& writer) {
    if (!writer) throw StoreError("sqlite: this store was opened to read only");
    return *writer;
}

}  // namespace

// A batch is stored whole or not at all: an error on one event throws, and the rollback takes back
// the earlier events with their rollups. If the second of three events changes no row, the result
// is Stored 2 and Duplicates 1, and Rollup runs twice.
IngestResult SqliteStore::AddEvents(const std::vector<EventRecord>& events) {
    auto& w = Writable(_writer);
    return _health.Track([&] {
        std::lock_guard lock(w.Mutex);
        IngestResult result;
        Transaction tx(w.Db);
        for (const auto& e : events) {
            Use(w.Prepared(schema::InsertEvent))
                ->Bind(e.ReceivedAtMs)
                .Bind(e.Day)
                .Bind(e.Type)
                .Bind(e.Uid)
                .BindNullIfEmpty(e.EventId)
                .Bind(e.SessionId)
                .Bind(e.Level)
                .Bind(e.Reason)
                .Bind(e.Stars)
                .Bind(e.Body)
                .Run();
            // Read before Rollup, whose statements change the count. Skipping Rollup for a
            // duplicate keeps it from being counted twice.
            if (w.Changes() == 0) {
                ++result.Duplicates;
                continue;
            }
            ++result.Stored;
            Rollup(w, e);
        }
        tx.Commit();
        return result;
    });
}

void SqliteStore::AddLog(const LogRecord& r) {
    auto& w = Writable(_writer);
    _health.Track([&] {
        std::lock_guard lock(w.Mutex);
        Transaction tx(w.Db);
        Use(w.Prepared(schema::InsertLog))
            ->Bind(r.ReceivedAtMs)
            .Bind(r.ProtocolVersion)
            .Bind(r.Project)
            .Bind(r.Type)
            .Bind(r.Uid)
            .Bind(r.Log)
            .Bind(r.FieldsJson)
            .Run();
        tx.Commit();
    });
}

// Columns fill the record by position, here as in the other queries, so a SELECT list and the
// members of its record must change together.
std::vector<ConfigRecord> SqliteStore::Configs() {
    std::lock_guard lock(_reader->Mutex);
    std::vector<ConfigRecord> out;
    // Declared after the lock and so destroyed before it: the statement is reset while the mutex
    // is still held.
    Use s(_reader->Prepared(schema::SelectConfigs));
    while (s->Step()) out.push_back({s->Text(0), s->Text(1), s->Text(2), s->Text(3), s->Int(4), s->Int(5)});
    return out;
}

std::vector<std::string> SqliteStore::SeedConfigs(const std::vector<ConfigRecord>& configs) {
    auto& w = Writable(_writer);
    return _health.Track([&] {
        std::lock_guard lock(w.Mutex);
        std::vector<std::string> added;
        Transaction tx(w.Db);
        for (const auto& c : configs) {
            Use(w.Prepared(schema::InsertConfig))
                ->Bind(c.Key)
                .Bind(c.Ident)
                .Bind(c.ProjectIdent)
                .Bind(c.Data)
                .Bind(c.Revision)
                .Bind(c.UpdatedAtMs)
                .Run();
            // Only keys whose insert changed a row are reported; the others were not added.
            if (w.Changes() > 0) added.push_back(c.Key);
        }
        tx.Commit();
        return added;
    });
}

// Saves only if the update, given the expected revision, changes a row; otherwise it returns
// nullopt and `tx` rolls back. With expectedRevision 4, a successful save writes history entry 5
// and returns 5. Update and history commit together, so neither is kept without the other.
std::optional<std::int64_t> SqliteStore::SaveConfig(const std::string& key, const std::string& data,
                                                    std::int64_t expectedRevision, std::int64_t nowMs) {
    auto& w = Writable(_writer);
    return _health.Track([&]() -> std::optional<std::int64_t> {
        std::lock_guard lock(w.Mutex);
        Transaction tx(w.Db);
        Use(w.Prepared(schema::UpdateConfig))->Bind(data).Bind(nowMs).Bind(key).Bind(expectedRevision).Run();
        if (w.Changes() == 0) return std::nullopt;
        Use(w.Prepared(schema::InsertConfigHistory))->Bind(key).Bind(expectedRevision + 1).Bind(data).Bind(nowMs).Run();
        tx.Commit();
        return expectedRevision + 1;
    });
}

void SqliteStore::AddSession(const SessionRecord& session, std::size_t keep, std::int64_t nowMs) {
    auto& w = Writable(_writer);
    _health.Track([&] {
        std::lock_guard lock(w.Mutex);
        Transaction tx(w.Db);
        // Pruning runs first and leaves room for the new session: a `keep` of 5 passes 4. A `keep`
        // of 0 passes 0, since subtracting 1 from an unsigned zero would wrap around. If the
        // insert fails, the rollback brings the pruned sessions back.
        Use(w.Prepared(schema::PruneSessions))->Bind(nowMs).Bind(std::int64_t(keep > 0 ? keep - 1 : 0)).Run();
        Use(w.Prepared(schema::InsertSession))->Bind(session.IdHash).Bind(session.Csrf).Bind(session.ExpiresAtMs).Run();
        tx.Commit();
    });
}

std::optional<SessionRecord> SqliteStore::FindSession(const std::string& idHash, std::int64_t nowMs) {
    std::lock_guard lock(_reader->Mutex);
    Use s(_reader->Prepared(schema::FindSession));
    s->Bind(idHash).Bind(nowMs);
    if (!s->Step()) return std::nullopt;
    return SessionRecord{idHash, s->Text(0), s->Int(1)};
}

void SqliteStore::DeleteSession(const std::string& idHash) {
    auto& w = Writable(_writer);
    _health.Track([&] {
        std::lock_guard lock(w.Mutex);
        // A single statement outside a transaction commits by itself, so no Transaction is needed.
        Use(w.Prepared(schema::DeleteSession))->Bind(idHash).Run();
    });
}

// Returns an empty text when no problem is found. It takes the writer's mutex and the write lock,
// so it can wait behind a running change.
std::string SqliteStore::Problem() {
    if (!_writer) return "sqlite: this store was opened to read only";
    try {
        std::lock_guard lock(_writer->Mutex);
        Transaction tx(_writer->Db);  // the write lock can be had
        // Only after a recorded failure is a real write tried and committed, through
        // _health.Track. Otherwise `tx` rolls back empty and the check writes nothing.
        if (!_health.LastFailure().empty())
            _health.Track([&] {
                _writer->Exec(schema::ProbeWrite);
                tx.Commit();
            });
    } catch (const StoreError& e) {
        return e.what();
    }
    return "";
}

std::vector<DayActivity> SqliteStore::ActivityPerDay(int days) {
    std::lock_guard lock(_reader->Mutex);
    std::vector<DayActivity> out;
    Use s(_reader->Prepared(schema::ActivityPerDay));
    s->Bind(std::int64_t(days));
    while (s->Step()) out.push_back({s->Text(0), s->Int(1), s->Int(2)});
    return out;
}

std::vector<TypeCount> SqliteStore::EventsPerType() {
    std::lock_guard lock(_reader->Mutex);
    std::vector<TypeCount> out;
    Use s(_reader->Prepared(schema::EventsPerType));
    while (s->Step()) out.push_back({s->Text(0), s->Int(1)});
    return out;
}

std::vector<FunnelStep> SqliteStore::LevelFunnel() {
    std::lock_guard lock(_reader->Mutex);
    std::vector<FunnelStep> out;
    Use s(_reader->Prepared(schema::LevelFunnel));
    while (s->Step()) out.push_back({s->Int(0), s->Int(1), s->Int(2), s->Int(3)});
    return out;
}

std::vector<LogRecord> SqliteStore::LatestLogs(int limit) {
    std::lock_guard lock(_reader->Mutex);
    std::vector<LogRecord> out;
    Use s(_reader->Prepared(schema::LatestLogs));
    s->Bind(std::int64_t(limit));
    while (s->Step())
        out.push_back({s->Int(0), s->Int(1), s->Text(2), s->Text(3), s->Text(4), s->Text(5), s->Text(6), s->Text(7)});
    return out;
}

std::int64_t SqliteStore::CountEvents(const std::string& type) {
    std::lock_guard lock(_reader->Mutex);
    Use s(_reader->Prepared(schema::CountEvents));
    s->Bind(type);
    return s->Step() ? s->Int(0) : 0;
}

std::int64_t SqliteStore::CountLogs() {
    std::lock_guard lock(_reader->Mutex);
    Use s(_reader->Prepared(schema::CountLogs));
    return s->Step() ? s->Int(0) : 0;
}

void SqliteStore::ForEachEvent(const std::function<bool(std::int64_t, const EventRecord&)>& row) {
    // Pages by id so that no read stays open for the whole export.
    std::int64_t after = 0;
    for (;;) {
        std::vector<std::pair<std::int64_t, EventRecord>> page;
        {
            // Lock and statement are both released before `row` is called, so `row` may query this
            // store itself, and a slow receiver does not hold up other reads.
            std::lock_guard lock(_reader->Mutex);
            Use s(_reader->Prepared(schema::EventsPage));
            s->Bind(after).Bind(std::int64_t(schema::ExportPageSize));
            while (s->Step()) {
                EventRecord e{s->Int(1),    s->Text(2),   s->Text(3), s->Text(4),   s->Text(5),
                              s->OptInt(6), s->OptInt(7), s->Text(8), s->OptInt(9), s->Text(10)};
                page.emplace_back(s->Int(0), std::move(e));
            }
        }
        // The end is known only by an empty page, so one more query follows the last page with
        // rows.
        if (page.empty()) return;
        for (const auto& [id, e] : page) {
            if (!row(id, e)) return;
            // The next page starts after the last id handled: if a page ends at id 120, 120 is
            // bound next. This relies on EventsPage giving ids in rising order; otherwise events
            // would be skipped or repeated.
            after = id;
        }
    }
}

}  // namespace liveops
