#pragma once
// PreferenceStore: the device's durable key-value store (string and integer values by key), kept
// in one SQLite file in the application's persistent data folder.
//
// Reads see writes at once. Writes collect in an open transaction until Save() commits them, so a
// process killed at any moment loses at most what was not saved, and the write-ahead log keeps the
// file openable whatever instant the kill came at. A file that is not a readable store is moved
// aside (logged) and a fresh store is started, so the game always starts.
//
//   engine::PreferenceStore store(dataDir / "prefs.sqlite");
//   store.SetString("CoinsModel", R"({"CoinsCount":10})");
//   store.Save();
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class PreferenceStore {
public:
    // Opens the store at `file` (creating it and its folder); throws IOException when neither the
    // file nor a fresh replacement can be opened.
    explicit PreferenceStore(std::filesystem::path file);
    // Commits what is pending, as a clean shutdown does.
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // The string stored under `key`, or `fallback` when the key is missing or holds an integer.
    std::string GetString(std::string_view key, std::string_view fallback = "") const;
    // The integer stored under `key`, or `fallback` when the key is missing or holds a string.
    std::int64_t GetInt(std::string_view key, std::int64_t fallback = 0) const;
    // The string under `key`, or nothing when the key is missing or holds an integer.
    std::optional<std::string> TryGetString(std::string_view key) const;
    void SetString(std::string_view key, std::string_view value);
    void SetInt(std::string_view key, std::int64_t value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Commits every write since the last Save to disk. A failure (disk full, file gone) is logged
    // and returns false; the writes stay pending and the next Save tries again.
    bool Save();
    // Whether writes are waiting for Save.
    bool HasUnsavedChanges() const { return _inTransaction; }
    const std::filesystem::path& File() const { return _file; }

private:
    void Open();
    void Close();
    void BeginIfNeeded();
    void Exec(const char* sql);
    sqlite3_stmt* Prepare(const char* sql);
    [[noreturn]] void Fail(const std::string& what) const;

    std::filesystem::path _file;
    sqlite3* _db = nullptr;
    sqlite3_stmt* _get = nullptr;
    sqlite3_stmt* _set = nullptr;
    sqlite3_stmt* _delete = nullptr;
    bool _inTransaction = false;
};

}  // namespace engine
