#pragma once
// The tables and statements both stores run. Parameters are written $1, $2, ... (each bound
// once, in order), which SQLite and PostgreSQL both read; only the table definitions differ.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "liveops/Store.h"

namespace liveops::schema {

inline constexpr int ExportPageSize = 500;

// The tables beside the events, with {ID} for the row id's type and {INT} for 64-bit integers.
inline constexpr const char* Tables = R"sql(
CREATE TABLE IF NOT EXISTS logs (
  id {ID}, received_ms {INT} NOT NULL, protocol TEXT NOT NULL, project TEXT NOT NULL,
  type TEXT NOT NULL, uid TEXT NOT NULL, log TEXT NOT NULL, fields TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS configs (
  key TEXT PRIMARY KEY, ident TEXT NOT NULL, project_ident TEXT NOT NULL, data TEXT NOT NULL,
  revision {INT} NOT NULL, updated_ms {INT} NOT NULL);
CREATE TABLE IF NOT EXISTS config_history (
  key TEXT NOT NULL, revision {INT} NOT NULL, data TEXT NOT NULL, saved_ms {INT} NOT NULL,
  PRIMARY KEY (key, revision));
CREATE TABLE IF NOT EXISTS rollup_days (
  day TEXT NOT NULL, shard {INT} NOT NULL, sessions {INT} NOT NULL, players {INT} NOT NULL,
  PRIMARY KEY (day, shard));
CREATE TABLE IF NOT EXISTS rollup_day_players (
  day TEXT NOT NULL, uid TEXT NOT NULL, PRIMARY KEY (day, uid));
CREATE TABLE IF NOT EXISTS rollup_types (
  type TEXT NOT NULL, shard {INT} NOT NULL, count {INT} NOT NULL, PRIMARY KEY (type, shard));
CREATE TABLE IF NOT EXISTS rollup_levels (
  level {INT} NOT NULL, shard {INT} NOT NULL, started {INT} NOT NULL, finished {INT} NOT NULL,
  stars {INT} NOT NULL, PRIMARY KEY (level, shard));
CREATE TABLE IF NOT EXISTS store_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS dashboard_sessions (
  id_hash TEXT PRIMARY KEY, csrf TEXT NOT NULL, expires_ms {INT} NOT NULL);
CREATE TABLE IF NOT EXISTS service_nodes (node TEXT PRIMARY KEY, seen_ms {INT} NOT NULL);
)sql";

// The events on SQLite: one table, deduplicated by its unique key.
inline constexpr const char* SqliteEvents = R"sql(
CREATE TABLE IF NOT EXISTS events (
  id INTEGER PRIMARY KEY, received_ms INTEGER NOT NULL, day TEXT NOT NULL, type TEXT NOT NULL,
  uid TEXT NOT NULL, event_id TEXT, session_id INTEGER, level INTEGER, reason TEXT NOT NULL,
  stars INTEGER, body TEXT NOT NULL, UNIQUE (uid, event_id));
CREATE INDEX IF NOT EXISTS events_day ON events (day);
CREATE INDEX IF NOT EXISTS events_type ON events (type);
)sql";

// The events on PostgreSQL: partitioned by day (one table per day, made as days come, so an old
// day is detached and archived whole), with the resend keys in a table of their own, since a
// unique key of a partitioned table must hold the day and a resend may arrive on another day.
// A database made before the partitions keeps its single events table.
inline constexpr const char* PostgresEvents = R"sql(
CREATE TABLE IF NOT EXISTS events (
  id BIGSERIAL, received_ms BIGINT NOT NULL, day TEXT NOT NULL, type TEXT NOT NULL,
  uid TEXT NOT NULL, event_id TEXT, session_id BIGINT, level BIGINT, reason TEXT NOT NULL,
  stars BIGINT, body TEXT NOT NULL, PRIMARY KEY (id, day)) PARTITION BY RANGE (day);
CREATE TABLE IF NOT EXISTS event_ids (uid TEXT NOT NULL, event_id TEXT NOT NULL, PRIMARY KEY (uid, event_id));
CREATE INDEX IF NOT EXISTS events_type ON events (type);
)sql";
inline constexpr const char* EventsArePartitioned =
    "SELECT COUNT(*) FROM pg_partitioned_table t JOIN pg_class c ON c.oid = t.partrelid "
    "WHERE c.relname = 'events' AND c.relnamespace = current_schema()::regnamespace";
