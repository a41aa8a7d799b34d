#pragma once
// SqliteStore: the embedded store, one SQLite file in the service's data folder, in WAL mode
// with full sync (a commit survives a killed process and a power cut). One connection, used by
// one request at a time; every write is one transaction.
#include <memory>
#include <mutex>
#include <string>

#include "liveops/Store.h"

struct sqlite3;

namespace liveops {

class SqliteStore final : public IStore {
public:
    // Opens or creates the database at `path` and its tables; throws StoreError.
    explicit SqliteStore(const std::string& path);
    ~SqliteStore() override;

    IngestResult AddEvents(const std::vector<EventRecord>& events) override;
    void AddLog(const LogRecord& record) override;
    std::vector<ConfigRecord> Configs() override;
    void SeedConfigs(const std::vector<ConfigRecord>& configs) override;
    std::optional<std::int64_t> SaveConfig(const std::string& key, const std::string& data,
                                           std::int64_t expectedRevision, std::int64_t nowMs) override;
    std::vector<DayActivity> ActivityPerDay(int days) override;
    std::vector<TypeCount> EventsPerType() override;
    std::vector<FunnelStep> LevelFunnel() override;
    std::vector<LogRecord> LatestLogs(int limit) override;
    std::int64_t CountEvents(const std::string& type) override;
    std::int64_t CountLogs() override;
    void ForEachEvent(const std::function<bool(std::int64_t id, const EventRecord&)>& row) override;

private:
    class Statement;
    void Exec(const char* sql);
    Statement& Prepared(const char* sql);

    std::mutex _mutex;
    sqlite3* _db = nullptr;
    struct Cache;
    std::unique_ptr<Cache> _cache;
};

}  // namespace liveops
