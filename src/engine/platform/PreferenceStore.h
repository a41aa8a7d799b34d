#pragma once
// PreferenceStore: the device's durable key-value store (string and integer values by key) and its
// ordered queues of text rows, kept in one SQLite file in the application's persistent data folder.
//
// Reads see writes at once. Writes collect until Save() commits them in one transaction, so a
// process killed at any moment loses at most what was not saved, and the write-ahead log keeps the
// file openable whatever instant the kill came at. A Batch makes several saves (one player action
// touching several documents) one commit: all of it or none of it reaches the file.
//
// Nothing here aborts the game:
// - A save that fails (disk full, store locked) keeps its writes pending in memory, readable as
//   usual; the next Save and RetryIfDue try again. The failure is logged once per episode, and
//   once more when saving works again.
// - Opening tells causes apart. A damaged store (SQLite's integrity check at open) is kept aside
//   as "<file>.corrupt-<unix seconds>" and what can still be read from it is carried over into a
//   fresh store: row by row through its tables, then through a copy whose header counts the pages
//   the file still holds (a file cut short), then page by page for rows no table leads to any more;
//   the log says how many entries came over. A store that is healthy but cannot be opened for writing (disk full,
//   locked by another process, no permission) is left untouched: the game plays in memory, starting from what can be
//   read of the file, with one warning, and saves nothing.
//
//   engine::PreferenceStore store(dataDir / "prefs.sqlite");
//   {
//       auto batch = store.BeginBatch();
//       store.SetString("CoinsModel", R"({"CoinsCount":10})");
//       store.Save();          // waits for the batch
//   }                          // one commit here
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class PreferenceStore {
public:
    // Why the store could not be used as a file (None: it is a file-backed store).
    enum class Problem { None, DiskFull, Locked, NoPermission, Corrupt, Other };
    // "disk full", "locked", ...
    static const char* ProblemName(Problem problem);

    struct Options {
        // Play in memory from the start (another copy of the game owns the data folder); what the
        // file holds is read as the starting point and the file is never written.
        bool InMemory = false;
        // Why, for the warning.
        std::string InMemoryReason;
    };

    // One stored row of a queue; ids grow with every append, so they give the queue's order.
    struct QueueRow {
        std::int64_t Id = 0;
        std::string Value;
        int Attempts = 0;
    };

    // Opens the store at `file` (creating it, mode 0600, and its folder). Never throws for the
    // file's state: see the header comment.
    PreferenceStore(std::filesystem::path file, Options options);
    explicit PreferenceStore(std::filesystem::path file) : PreferenceStore(std::move(file), Options()) {}
    // Commits what is pending, as a clean shutdown does; what cannot be saved is reported.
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
    // Deletes every key (queues stay).
    void DeleteAll();

    // Appends `value` to the queue named `queue`; returns the new row's id. Pending until Save.
    std::int64_t QueueAppend(std::string_view queue, std::string_view value);
    // Replaces a row's value and attempt count (nothing for a row that is gone).
    void QueueUpdate(std::int64_t id, std::string_view value, int attempts);
    void QueueRemove(std::int64_t id);
    // The newest row of `queue` whose id is below `beforeId`.
    std::optional<QueueRow> QueueNewestBefore(std::string_view queue, std::int64_t beforeId) const;
    // Up to `limit` rows of `queue`, oldest first.
    std::vector<QueueRow> QueueOldest(std::string_view queue, std::size_t limit) const;
    // Each row's id and the bytes of its value, oldest first.
    std::vector<std::pair<std::int64_t, std::size_t>> QueueSizes(std::string_view queue) const;

    // Commits every write since the last Save to disk; inside a Batch only marks the save for the
    // batch's end. A failure (disk full, file locked) returns false; the writes stay pending and
    // the next Save or RetryIfDue tries again.
    bool Save();
    // Saves again when a save failed and a second has passed since the last try (call per frame).
    void RetryIfDue();
    // Whether writes are waiting for Save, or for a retry after a failed one.
    bool HasUnsavedChanges() const;
    // Whether the last save failed and its writes wait for a retry.
    bool SaveFailing() const { return _failedSaves > 0; }
    // How many commits have reached the file since the store opened: a caller that copies the file
    // elsewhere (the browser's IndexedDB) copies it again when this changes.
    std::uint64_t CommitCount() const { return _commits; }

    // Holds commits back while it lives; the outermost batch's end saves when anything asked to.
    class Batch {
    public:
        explicit Batch(PreferenceStore& store);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        PreferenceStore& _store;
    };
    [[nodiscard]] Batch BeginBatch() { return Batch(*this); }

    const std::filesystem::path& File() const { return _file; }
    // True when the game plays in memory (see the header comment) and nothing reaches the file.
    bool IsInMemory() const { return _inMemory; }
    // What was wrong with the file at open (None for a healthy file-backed store).
    Problem OpenProblem() const { return _openProblem; }

    // Test hook: while set, every write of any store to disk fails as on a full disk.
    static void SimulateFullDisk(bool full);

private:
    using Value = std::variant<std::string, std::int64_t>;
    struct QueueOp {
        enum Kind { Append, Update, Remove } Op;
        std::int64_t Id;
        std::string Queue;
        std::string Value;
        int Attempts;
    };

    void OpenFile();
    void OpenMemory();
    void OpenConnection(const std::string& target, int flags, const char* vfs);
    void Prepare();
    void Close();
    void CheckIntegrity();
    void SetAsideAndStartAfresh(const std::string& why);
    int CarryOver(const std::filesystem::path& from);
    int CarryRows(const std::filesystem::path& from, bool& whole);
    int CarryPages(const std::filesystem::path& from);
    void PlayInMemory(Problem problem, const std::string& why);
    std::string Exec(const char* sql);
    sqlite3_stmt* Statement(const char* sql);
    std::string ErrorText() const;
    Problem Classify(int code) const;

    bool EnsureTransaction();
    void Apply(const QueueOp& op);
    void ApplyKey(const std::string& key, const std::optional<Value>& value);
    bool Rebuild();
    bool Commit();
    void WriteKey(std::string_view key, std::optional<Value> value);
    void WriteQueue(QueueOp op);
    const std::optional<Value>* Pending(std::string_view key) const;
    std::optional<Value> Read(std::string_view key) const;

    std::filesystem::path _file;
    sqlite3* _db = nullptr;
    std::map<std::string, sqlite3_stmt*, std::less<>> _statements;
    bool _inMemory = false;
    Problem _openProblem = Problem::None;

    // Writes since the last successful commit, so a commit that fails (and is rolled back) can be
    // made again: keys by name (nullopt: deleted) and queue operations in order.
    std::map<std::string, std::optional<Value>, std::less<>> _pendingKeys;
    bool _pendingDeleteAll = false;
    std::vector<QueueOp> _pendingQueue;
    bool _inTransaction = false;  // SQLite holds the pending writes in an open transaction
    bool _broken = false;         // the open transaction lost them: rebuild before committing
    std::int64_t _nextQueueId = 1;

    int _batchDepth = 0;
    bool _saveRequested = false;
    int _failedSaves = 0;
    std::uint64_t _commits = 0;
    std::int64_t _lastTryMs = 0;
};

}  // namespace engine
