#pragma once
// The tables and statements both stores run. Parameters are written $1, $2, ... (each bound
// once, in order), which SQLite and PostgreSQL both read; only the table definitions differ.
#include <string>
#include <utility>

namespace liveops::schema {

inline constexpr int ExportPageSize = 500;

// The tables, with {ID} for the row id's type and {INT} for 64-bit integers.
inline constexpr const char* Tables = R"sql(
CREATE TABLE IF NOT EXISTS events (
  id {ID}, received_ms {INT} NOT NULL, day TEXT NOT NULL, type TEXT NOT NULL,
  uid TEXT NOT NULL, event_id TEXT, session_id {INT}, level {INT}, reason TEXT NOT NULL,
  stars {INT}, body TEXT NOT NULL, UNIQUE (uid, event_id));
CREATE INDEX IF NOT EXISTS events_day ON events (day);
CREATE INDEX IF NOT EXISTS events_type ON events (type);
CREATE TABLE IF NOT EXISTS logs (
  id {ID}, received_ms {INT} NOT NULL, protocol TEXT NOT NULL, project TEXT NOT NULL,
  type TEXT NOT NULL, uid TEXT NOT NULL, log TEXT NOT NULL, fields TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS configs (
  key TEXT PRIMARY KEY, ident TEXT NOT NULL, project_ident TEXT NOT NULL, data TEXT NOT NULL,
  revision {INT} NOT NULL, updated_ms {INT} NOT NULL);
CREATE TABLE IF NOT EXISTS config_history (
  key TEXT NOT NULL, revision {INT} NOT NULL, data TEXT NOT NULL, saved_ms {INT} NOT NULL,
  PRIMARY KEY (key, revision));
)sql";

// The tables in one dialect: `id` and `integer` replace {ID} and {INT}.
inline std::string TablesFor(const std::string& id, const std::string& integer) {
    std::string sql = Tables;
    for (auto [mark, with] : {std::pair<const char*, const std::string*>{"{ID}", &id}, {"{INT}", &integer}})
        for (std::size_t at = sql.find(mark); at != std::string::npos; at = sql.find(mark, at + with->size()))
            sql.replace(at, std::string(mark).size(), *with);
    return sql;
}
inline std::string SqliteTables() { return TablesFor("INTEGER PRIMARY KEY", "INTEGER"); }
inline std::string PostgresTables() { return TablesFor("BIGSERIAL PRIMARY KEY", "BIGINT"); }

// A resend of a held (uid, event_id) changes nothing; events without an id (NULL) never collide.
inline constexpr const char* InsertEvent =
    "INSERT INTO events (received_ms, day, type, uid, event_id, session_id, level, reason, stars, body) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) ON CONFLICT DO NOTHING";
inline constexpr const char* InsertLog =
    "INSERT INTO logs (received_ms, protocol, project, type, uid, log, fields) VALUES ($1, $2, $3, $4, $5, $6, $7)";
inline constexpr const char* SelectConfigs =
    "SELECT key, ident, project_ident, data, revision, updated_ms FROM configs ORDER BY key";
inline constexpr const char* CountConfigs = "SELECT COUNT(*) FROM configs";
inline constexpr const char* InsertConfig =
    "INSERT INTO configs (key, ident, project_ident, data, revision, updated_ms) VALUES ($1, $2, $3, $4, $5, $6)";
inline constexpr const char* UpdateConfig =
    "UPDATE configs SET data = $1, revision = revision + 1, updated_ms = $2 WHERE key = $3 AND revision = $4";
inline constexpr const char* InsertConfigHistory =
    "INSERT INTO config_history (key, revision, data, saved_ms) VALUES ($1, $2, $3, $4)";
inline constexpr const char* ActivityPerDay =
    "SELECT day, SUM(CASE WHEN type = 'session_start' THEN 1 ELSE 0 END), COUNT(DISTINCT NULLIF(uid, '')) "
    "FROM events GROUP BY day ORDER BY day DESC LIMIT $1";
inline constexpr const char* EventsPerType =
    "SELECT type, COUNT(*) FROM events GROUP BY type ORDER BY COUNT(*) DESC, type";
inline constexpr const char* LevelFunnel =
    "SELECT level, SUM(CASE WHEN reason = 'started' THEN 1 ELSE 0 END), "
    "SUM(CASE WHEN reason = 'won' THEN 1 ELSE 0 END), "
    "COALESCE(SUM(CASE WHEN reason = 'won' THEN stars ELSE 0 END), 0) "
    "FROM events WHERE type = 'user_progression' AND level IS NOT NULL GROUP BY level ORDER BY level";
inline constexpr const char* LatestLogs =
    "SELECT id, received_ms, protocol, project, type, uid, log, fields FROM logs ORDER BY id DESC LIMIT $1";
inline constexpr const char* CountEvents = "SELECT COUNT(*) FROM events WHERE $1 = '' OR type = $1";
inline constexpr const char* CountLogs = "SELECT COUNT(*) FROM logs";
inline constexpr const char* EventsPage =
    "SELECT id, received_ms, day, type, uid, COALESCE(event_id, ''), session_id, level, reason, stars, body "
    "FROM events WHERE id > $1 ORDER BY id LIMIT $2";

}  // namespace liveops::schema