inline constexpr const char* InsertEventId =
    "INSERT INTO event_ids (uid, event_id) VALUES ($1, $2) ON CONFLICT DO NOTHING";
inline constexpr const char* InsertPartitionedEvent =
    "INSERT INTO events (received_ms, day, type, uid, event_id, session_id, level, reason, stars, body) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)";

// ---- what the services on one store share: dashboard sessions, who is alive ----
inline constexpr const char* InsertSession =
    "INSERT INTO dashboard_sessions (id_hash, csrf, expires_ms) VALUES ($1, $2, $3)";
// The expired sessions and those beyond the newest $2.
inline constexpr const char* PruneSessions =
    "DELETE FROM dashboard_sessions WHERE expires_ms <= $1 OR expires_ms < "
    "(SELECT expires_ms FROM dashboard_sessions ORDER BY expires_ms DESC LIMIT 1 OFFSET $2)";
inline constexpr const char* FindSession =
    "SELECT csrf, expires_ms FROM dashboard_sessions WHERE id_hash = $1 AND expires_ms > $2";
inline constexpr const char* DeleteSession = "DELETE FROM dashboard_sessions WHERE id_hash = $1";
inline constexpr const char* Heartbeat =
    "INSERT INTO service_nodes (node, seen_ms) VALUES ($1, $2) ON CONFLICT (node) DO UPDATE SET seen_ms = "
    "excluded.seen_ms";
inline constexpr const char* LiveNodes = "SELECT COUNT(*) FROM service_nodes WHERE seen_ms > $1";
inline constexpr const char* ForgetNodes = "DELETE FROM service_nodes WHERE seen_ms <= $1";

// The tables in one dialect: `id` and `integer` replace {ID} and {INT}.
inline std::string TablesFor(const std::string& id, const std::string& integer) {
    std::string sql = Tables;
    for (auto [mark, with] : {std::pair<const char*, const std::string*>{"{ID}", &id}, {"{INT}", &integer}})
        for (std::size_t at = sql.find(mark); at != std::string::npos; at = sql.find(mark, at + with->size()))
            sql.replace(at, std::string(mark).size(), *with);
    return sql;
}
inline std::string SqliteTables() { return SqliteEvents + TablesFor("INTEGER PRIMARY KEY", "INTEGER"); }
inline std::string PostgresTables() { return TablesFor("BIGSERIAL PRIMARY KEY", "BIGINT"); }

// A resend of a held (uid, event_id) changes nothing; events without an id (NULL) never collide.
inline constexpr const char* InsertEvent =
    "INSERT INTO events (received_ms, day, type, uid, event_id, session_id, level, reason, stars, body) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) ON CONFLICT DO NOTHING";
inline constexpr const char* InsertLog =
    "INSERT INTO logs (received_ms, protocol, project, type, uid, log, fields) VALUES ($1, $2, $3, $4, $5, $6, $7)";
inline constexpr const char* SelectConfigs =
    "SELECT key, ident, project_ident, data, revision, updated_ms FROM configs ORDER BY key";
// A key already held keeps its configuration (and its operator's edits).
inline constexpr const char* InsertConfig =
    "INSERT INTO configs (key, ident, project_ident, data, revision, updated_ms) VALUES ($1, $2, $3, $4, $5, $6) "
    "ON CONFLICT (key) DO NOTHING";
inline constexpr const char* UpdateConfig =
    "UPDATE configs SET data = $1, revision = revision + 1, updated_ms = $2 WHERE key = $3 AND revision = $4";
inline constexpr const char* InsertConfigHistory =
    "INSERT INTO config_history (key, revision, data, saved_ms) VALUES ($1, $2, $3, $4)";
// ---- the rollups: the dashboard's summaries, kept up to date by every stored event ----
// Each sum is kept in up to RollupShards rows (a writer adds to its own shard's), so that
// concurrent transactions do not all wait for one row; the reads add the shards up.
inline constexpr int RollupShards = 32;
inline constexpr const char* RollupDayPlayer =
    "INSERT INTO rollup_day_players (day, uid) VALUES ($1, $2) ON CONFLICT DO NOTHING";
