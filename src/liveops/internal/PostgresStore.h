#pragma once
// PostgresStore: the store for deployments beyond one machine, over libpq. A small pool of
// connections serves the request threads (one connection per request at a time); every
// statement is prepared once per connection and run with bound parameters; every write is one
// transaction. A connection that breaks is replaced on its next use.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "liveops/Store.h"

namespace liveops {

class PostgresStore final : public IStore {
public:
    // Connects `poolSize` connections with the libpq connection string or URI `conninfo` and
    // creates the tables; throws StoreError.
    explicit PostgresStore(std::string conninfo, int poolSize = 8);
    ~PostgresStore() override;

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

    class Connection;

private:
    class Lease;
    std::unique_ptr<Connection> Take();
    void Give(std::unique_ptr<Connection> connection);

    std::string _conninfo;
    std::mutex _mutex;
    std::condition_variable _available;
    std::vector<std::unique_ptr<Connection>> _idle;
    int _slots = 0;        // connections the pool may hold at once
    int _outstanding = 0;  // connections leased right now
};

}  // namespace liveops
