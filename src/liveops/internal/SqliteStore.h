#pragma once
// SqliteStore: the embedded store, one SQLite file in the service's data folder, in WAL mode
// with full sync (a commit survives a killed process and a power cut).
//   - One process owns the file: the owner holds an exclusive lock on the database file itself
//     for its life, so a second service on the same file (from any data folder) refuses to
//     start instead of fighting over it. A Reader opens it beside its owner (read only).
//   - Two connections: writes (one at a time) on one, reads (the dashboard, the export) on the
//     other, so a long read never holds up intake.
//   - Every statement is reset as soon as it is used: no read stays open to pin the write-ahead
//     log. The log is folded back into the database after every 1000 pages (4 MiB) and
//     forcibly (waiting for readers) past 2000 pages; once folded, its file is cut back to
//     4 MiB. So the log stays below about 8 MiB plus one transaction.
#include <memory>
#include <mutex>
#include <string>

#include "liveops/Store.h"

struct sqlite3;

namespace liveops {

class SqliteStore final : public IStore {
public:
    enum class Access {
        Owner,   // reads and writes; locks the file
        Reader,  // reads only, beside a running owner (inspection, tests)
    };
    static constexpr int CheckpointPages = 1000;
    static constexpr int ForcedCheckpointPages = 2000;
    static constexpr long long WalSizeLimitBytes = 4ll << 20;

    // Opens or creates the database at `path` and its tables; throws StoreError (also when
    // another owner holds the file).
    explicit SqliteStore(const std::string& path, Access access = Access::Owner);
    ~SqliteStore() override;

    IngestResult AddEvents(const std::vector<EventRecord>& events) override;
    void AddLog(const LogRecord& record) override;
    std::vector<ConfigRecord> Configs() override;
    std::vector<std::string> SeedConfigs(const std::vector<ConfigRecord>& configs) override;
    std::optional<std::int64_t> SaveConfig(const std::string& key, const std::string& data,
                                           std::int64_t expectedRevision, std::int64_t nowMs) override;
    void AddSession(const SessionRecord& session, std::size_t keep, std::int64_t nowMs) override;
    std::optional<SessionRecord> FindSession(const std::string& idHash, std::int64_t nowMs) override;
    void DeleteSession(const std::string& idHash) override;
    int Heartbeat(const std::string&, std::int64_t) override { return 1; }
    void WatchConfigs(std::function<void()>) override {}
    std::string Problem() override;
    std::vector<DayActivity> ActivityPerDay(int days) override;
    std::vector<TypeCount> EventsPerType() override;
    std::vector<FunnelStep> LevelFunnel() override;
    std::vector<LogRecord> LatestLogs(int limit) override;
    std::int64_t CountEvents(const std::string& type) override;
    std::int64_t CountLogs() override;
    void ForEachEvent(const std::function<bool(std::int64_t id, const EventRecord&)>& row) override;

    class Statement;
    class Connection;

private:
    std::unique_ptr<Connection> _writer;  // null for a Reader
    std::unique_ptr<Connection> _reader;
    int _lockFd = -1;
    WriteHealth _health;
};

}  // namespace liveops
