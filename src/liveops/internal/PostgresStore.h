#pragma once
// PostgresStore: the store for deployments beyond one machine, over libpq. A small pool of
// connections serves the request threads (one connection per request at a time); every
// statement is prepared once per connection and run with bound parameters; every write is one
// transaction. A connection that breaks is replaced on its next use. Events are partitioned by
// day; configuration saves are announced with NOTIFY to every service on the database.
#include <atomic>
#include <condition_variable>
#include <ctime>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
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
    std::vector<std::string> SeedConfigs(const std::vector<ConfigRecord>& configs) override;
    std::optional<std::int64_t> SaveConfig(const std::string& key, const std::string& data,
                                           std::int64_t expectedRevision, std::int64_t nowMs) override;
    void AddSession(const SessionRecord& session, std::size_t keep, std::int64_t nowMs) override;
    std::optional<SessionRecord> FindSession(const std::string& idHash, std::int64_t nowMs) override;
    void DeleteSession(const std::string& idHash) override;
    int Heartbeat(const std::string& node, std::int64_t nowMs) override;
    // LISTEN on a connection of its own, made again (after a pause) whenever it breaks.
    void WatchConfigs(std::function<void()> changed) override;
    std::string Problem() override;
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
    static std::string UtcDay(std::time_t t);
    // Makes the table of the events of `day` unless it is there.
    void MakeDay(Connection& c, const std::string& day);
    std::unique_ptr<Connection> Take();
    void Give(std::unique_ptr<Connection> connection);

    std::string _conninfo;
    std::mutex _mutex;
    std::condition_variable _available;
    std::vector<std::unique_ptr<Connection>> _idle;
    int _slots = 0;        // connections the pool may hold at once
    int _outstanding = 0;  // connections leased right now
    WriteHealth _health;
    bool _partitioned = false;  // events by day (a database made before keeps one table)
    std::mutex _daysMutex;
    std::set<std::string> _days;  // the days whose tables are known to be there
    std::atomic<bool> _watching{false};
    std::thread _watcher;
};

}  // namespace liveops