inline constexpr const char* RollupDay =
    "INSERT INTO rollup_days (day, shard, sessions, players) VALUES ($1, $2, $3, $4) ON CONFLICT (day, shard) DO "
    "UPDATE SET "
    "sessions = rollup_days.sessions + excluded.sessions, players = rollup_days.players + excluded.players";
inline constexpr const char* RollupType =
    "INSERT INTO rollup_types (type, shard, count) VALUES ($1, $2, 1) ON CONFLICT (type, shard) DO UPDATE SET "
    "count = rollup_types.count + 1";
inline constexpr const char* RollupLevel =
    "INSERT INTO rollup_levels (level, shard, started, finished, stars) VALUES ($1, $2, $3, $4, $5) "
    "ON CONFLICT (level, shard) DO UPDATE "
    "SET started = rollup_levels.started + excluded.started, finished = rollup_levels.finished + excluded.finished, "
    "stars = rollup_levels.stars + excluded.stars";
// The rollups rebuilt from the events (a store made before they existed), run in this order.
inline constexpr const char* RollupsMade = "SELECT COUNT(*) FROM store_meta WHERE key = 'rollups'";
inline constexpr const char* RebuildRollups[] = {
    "DELETE FROM rollup_days",
    "DELETE FROM rollup_day_players",
    "DELETE FROM rollup_types",
    "DELETE FROM rollup_levels",
    "INSERT INTO rollup_day_players (day, uid) SELECT DISTINCT day, uid FROM events WHERE uid <> ''",
    "INSERT INTO rollup_days (day, shard, sessions, players) SELECT day, 0, SUM(CASE WHEN type = 'session_start' THEN "
    "1 ELSE 0 "
    "END), COUNT(DISTINCT NULLIF(uid, '')) FROM events GROUP BY day",
    "INSERT INTO rollup_types (type, shard, count) SELECT type, 0, COUNT(*) FROM events GROUP BY type",
    "INSERT INTO rollup_levels (level, shard, started, finished, stars) SELECT level, 0, "
    "SUM(CASE WHEN reason = 'started' THEN 1 ELSE 0 END), SUM(CASE WHEN reason = 'won' THEN 1 ELSE 0 END), "
    "COALESCE(SUM(CASE WHEN reason = 'won' THEN stars ELSE 0 END), 0) "
    "FROM events WHERE type = 'user_progression' AND level IS NOT NULL GROUP BY level",
    "INSERT INTO store_meta (key, value) VALUES ('rollups', '1')",
};

// What one stored event adds to the level funnel; nullopt when it is no level's progression.
struct FunnelDelta {
    std::int64_t Level = 0, Started = 0, Finished = 0, Stars = 0;
};
inline std::optional<FunnelDelta> FunnelDeltaOf(const EventRecord& e) {
    if (e.Type != "user_progression" || !e.Level) return std::nullopt;
    const bool won = e.Reason == "won";
    return FunnelDelta{*e.Level, e.Reason == "started" ? 1 : 0, won ? 1 : 0, won ? e.Stars.value_or(0) : 0};
}

// A write that changes nothing a reader sees: /healthz's proof, after a failed write, that
// writing works again.
inline constexpr const char* ProbeWrite =
    "INSERT INTO store_meta (key, value) VALUES ('probe', '1') ON CONFLICT (key) DO UPDATE SET value = excluded.value";

inline constexpr const char* ActivityPerDay =
    "SELECT day, SUM(sessions), SUM(players) FROM rollup_days GROUP BY day ORDER BY day DESC LIMIT $1";
inline constexpr const char* EventsPerType =
    "SELECT type, SUM(count) FROM rollup_types GROUP BY type ORDER BY SUM(count) DESC, type";
inline constexpr const char* LevelFunnel = "SELECT level, started, finished, stars FROM rollup_levels ORDER BY level";
inline constexpr const char* LatestLogs =
    "SELECT id, received_ms, protocol, project, type, uid, log, fields FROM logs ORDER BY id DESC LIMIT $1";
inline constexpr const char* CountEvents = "SELECT COUNT(*) FROM events WHERE $1 = '' OR type = $1";
inline constexpr const char* CountLogs = "SELECT COUNT(*) FROM logs";
inline constexpr const char* EventsPage =
    "SELECT id, received_ms, day, type, uid, COALESCE(event_id, ''), session_id, level, reason, stars, body "
    "FROM events WHERE id > $1 ORDER BY id LIMIT $2";

}  // namespace liveops::schema
