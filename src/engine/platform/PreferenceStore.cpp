#include "engine/platform/PreferenceStore.h"

#include <sqlite3.h>

#include <chrono>

#include "engine/core/Exceptions.h"
#include "engine/platform/Console.h"

namespace engine {
namespace {

// One row per key; `value` holds TEXT or INTEGER as SQLite stores it, the column type tells which.
constexpr const char* Schema =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID";

// Resets a cached statement when a call leaves, whichever way it leaves.
struct StatementScope {
    sqlite3_stmt* Statement;
    ~StatementScope() {
        sqlite3_reset(Statement);
        sqlite3_clear_bindings(Statement);
    }
};

void BindKey(sqlite3_stmt* s, std::string_view key) {
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

}  // namespace

PreferenceStore::PreferenceStore(std::filesystem::path file) : _file(std::move(file)) {
    std::error_code ec;
    if (_file.has_parent_path()) std::filesystem::create_directories(_file.parent_path(), ec);
    try {
        Open();
    } catch (const Exception& e) {
        // Whatever is there cannot be read as a store: keep it for inspection, start afresh.
        Close();
        auto stamp =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        std::filesystem::path aside = _file;
        aside += ".corrupt-" + std::to_string(stamp);
        Console::Global().LogError("Preference store " + _file.string() + " cannot be opened (" + e.Message() +
                                   "); it was moved to " + aside.string() + " and a new store was started");
        std::filesystem::rename(_file, aside, ec);
        for (const char* suffix : {"-wal", "-shm"}) {
            std::filesystem::path side = _file;
            side += suffix;
            std::filesystem::remove(side, ec);
        }
        Open();
    }
}

PreferenceStore::~PreferenceStore() {
    if (_inTransaction) Save();
    Close();
}

void PreferenceStore::Open() {
    if (sqlite3_open_v2(_file.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        Fail("open");
    sqlite3_busy_timeout(_db, 2000);
    Exec("PRAGMA journal_mode=WAL");
    // FULL: a committed Save also survives a power cut, not only a killed process.
    Exec("PRAGMA synchronous=FULL");
    Exec(Schema);
    // Reading the table proves the file is a usable store before anyone relies on it.
    Exec("SELECT count(*) FROM prefs");
    _get = Prepare("SELECT value FROM prefs WHERE key = ?1");
    _set = Prepare(
        "INSERT INTO prefs (key, value) VALUES (?1, ?2) "
        "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    _delete = Prepare("DELETE FROM prefs WHERE key = ?1");
}

void PreferenceStore::Close() {
    for (sqlite3_stmt** s : {&_get, &_set, &_delete}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    if (_db) sqlite3_close(_db);
    _db = nullptr;
    _inTransaction = false;
}

void PreferenceStore::Fail(const std::string& what) const {
    std::string message = _db ? sqlite3_errmsg(_db) : "out of memory";
    throw IOException("Preference store " + _file.string() + ": " + what + " failed: " + message);
}

void PreferenceStore::Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw IOException("Preference store " + _file.string() + ": " + sql + " failed: " + message);
    }
}

sqlite3_stmt* PreferenceStore::Prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) Fail("prepare");
    return s;
}

void PreferenceStore::BeginIfNeeded() {
    if (_inTransaction) return;
    Exec("BEGIN IMMEDIATE");
    _inTransaction = true;
}

std::optional<std::string> PreferenceStore::TryGetString(std::string_view key) const {
    StatementScope scope{_get};
    BindKey(_get, key);
    int rc = sqlite3_step(_get);
    if (rc == SQLITE_ROW && sqlite3_column_type(_get, 0) == SQLITE_TEXT) {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_get, 0));
        return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(_get, 0)));
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) Fail("read");
    return std::nullopt;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view fallback) const {
    auto value = TryGetString(key);
    return value ? std::move(*value) : std::string(fallback);
}

std::int64_t PreferenceStore::GetInt(std::string_view key, std::int64_t fallback) const {
    StatementScope scope{_get};
    BindKey(_get, key);
    int rc = sqlite3_step(_get);
    if (rc == SQLITE_ROW && sqlite3_column_type(_get, 0) == SQLITE_INTEGER) return sqlite3_column_int64(_get, 0);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) Fail("read");
    return fallback;
}

bool PreferenceStore::HasKey(std::string_view key) const {
    StatementScope scope{_get};
    BindKey(_get, key);
    int rc = sqlite3_step(_get);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) Fail("read");
    return rc == SQLITE_ROW;
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    BeginIfNeeded();
    StatementScope scope{_set};
    BindKey(_set, key);
    sqlite3_bind_text(_set, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(_set) != SQLITE_DONE) Fail("write of key '" + std::string(key) + "'");
}

void PreferenceStore::SetInt(std::string_view key, std::int64_t value) {
    BeginIfNeeded();
    StatementScope scope{_set};
    BindKey(_set, key);
    sqlite3_bind_int64(_set, 2, value);
    if (sqlite3_step(_set) != SQLITE_DONE) Fail("write of key '" + std::string(key) + "'");
}

void PreferenceStore::DeleteKey(std::string_view key) {
    BeginIfNeeded();
    StatementScope scope{_delete};
    BindKey(_delete, key);
    if (sqlite3_step(_delete) != SQLITE_DONE) Fail("delete of key '" + std::string(key) + "'");
}

void PreferenceStore::DeleteAll() {
    BeginIfNeeded();
    Exec("DELETE FROM prefs");
}

bool PreferenceStore::Save() {
    if (!_inTransaction) return true;
    char* error = nullptr;
    if (sqlite3_exec(_db, "COMMIT", nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        // SQLite may have rolled the transaction back on its own (e.g. disk full): then the
        // pending writes are gone from the file's view too, and a new transaction starts later.
        _inTransaction = !sqlite3_get_autocommit(_db);
        Console::Global().LogError("Preference store " + _file.string() + ": saving failed: " + message);
        return false;
    }
    _inTransaction = false;
    return true;
}

}  // namespace engine
