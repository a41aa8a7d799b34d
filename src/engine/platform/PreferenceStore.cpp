// PreferenceStore over SQLite. Index of this file, in order (each part opens with "// ---- name ----"):
//   the file system layer   SQLite's own VFS, wrapped with a switch that fails writes as a full disk would
//   helpers                 statement scopes, binding, file: URIs, private file modes
//   opening                 ProblemName, the constructor, OpenFile, CheckIntegrity, playing in memory,
//                           setting a damaged file aside and carrying its rows over, Classify, Exec, Statement
//   reads                   pending writes first, then the table: Read, TryGetString, GetString, GetInt
//   writes                  the open transaction, keys (WriteKey, SetString, DeleteAll) and the queue rows
//                           (QueueAppend, QueueUpdate, QueueOldest, QueueSizes)
//   commits                 HasUnsavedChanges, Rebuild, Commit, Save, RetryIfDue, Batch
#include "engine/platform/PreferenceStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>

#include "engine/platform/Console.h"
#include "engine/platform/internal/SqlitePageSalvage.h"

namespace engine {
namespace {

// One row per key; `value` holds TEXT or INTEGER as SQLite stores it, the column type tells which.
// Queue rows: one per entry, `id` gives the order (found by walking ids: the game keeps one queue,
// so no second index has to be written with every append).
constexpr const char* Schema =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS queue (id INTEGER PRIMARY KEY, name TEXT NOT NULL, value TEXT NOT NULL,"
    " attempts INTEGER NOT NULL DEFAULT 0)";

// A copy of the store file `from` beside it whose header counts the whole pages the file holds, or
// nothing when the header already does (or is no SQLite header).
std::optional<std::filesystem::path> RepairedCopy(const std::filesystem::path& from) {
    // Reads the whole file into memory, since both its length and its header are needed. A missing
    // or unreadable file gives no bytes and so returns nothing at the size test.
    std::ifstream in(from, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The header of a SQLite file is 100 bytes long and opens with a 16-byte mark that includes
    // its closing NUL, hence the explicit length. Passing this test also makes the fixed offsets
    // below valid to read.
    if (bytes.size() < 100 || bytes.compare(0, 16, std::string("SQLite format 3\0", 16)) != 0) return std::nullopt;
    auto byte = [&](std::size_t at) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])); };
    auto be32 = [&](std::size_t at) { return byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3); };
    // The page size is stored big-endian in two bytes: 0x10 0x00 gives 4096. 65536 does not fit in
    // two bytes, so the format writes it as 1. Anything that is not a power of two from 512 to
    // 65536 is refused, which also keeps the division below from dividing by zero.
    std::uint32_t pageSize = byte(16) << 8 | byte(17);
    if (pageSize == 1) pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) return std::nullopt;
    // The division drops a page that was cut in the middle: 10000 bytes with pages of 4096 count
    // as 2 pages, and the copy is then shortened to 8192 bytes.
    const auto pages = static_cast<std::uint32_t>(bytes.size() / pageSize);
    // The header's count is used when its "valid for" stamp (offset 92) equals the change counter (24).
    if (pages == 0 || (be32(28) == pages && be32(92) == be32(24) && bytes.size() % pageSize == 0)) return std::nullopt;
    bytes.resize(std::size_t(pages) * pageSize);
    // Writes the count big-endian, as the format keeps it: 300 pages become the bytes 0, 0, 1, 44.
    // The change counter is copied over the "valid for" stamp in the same loop, because SQLite
    // would otherwise ignore the new count.
    for (int i = 0; i < 4; ++i) {
        bytes[28 + i] = static_cast<char>(pages >> (24 - 8 * i));
        bytes[92 + i] = bytes[24 + i];
    }
    std::filesystem::path copy = from;
    copy += ".repaired";
    // Private to the player, as the store itself.
    const int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return std::nullopt;
    // A short write counts as a failure. The partial copy is removed, so that no rows are read
    // from a file that is cut short a second time.
    const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(fd);
    if (!written) {
        std::error_code ec;
        std::filesystem::remove(copy, ec);
        return std::nullopt;
    }
    return copy;
}

// Milliseconds on the steady clock, fit only for measuring the time between two calls. Setting the
// wall clock neither hurries nor delays a retry.
std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// ---- the file system layer: SQLite's own, with a switch that makes writes fail as on a full disk ----

std::atomic<bool> fullDisk{false};
// The name under which RegisterVfs registers the layer and by which OpenConnection asks for it.
constexpr const char* VfsName = "bexmoor";

// The file object SQLite handles for this layer. Base has to stay the first member, because SQLite
// sees only a sqlite3_file pointer and RealOf casts it back to this struct.
struct ShimFile {
    sqlite3_file Base;
    sqlite3_file* Real;  // SQLite's own file, allocated right after this struct
};

// Valid only for a file that ShimOpen has filled in, as that is where Real is set.
sqlite3_file* RealOf(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->Real; }
// Tells whether a write is to be refused, and sets errno as a system call on a full disk would, so
// that a caller looking at errno finds the matching reason.
bool Full() {
    if (!fullDisk.load()) return false;
    errno = ENOSPC;
    return true;
}

int ShimClose(sqlite3_file* f) { return RealOf(f)->pMethods->xClose(RealOf(f)); }
int ShimRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
    return RealOf(f)->pMethods->xRead(RealOf(f), b, n, o);
}
// The refusal comes before the real file is touched, so a refused write leaves nothing half
// written. Truncation is refused in the same way, while reads, locks and syncs pass through and a
// store stays readable with the switch on.
int ShimWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
    return Full() ? SQLITE_FULL : RealOf(f)->pMethods->xWrite(RealOf(f), b, n, o);
}
int ShimTruncate(sqlite3_file* f, sqlite3_int64 size) {
    return Full() ? SQLITE_FULL : RealOf(f)->pMethods->xTruncate(RealOf(f), size);
}
int ShimSync(sqlite3_file* f, int flags) { return RealOf(f)->pMethods->xSync(RealOf(f), flags); }
int ShimFileSize(sqlite3_file* f, sqlite3_int64* s) { return RealOf(f)->pMethods->xFileSize(RealOf(f), s); }
int ShimLock(sqlite3_file* f, int l) { return RealOf(f)->pMethods->xLock(RealOf(f), l); }
int ShimUnlock(sqlite3_file* f, int l) { return RealOf(f)->pMethods->xUnlock(RealOf(f), l); }
int ShimCheckLock(sqlite3_file* f, int* r) { return RealOf(f)->pMethods->xCheckReservedLock(RealOf(f), r); }
int ShimControl(sqlite3_file* f, int op, void* a) { return RealOf(f)->pMethods->xFileControl(RealOf(f), op, a); }
int ShimSectorSize(sqlite3_file* f) { return RealOf(f)->pMethods->xSectorSize(RealOf(f)); }
int ShimDevice(sqlite3_file* f) { return RealOf(f)->pMethods->xDeviceCharacteristics(RealOf(f)); }
int ShimShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** p) {
    // Mapping the shared-memory file grows it on disk: a full disk refuses that too.
    return Full() ? SQLITE_FULL : RealOf(f)->pMethods->xShmMap(RealOf(f), page, size, extend, p);
}
int ShimShmLock(sqlite3_file* f, int o, int n, int fl) { return RealOf(f)->pMethods->xShmLock(RealOf(f), o, n, fl); }
void ShimShmBarrier(sqlite3_file* f) { RealOf(f)->pMethods->xShmBarrier(RealOf(f)); }
int ShimShmUnmap(sqlite3_file* f, int del) { return RealOf(f)->pMethods->xShmUnmap(RealOf(f), del); }
int ShimFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
    return RealOf(f)->pMethods->xFetch(RealOf(f), o, n, p);
}
int ShimUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return RealOf(f)->pMethods->xUnfetch(RealOf(f), o, p); }

// The entries are matched by position, so their order must follow sqlite3_io_methods. Version 3
// tells SQLite that the shared-memory calls, which write-ahead logging uses, and the fetch calls
// are present.
const sqlite3_io_methods ShimMethods = {
    3,           ShimClose,      ShimRead,      ShimWrite,   ShimTruncate,   ShimSync,   ShimFileSize,
    ShimLock,    ShimUnlock,     ShimCheckLock, ShimControl, ShimSectorSize, ShimDevice, ShimShmMap,
    ShimShmLock, ShimShmBarrier, ShimShmUnmap,  ShimFetch,   ShimUnfetch,
};

// The wrapped VFS, put into pAppData by RegisterVfs. The calls below pass it on as their first
// argument instead of the shim, because it expects its own object there.
sqlite3_vfs* RealVfs(sqlite3_vfs* v) { return static_cast<sqlite3_vfs*>(v->pAppData); }

int ShimOpen(sqlite3_vfs* v, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* shim = reinterpret_cast<ShimFile*>(f);
    // The memory right behind the struct belongs to SQLite's own file object. It is there because
    // RegisterVfs asks for the size of both together in szOsFile.
    shim->Real = reinterpret_cast<sqlite3_file*>(shim + 1);
    int rc = RealVfs(v)->xOpen(RealVfs(v), name, shim->Real, flags, outFlags);
    // SQLite calls xClose on a file whose method table is set, even when opening failed. The shim
    // therefore shows a table exactly when the real file has one, so that ShimClose never calls
    // through a null table.
    shim->Base.pMethods = shim->Real->pMethods ? &ShimMethods : nullptr;
    return rc;
}
int ShimDelete(sqlite3_vfs* v, const char* n, int d) { return RealVfs(v)->xDelete(RealVfs(v), n, d); }
int ShimAccess(sqlite3_vfs* v, const char* n, int fl, int* r) { return RealVfs(v)->xAccess(RealVfs(v), n, fl, r); }
int ShimFullPathname(sqlite3_vfs* v, const char* n, int size, char* out) {
    return RealVfs(v)->xFullPathname(RealVfs(v), n, size, out);
}
int ShimRandomness(sqlite3_vfs* v, int n, char* out) { return RealVfs(v)->xRandomness(RealVfs(v), n, out); }
int ShimSleep(sqlite3_vfs* v, int us) { return RealVfs(v)->xSleep(RealVfs(v), us); }
int ShimCurrentTime(sqlite3_vfs* v, double* t) { return RealVfs(v)->xCurrentTime(RealVfs(v), t); }
int ShimLastError(sqlite3_vfs* v, int n, char* out) { return RealVfs(v)->xGetLastError(RealVfs(v), n, out); }
int ShimCurrentTime64(sqlite3_vfs* v, sqlite3_int64* t) { return RealVfs(v)->xCurrentTimeInt64(RealVfs(v), t); }

// Registers the layer on the first call and gives its name. The sqlite3_vfs is static because
// SQLite keeps the pointer after registration, and call_once keeps two stores opened at the same
// time from filling it twice.
const char* RegisterVfs() {
    static std::once_flag once;
    static sqlite3_vfs vfs;
    std::call_once(once, [] {
        sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
        std::memset(&vfs, 0, sizeof vfs);
        // Version 2 of the structure adds xCurrentTimeInt64, which is filled in below.
        vfs.iVersion = 2;
        vfs.szOsFile = static_cast<int>(sizeof(ShimFile)) + real->szOsFile;
        vfs.mxPathname = real->mxPathname;
        vfs.zName = VfsName;
        vfs.pAppData = real;
        vfs.xOpen = ShimOpen;
        vfs.xDelete = ShimDelete;
        vfs.xAccess = ShimAccess;
        vfs.xFullPathname = ShimFullPathname;
        vfs.xRandomness = ShimRandomness;
        vfs.xSleep = ShimSleep;
        vfs.xCurrentTime = ShimCurrentTime;
        vfs.xGetLastError = ShimLastError;
        vfs.xCurrentTimeInt64 = ShimCurrentTime64;
        // The 0 keeps SQLite's own VFS as the default. Connections opened without a VFS name, such
        // as the in-memory store and the source files of CarryRows, are therefore not affected by
        // the full-disk switch.
        sqlite3_vfs_register(&vfs, 0);
    });
    return VfsName;
}

// ---- helpers ----

// An internal failure while opening, with SQLite's code.
struct StoreError {
    // May be an extended result code; Classify reduces it to the primary one.
    int Code;
    std::string Text;
};

// Resets a cached statement when a call leaves, whichever way it leaves.
struct StatementScope {
    // Not owned: the statement stays in the cache of the store, and Close finalizes it. Resetting
    // ends the read or write it was in, and clearing the bindings keeps old values out of its next
    // use. Column values have to be copied out before the scope ends.
    sqlite3_stmt* Statement;
    ~StatementScope() {
        sqlite3_reset(Statement);
        sqlite3_clear_bindings(Statement);
    }
};

void BindText(sqlite3_stmt* s, int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view may end before the statement runs.
    // The length is passed along, so the view needs no closing NUL.
    sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string ColumnText(sqlite3_stmt* s, int column) {
    // The text is fetched before its length, because sqlite3_column_text may convert the value and
    // sqlite3_column_bytes then counts the converted form. A NULL column gives an empty string.
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, column))) : std::string();
}

// A file: URI for `path` with `query` (characters that mean something in a URI escaped).
std::string UriFor(const std::filesystem::path& path, const char* query) {
    std::string uri = "file:";
    // The bytes are taken as unsigned, so those of UTF-8 names (0x80 and up) do not compare as
    // negative and fall under 0x21. For example, "/a b#1" with "mode=ro" becomes
    // "file:/a%20b%231?mode=ro".
    for (unsigned char c : std::filesystem::absolute(path).string()) {
        if (c == '%' || c == '?' || c == '#' || c < 0x21) {
            char buffer[4];
            std::snprintf(buffer, sizeof buffer, "%%%02X", c);
            uri += buffer;
        } else {
            uri += static_cast<char>(c);
        }
    }
    return uri + "?" + query;
}

// Makes `path` private to the player: created with 0600 when missing, narrowed to 0600 when not.
void MakePrivate(const std::filesystem::path& path, bool create) {
    // Opened without O_TRUNC, so a file that appeared in the meantime keeps its content. Failures
    // are passed over here; a file that cannot be used shows itself when SQLite opens it.
    if (create) {
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) ::close(fd);
    }
    ::chmod(path.c_str(), 0600);
}

}  // namespace

// The words for a problem in the log lines. The switch has no default, so a compiler can point out
// a new Problem that has no text yet; the last return serves values outside the enumeration.
const char* PreferenceStore::ProblemName(Problem problem) {
    switch (problem) {
        case Problem::None:
            return "none";
        case Problem::DiskFull:
            return "disk full";
        case Problem::Locked:
            return "locked by another process";
        case Problem::NoPermission:
            return "no permission";
        case Problem::Corrupt:
            return "damaged";
        case Problem::Other:
            return "input/output error";
    }
    return "unknown";
}

// One switch for the whole process: it acts at once on each store opened through the VFS of
// RegisterVfs, including those already open. A store in memory does not notice it.
void PreferenceStore::SimulateFullDisk(bool full) { fullDisk = full; }

PreferenceStore::PreferenceStore(std::filesystem::path file, Options options) : _file(std::move(file)) {
    if (options.InMemory) {
        // The stored file is only a source of rows here. It is read by CarryOver and never becomes
        // the database of this store.
        OpenMemory();
        int carried = CarryOver(_file);
        // The caller has warned the player already; this line says what the store does about it.
        Console::Global().Log("Preference store " + _file.string() + " is not used: " + options.InMemoryReason +
                              ". The game plays in memory from " + std::to_string(carried) +
                              " stored entries and saves nothing.");
        return;
    }
    OpenFile();
}

// A last attempt to save what is pending. Close comes after the message, because ErrorText takes
// its text from the connection.
PreferenceStore::~PreferenceStore() {
    if (HasUnsavedChanges() && !Save())
        Console::Global().LogError("Preference store " + _file.string() + ": " +
                                   std::to_string(_pendingKeys.size() + _pendingQueue.size()) +
                                   " changes could not be saved before closing and are lost: " + ErrorText());
    Close();
}

// SQLite may hand out a connection even when opening fails. It is left in _db so that Classify can
// still ask it for the system error, and Close releases it. A connection that is already open must
// be closed before this call, as _db is overwritten. SQLITE_OPEN_NOMUTEX leaves out SQLite's own
// locking, so two threads must not use the store at the same time.
void PreferenceStore::OpenConnection(const std::string& target, int flags, const char* vfs) {
    int rc = sqlite3_open_v2(target.c_str(), &_db, flags | SQLITE_OPEN_NOMUTEX, vfs);
    if (rc != SQLITE_OK) throw StoreError{rc, _db ? sqlite3_errmsg(_db) : "out of memory"};
    sqlite3_extended_result_codes(_db, 1);
}

// Opens the store on disk or falls back. Each step reports failure by throwing StoreError, and the
// one handler below picks the way on: a damaged file is set aside and replaced, while any other
// problem leaves the file alone and plays in memory. The constructor therefore does not fail on a
// file that cannot be opened.
void PreferenceStore::OpenFile() {
    std::error_code ec;
    if (_file.has_parent_path()) std::filesystem::create_directories(_file.parent_path(), ec);
    // Asked before MakePrivate, which creates the file when it is missing. An error in the folder
    // or in this test is not handled here, since opening the connection then fails with a code to
    // classify.
    bool existed = std::filesystem::exists(_file, ec);
    try {
        // The file is made before SQLite would make it, so it never exists with wider permissions.
        // SQLite takes an empty file for a new database and gives the side files it creates the
        // mode of the main one.
        MakePrivate(_file, !existed);
        for (const char* suffix : {"-wal", "-shm"}) {
            std::filesystem::path side = _file;
            side += suffix;
            if (std::filesystem::exists(side, ec)) MakePrivate(side, false);
        }
        OpenConnection(_file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, RegisterVfs());
        sqlite3_busy_timeout(_db, 2000);
        Exec("PRAGMA journal_mode=WAL");
        // FULL: a committed Save also survives a power cut, not only a killed process.
        Exec("PRAGMA synchronous=FULL");
        // Checked before the schema is applied, so that no tables are added to a file about to be
        // set aside.
        CheckIntegrity();
        Exec(Schema);
        // Taking the write lock once proves the store can be written before anyone relies on it
        // (a short wait: a lock held by another process at start-up is not let go soon).
        sqlite3_busy_timeout(_db, 500);
        Exec("BEGIN IMMEDIATE");
        Exec("COMMIT");
        sqlite3_busy_timeout(_db, 2000);
        Prepare();
    } catch (const StoreError& e) {
        // Classify needs the open connection for the system error, so it runs before Close. Both
        // ways on open a new connection and need the old one gone.
        Problem problem = Classify(e.Code);
        Close();
        if (problem == Problem::Corrupt)
            SetAsideAndStartAfresh(e.Text);
        else
            PlayInMemory(problem, e.Text);
    }
}

void PreferenceStore::CheckIntegrity() {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(_db, "PRAGMA integrity_check(20)", -1, &s, nullptr);
    if (rc != SQLITE_OK) throw StoreError{rc, sqlite3_errmsg(_db)};
    std::string findings;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        std::string line = ColumnText(s, 0);
        if (line != "ok") findings += (findings.empty() ? "" : "; ") + line;
    }
    // The message is copied before the statement is finalized, and the statement is finalized
    // before anything is thrown; otherwise it would leak and keep the connection from closing.
    std::string error = rc == SQLITE_DONE ? "" : sqlite3_errmsg(_db);
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) throw StoreError{rc, error};
    if (!findings.empty()) throw StoreError{SQLITE_CORRUPT, "integrity check: " + findings};
}

// The same tables in a database that lives as long as the connection. Reads, writes and commits
// then run through the same code as for a file, with no other branches. Needs _db to be closed,
// and throws StoreError when it fails.
void PreferenceStore::OpenMemory() {
    _inMemory = true;
    OpenConnection(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Exec(Schema);
    Prepare();
}

void PreferenceStore::PlayInMemory(Problem problem, const std::string& why) {
    // Set first, so the reason is kept even when the in-memory store cannot be opened either.
    _openProblem = problem;
    try {
        OpenMemory();
    } catch (const StoreError& e) {
        // Not even memory: nothing can be kept, but reads and writes still answer.
        Console::Global().LogError("Preference store: no in-memory store either: " + e.Text);
        return;
    }
    int carried = CarryOver(_file);
    Console::Global().LogWarning("Preference store " + _file.string() + " cannot be opened (" + ProblemName(problem) +
                                 ": " + why + "). The file is left as it is; the game plays in memory from " +
                                 std::to_string(carried) + " readable entries and saves nothing until the next start.");
}

// Moves the damaged file away under a new name, opens an empty store in its place and fills it
// with the rows that can still be read. The damaged file is kept, because the rescue may miss
// rows. When a step fails, the store plays in memory instead. The connection to the damaged file
// must be closed before.
void PreferenceStore::SetAsideAndStartAfresh(const std::string& why) {
    auto stamp =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::filesystem::path aside = _file;
    aside += ".corrupt-" + std::to_string(stamp);
    std::error_code ec;
    // A second damaged store within the same second must not replace the first one kept aside.
    for (int n = 2; std::filesystem::exists(aside, ec); ++n) {
        aside = _file;
        aside += ".corrupt-" + std::to_string(stamp) + "-" + std::to_string(n);
    }
    std::filesystem::rename(_file, aside, ec);
    if (ec) {
        PlayInMemory(Problem::Corrupt, why + "; it cannot be moved aside: " + ec.message());
        return;
    }
    // The write-ahead log goes with its file; the shared-memory index is rebuilt from it.
    std::filesystem::path wal = _file, walAside = aside, shm = _file;
    wal += "-wal";
    walAside += "-wal";
    shm += "-shm";
    // The log gets the name of the moved file plus "-wal", which is where SQLite looks for it when
    // CarryOver opens that file, so rows found only in the log can be read too. Left behind, it
    // would lie beside a new database it does not belong to. A missing log is normal, so the error
    // is not looked at.
    std::filesystem::rename(wal, walAside, ec);
    std::filesystem::remove(shm, ec);
    try {
        MakePrivate(_file, true);
        OpenConnection(_file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, RegisterVfs());
        sqlite3_busy_timeout(_db, 2000);
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA synchronous=FULL");
        Exec(Schema);
        Prepare();
    } catch (const StoreError& e) {
        Close();
        PlayInMemory(Classify(e.Code), e.Text);
        return;
    }
    // Kept although the new store is open and saves: it records that damage was found at this
    // start.
    _openProblem = Problem::Corrupt;
    int carried = CarryOver(aside);
    Console::Global().LogError("Preference store " + _file.string() + " is damaged (" + why + "); it was kept as " +
                               aside.string() + " and " + std::to_string(carried) +
                               " readable entries were carried over into a new store");
}

// Copies the rows of another store file into the open one and gives their number. Up to three ways
// are tried, from the most to the least exact: normal queries, queries on a copy with a corrected
// header, and the raw pages. A later way runs only while `whole` is false, and it adds only rows
// whose key or id is not there yet, so the more exact reading wins.
int PreferenceStore::CarryOver(const std::filesystem::path& from) {
    bool whole = false;
    int carried = CarryRows(from, whole);
    // A file cut short (a page lost, half of it gone) keeps the page count of its header, and
    // SQLite then refuses the pages it does hold; a copy whose header counts the pages there are
    // gives them back. Rows read twice are ignored the second time.
    if (!whole) {
        if (auto repaired = RepairedCopy(from)) {
            const int more = CarryRows(*repaired, whole);
            if (more > 0)
                Console::Global().Log("Preference store " + from.string() + ": " + std::to_string(more) +
                                      " more entries were read after its header was made to match its length");
            carried += more;
            std::error_code ec;
            // Opening the copy may have left side files next to it, so their names are removed as
            // well.
            for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(repaired->string() + suffix, ec);
        }
    }
    // What the tables could not lead to (the pages above a leaf are lost) is read page by page.
    if (!whole) {
        const int more = CarryPages(from);
        if (more > 0)
            Console::Global().Log("Preference store " + from.string() + ": " + std::to_string(more) +
                                  " more entries were read straight from its pages");
        carried += more;
    }
    return carried;
}

// The last resort: takes the records that SalvageSqliteRecords finds in the bytes of the file and
// sorts them into the two tables by shape alone, since no table names come with them. Records that
// fit neither shape are passed over.
int PreferenceStore::CarryPages(const std::filesystem::path& from) {
    std::ifstream in(from, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int carried = 0;
    // One transaction for all rows, so a store on disk is synced once and not for each row.
    sqlite3_exec(_db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* pref = nullptr;
    sqlite3_stmt* row = nullptr;
    sqlite3_prepare_v2(_db, "INSERT OR IGNORE INTO prefs (key, value) VALUES (?1, ?2)", -1, &pref, nullptr);
    sqlite3_prepare_v2(_db, "INSERT OR IGNORE INTO queue (id, name, value, attempts) VALUES (?1, ?2, ?3, ?4)", -1, &row,
                       nullptr);
    // These two give a pointer to the value when the column has that type, else null, so they
    // serve as the test and as the access.
    auto text = [](const SalvagedValue& v) { return std::get_if<std::string>(&v); };
    auto number = [](const SalvagedValue& v) { return std::get_if<std::int64_t>(&v); };
    auto bindText = [](sqlite3_stmt* s, int at, const std::string& v) {
        sqlite3_bind_text(s, at, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    };
    for (const SalvagedRecord& r : SalvageSqliteRecords(bytes)) {
        const auto& c = r.Columns;
        sqlite3_stmt* write = nullptr;
        // The two tables by their shape: (key, text or integer) in an index b-tree, and
        // (rowid alias, name, value, attempts) in a table b-tree.
        if (pref && !r.TableRow && c.size() == 2 && text(c[0]) && (text(c[1]) || number(c[1]))) {
            write = pref;
            bindText(write, 1, *text(c[0]));
            if (text(c[1]))
                bindText(write, 2, *text(c[1]));
            else
                sqlite3_bind_int64(write, 2, *number(c[1]));
        } else if (row && r.TableRow && r.RowId > 0 && c.size() == 4 && std::holds_alternative<std::monostate>(c[0]) &&
                   text(c[1]) && text(c[2]) && number(c[3])) {
            write = row;
            sqlite3_bind_int64(write, 1, r.RowId);
            bindText(write, 2, *text(c[1]));
            bindText(write, 3, *text(c[2]));
            sqlite3_bind_int64(write, 4, *number(c[3]));
        }
        if (!write) continue;
        // A row ignored because its key or id exists changes 0 rows, so the count holds only what
        // was really added.
        if (sqlite3_step(write) == SQLITE_DONE) carried += sqlite3_changes(_db);
        sqlite3_reset(write);
    }
    sqlite3_finalize(pref);
    sqlite3_finalize(row);
    sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr);
    // The rows carried over bring their own ids, so the next id has to be worked out again.
    Prepare();
    return carried;
}

// Copies what normal queries can read from `from` and gives the number of rows added. `whole`
// becomes true only when all four scans reach their end; a missing file, one that cannot be opened
// or a missing table leaves it false. Must not run while a transaction is open on _db, as it
// begins its own.
int PreferenceStore::CarryRows(const std::filesystem::path& from, bool& whole) {
    whole = false;
    std::error_code ec;
    if (!_db || !std::filesystem::exists(from, ec)) return 0;
    sqlite3* source = nullptr;
    int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    // Read-only first (sees the write-ahead log); immutable when even that needs a write.
    bool opened = false;
    for (const char* query : {"mode=ro", "immutable=1"}) {
        // Opening alone does not read the file, so a small query follows that makes SQLite read
        // its header and schema. With immutable=1 SQLite takes no locks and does not look at the
        // write-ahead log, so rows still in the log are missed that way; hence it comes second.
        if (sqlite3_open_v2(UriFor(from, query).c_str(), &source, flags, nullptr) == SQLITE_OK &&
            sqlite3_exec(source, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK) {
            opened = true;
            break;
        }
        // A connection has to be closed even when opening it failed.
        sqlite3_close(source);
        source = nullptr;
    }
    if (!opened) return 0;
    int carried = 0;
    whole = true;
    sqlite3_exec(_db, "BEGIN", nullptr, nullptr, nullptr);
    // A damaged page ends a scan: read from both ends to get past it.
    const char* reads[] = {"SELECT key, value FROM prefs ORDER BY key",
                           "SELECT key, value FROM prefs ORDER BY key DESC",
                           "SELECT id, name, value, attempts FROM queue ORDER BY id",
                           "SELECT id, name, value, attempts FROM queue ORDER BY id DESC"};
    // Suppose prefs has keys a to j and the page with g is damaged: the first scan brings a to f,
    // the second j, i and h, and only g is lost. In a sound file the second scan finds each row
    // already there and adds nothing.
    for (int r = 0; r < 4; ++r) {
        bool queue = r >= 2;
        sqlite3_stmt* read = nullptr;
        if (sqlite3_prepare_v2(source, reads[r], -1, &read, nullptr) != SQLITE_OK) {
            whole = false;
            continue;
        }
        sqlite3_stmt* write = nullptr;
        sqlite3_prepare_v2(_db,
                           queue ? "INSERT OR IGNORE INTO queue (id, name, value, attempts) VALUES (?1, ?2, ?3, ?4)"
                                 : "INSERT OR IGNORE INTO prefs (key, value) VALUES (?1, ?2)",
                           -1, &write, nullptr);
        // Starts as an error, so that a failed prepare of the insert, which skips the loop, also
        // counts as not whole.
        int step = SQLITE_ERROR;
        while (write && (step = sqlite3_step(read)) == SQLITE_ROW) {
            int columns = queue ? 4 : 2;
            // Binding the column value as it is keeps its type, so an integer setting stays an
            // integer.
            for (int c = 0; c < columns; ++c) sqlite3_bind_value(write, c + 1, sqlite3_column_value(read, c));
            sqlite3_step(write);
            carried += sqlite3_changes(_db);
            sqlite3_reset(write);
        }
        if (step != SQLITE_DONE) whole = false;  // the scan ended at a damaged page
        // Both statements are finalized before the source is closed, because sqlite3_close refuses
        // a connection that still has statements.
        sqlite3_finalize(write);
        sqlite3_finalize(read);
    }
    sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(source);
    Prepare();
    return carried;
}

// Sets the next queue id above the highest stored one: 1 for an empty queue, 42 when the highest
// id is 41. The maximum with the present value keeps the counter from going back and giving out an
// id twice. Runs after the schema exists and again after rows are carried over.
void PreferenceStore::Prepare() {
    sqlite3_stmt* s = Statement("SELECT coalesce(max(id), 0) FROM queue");
    StatementScope scope{s};
    if (sqlite3_step(s) == SQLITE_ROW)
        _nextQueueId = std::max<std::int64_t>(_nextQueueId, sqlite3_column_int64(s, 0) + 1);
}

// Finalizes the cached statements first, since sqlite3_close would otherwise refuse and leave the
// connection open. An open transaction is rolled back by closing. May be called with no
// connection.
void PreferenceStore::Close() {
    for (auto& [sql, s] : _statements) sqlite3_finalize(s);
    _statements.clear();
    if (_db) sqlite3_close(_db);
    _db = nullptr;
    _inTransaction = false;
}

// Turns a SQLite code and the system error behind it into a Problem. The order matters: a full
// disk can also arrive as a general input/output error, so it is tested first and through errno as
// well.
PreferenceStore::Problem PreferenceStore::Classify(int code) const {
    // Extended codes keep the primary code in their low byte: 778, a failed write, gives 10, the
    // general input/output error.
    int primary = code & 0xff;
    int error = _db ? sqlite3_system_errno(_db) : 0;
    if (primary == SQLITE_FULL || error == ENOSPC || error == EDQUOT) return Problem::DiskFull;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return Problem::Locked;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) return Problem::Corrupt;
    if (primary == SQLITE_READONLY || primary == SQLITE_PERM || primary == SQLITE_AUTH || error == EACCES ||
        error == EPERM || error == EROFS)
        return Problem::NoPermission;
    // SQLite creates its side files in the folder of the store, so a folder that may not be
    // written, or entered, is a matter of permission even when the file itself is not. A missing
    // folder gives ENOENT and stays Problem::Other.
    if (primary == SQLITE_CANTOPEN) {
        std::filesystem::path folder = _file.has_parent_path() ? _file.parent_path() : ".";
        if (::access(folder.c_str(), R_OK | W_OK | X_OK) != 0 && (errno == EACCES || errno == EPERM))
            return Problem::NoPermission;
    }
    return Problem::Other;
}

// Describes the latest failure on the connection, with the system's reason when there is one, as
// in "disk I/O error (No space left on device)". Another SQLite call may replace the text, so it
// has to be asked for right after the failure.
std::string PreferenceStore::ErrorText() const {
    if (!_db) return "no store";
    std::string text = sqlite3_errmsg(_db);
    if (int error = sqlite3_system_errno(_db)) text += std::string(" (") + std::strerror(error) + ")";
    return text;
}

// Runs SQL that gives no rows of interest and throws StoreError on failure; the returned string is
// empty in each case. The message is copied before sqlite3_free releases it, and the SQL is put in
// front, so the log shows which step of opening failed.
std::string PreferenceStore::Exec(const char* sql) {
    char* error = nullptr;
    int rc = sqlite3_exec(_db, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        throw StoreError{sqlite3_extended_errcode(_db), std::string(sql) + ": " + message};
    }
    return {};
}

// Prepares each SQL text once and keeps the statement until Close, so frequent reads and writes
// skip the parsing. Callers share the statement and must not finalize it; they wrap it in a
// StatementScope instead. Throws StoreError when preparing fails and also when there is no
// connection.
sqlite3_stmt* PreferenceStore::Statement(const char* sql) {
    auto it = _statements.find(sql);
    if (it != _statements.end()) return it->second;
    sqlite3_stmt* s = nullptr;
    if (_db) sqlite3_prepare_v3(_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    if (!s) throw StoreError{_db ? sqlite3_extended_errcode(_db) : SQLITE_NOMEM, "prepare: " + ErrorText()};
    _statements.emplace(sql, s);
    return s;
}

// ---- reads ----

const std::optional<PreferenceStore::Value>* PreferenceStore::Pending(std::string_view key) const {
    // Null means that nothing is pending for the key. A pointer to an empty optional means that
    // its deletion is pending, and callers must keep the two apart.
    auto it = _pendingKeys.find(key);
    return it == _pendingKeys.end() ? nullptr : &it->second;
}

std::optional<PreferenceStore::Value> PreferenceStore::Read(std::string_view key) const {
    // The pending value comes first because the table may lack it: after a failed write or a
    // rolled-back transaction the change exists only in memory. A pending deletion answers with no
    // value here.
    if (const auto* pending = Pending(key)) return *pending;
    // After DeleteAll the table may still hold the old rows, so it is not asked. For example,
    // DeleteAll followed by SetInt("a", 1) gives 1 for "a" and nothing for other keys.
    if (_pendingDeleteAll || !_db) return std::nullopt;
    try {
        sqlite3_stmt* s = const_cast<PreferenceStore*>(this)->Statement("SELECT value FROM prefs WHERE key = ?1");
        StatementScope scope{s};
        BindText(s, 1, key);
        int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) {
            // The column type decides what comes back: INTEGER gives a number, anything else its
            // text.
            if (sqlite3_column_type(s, 0) == SQLITE_INTEGER) return Value(sqlite3_column_int64(s, 0));
            return Value(ColumnText(s, 0));
        }
        if (rc != SQLITE_DONE)
            Console::Global().LogError("Preference store " + _file.string() + ": reading '" + std::string(key) +
                                       "' failed: " + ErrorText());
    } catch (const StoreError& e) {
        Console::Global().LogError("Preference store " + _file.string() + ": " + e.Text);
    }
    // A failed read is logged and then looks like a missing key, so callers go on with their
    // fallback.
    return std::nullopt;
}

std::optional<std::string> PreferenceStore::TryGetString(std::string_view key) const {
    auto value = Read(key);
    // A number is not turned into text: a key stored with SetInt gives nothing here, as a key
    // stored with SetString gives the fallback in GetInt, even for "12".
    if (value && std::holds_alternative<std::string>(*value)) return std::get<std::string>(std::move(*value));
    return std::nullopt;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view fallback) const {
    auto value = TryGetString(key);
    // A stored empty string is a value and is returned; the fallback is used only when there is no
    // text under the key.
    return value ? std::move(*value) : std::string(fallback);
}

std::int64_t PreferenceStore::GetInt(std::string_view key, std::int64_t fallback) const {
    auto value = Read(key);
    if (value && std::holds_alternative<std::int64_t>(*value)) return std::get<std::int64_t>(*value);
    return fallback;
}

bool PreferenceStore::HasKey(std::string_view key) const { return Read(key).has_value(); }

// ---- writes ----

bool PreferenceStore::EnsureTransaction() {
    if (_broken || !_db) return false;
    if (_inTransaction) return true;
    // IMMEDIATE takes the write lock now, so a lock held elsewhere shows here and not in the
    // middle of the writes. Setting _broken on failure keeps each later write from waiting for the
    // busy timeout again; Rebuild clears it and makes the next attempt.
    if (sqlite3_exec(_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        _broken = true;
        return false;
    }
    _inTransaction = true;
    return true;
}

// Writes one key into the open transaction, where an empty `value` deletes it. Deleting a key that
// does not exist succeeds. Throws StoreError on failure; WriteKey and Rebuild then mark the
// transaction as broken.
void PreferenceStore::ApplyKey(const std::string& key, const std::optional<Value>& value) {
    sqlite3_stmt* s = nullptr;
    try {
        s = Statement(value ? "INSERT INTO prefs (key, value) VALUES (?1, ?2) "
                              "ON CONFLICT(key) DO UPDATE SET value = excluded.value"
                            : "DELETE FROM prefs WHERE key = ?1");
    } catch (const StoreError&) {
        throw StoreError{SQLITE_ERROR, "prepare"};
    }
    StatementScope scope{s};
    BindText(s, 1, key);
    if (value) {
        if (const auto* text = std::get_if<std::string>(&*value))
            BindText(s, 2, *text);
        else
            sqlite3_bind_int64(s, 2, std::get<std::int64_t>(*value));
    }
    if (sqlite3_step(s) != SQLITE_DONE) throw StoreError{sqlite3_extended_errcode(_db), "write"};
}

void PreferenceStore::Apply(const QueueOp& op) {
    // A number stands for the same field in all three statements (1 id, 2 name, 3 value, 4
    // attempts), so the bindings below need no case for each. Updating or removing an id that is
    // not there changes nothing and is no failure.
    const char* sql = op.Op == QueueOp::Append ? "INSERT INTO queue (id, name, value, attempts) VALUES (?1, ?2, ?3, ?4)"
                      : op.Op == QueueOp::Update ? "UPDATE queue SET value = ?3, attempts = ?4 WHERE id = ?1"
                                                 : "DELETE FROM queue WHERE id = ?1";
    sqlite3_stmt* s = Statement(sql);
    StatementScope scope{s};
    sqlite3_bind_int64(s, 1, op.Id);
    if (op.Op == QueueOp::Append) BindText(s, 2, op.Queue);
    if (op.Op != QueueOp::Remove) {
        BindText(s, 3, op.Value);
        sqlite3_bind_int(s, 4, op.Attempts);
    }
    if (sqlite3_step(s) != SQLITE_DONE) throw StoreError{sqlite3_extended_errcode(_db), "queue write"};
}

// Each change goes to two places: the open transaction and _pendingKeys. The second copy is kept
// even when the first succeeds, because a failed COMMIT can undo the whole transaction and Rebuild
// then has to write it again. There is one entry for each key, so setting "a" to 1 and then to 2
// leaves only the 2 to repeat.
void PreferenceStore::WriteKey(std::string_view key, std::optional<Value> value) {
    std::string name(key);
    if (!EnsureTransaction()) {
        _pendingKeys[std::move(name)] = std::move(value);
        return;
    }
    try {
        ApplyKey(name, value);
    } catch (const StoreError&) {
        _broken = true;  // kept below; the next save makes the transaction again
    }
    _pendingKeys[std::move(name)] = std::move(value);
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    WriteKey(key, Value(std::string(value)));
}
void PreferenceStore::SetInt(std::string_view key, std::int64_t value) { WriteKey(key, Value(value)); }
void PreferenceStore::DeleteKey(std::string_view key) { WriteKey(key, std::nullopt); }

void PreferenceStore::DeleteAll() {
    // Changes made to keys before this call no longer matter, so they are dropped, and later ones
    // are applied on top of the deletion, in the order Rebuild follows. The queue is not touched.
    // The flag is set before the transaction is tried, so the deletion is kept even if that fails.
    _pendingKeys.clear();
    _pendingDeleteAll = true;
    if (EnsureTransaction() && sqlite3_exec(_db, "DELETE FROM prefs", nullptr, nullptr, nullptr) != SQLITE_OK)
        _broken = true;
}

// Like WriteKey, but the operations are kept as a list in their order and not merged, since an
// update or removal depends on the append before it. `op` is applied before it is moved into the
// list.
void PreferenceStore::WriteQueue(QueueOp op) {
    if (EnsureTransaction()) {
        try {
            Apply(op);
        } catch (const StoreError&) {
            _broken = true;  // kept below; the next save makes the transaction again
        }
    }
    _pendingQueue.push_back(std::move(op));
}

// The id is given out here and not by SQLite, so the caller has a valid one even when the row
// cannot be written yet, and Rebuild writes the row again under the same id.
std::int64_t PreferenceStore::QueueAppend(std::string_view queue, std::string_view value) {
    std::int64_t id = _nextQueueId++;
    WriteQueue({QueueOp::Append, id, std::string(queue), std::string(value), 0});
    return id;
}

void PreferenceStore::QueueUpdate(std::int64_t id, std::string_view value, int attempts) {
    // The queue name stays empty because Apply binds it only for an append; the id alone finds the
    // row.
    WriteQueue({QueueOp::Update, id, {}, std::string(value), attempts});
}

void PreferenceStore::QueueRemove(std::int64_t id) { WriteQueue({QueueOp::Remove, id, {}, {}, 0}); }

std::optional<PreferenceStore::QueueRow> PreferenceStore::QueueNewestBefore(std::string_view queue,
                                                                            std::int64_t beforeId) const {
    // Queue reads look only at the table, not at _pendingQueue. After a failed write the table
    // lacks the pending operations, so Rebuild applies them first; if that fails too, only the
    // rows in the table are seen.
    auto* self = const_cast<PreferenceStore*>(this);
    if (_broken) self->Rebuild();
    try {
        sqlite3_stmt* s = self->Statement(
            "SELECT id, value, attempts FROM queue WHERE name = ?1 AND id < ?2 ORDER BY id DESC LIMIT 1");
        StatementScope scope{s};
        BindText(s, 1, queue);
        sqlite3_bind_int64(s, 2, beforeId);
        if (sqlite3_step(s) == SQLITE_ROW)
            return QueueRow{sqlite3_column_int64(s, 0), ColumnText(s, 1), sqlite3_column_int(s, 2)};
    } catch (const StoreError& e) {
        Console::Global().LogError("Preference store " + _file.string() + ": " + e.Text);
    }
    return std::nullopt;
}

std::vector<PreferenceStore::QueueRow> PreferenceStore::QueueOldest(std::string_view queue, std::size_t limit) const {
    auto* self = const_cast<PreferenceStore*>(this);
    if (_broken) self->Rebuild();
    std::vector<QueueRow> rows;
    try {
        sqlite3_stmt* s = self->Statement("SELECT id, value, attempts FROM queue WHERE name = ?1 ORDER BY id LIMIT ?2");
        StatementScope scope{s};
        BindText(s, 1, queue);
        // A limit of 0 gives no rows. The largest std::size_t becomes -1, which SQLite takes as no
        // limit.
        sqlite3_bind_int64(s, 2, static_cast<sqlite3_int64>(limit));
        while (sqlite3_step(s) == SQLITE_ROW)
            rows.push_back({sqlite3_column_int64(s, 0), ColumnText(s, 1), sqlite3_column_int(s, 2)});
    } catch (const StoreError& e) {
        Console::Global().LogError("Preference store " + _file.string() + ": " + e.Text);
    }
    return rows;
}

std::vector<std::pair<std::int64_t, std::size_t>> PreferenceStore::QueueSizes(std::string_view queue) const {
    auto* self = const_cast<PreferenceStore*>(this);
    if (_broken) self->Rebuild();
    std::vector<std::pair<std::int64_t, std::size_t>> sizes;
    try {
        sqlite3_stmt* s =
            self->Statement("SELECT id, length(CAST(value AS BLOB)) FROM queue WHERE name = ?1 ORDER BY id");
        StatementScope scope{s};
        BindText(s, 1, queue);
        while (sqlite3_step(s) == SQLITE_ROW)
            sizes.emplace_back(sqlite3_column_int64(s, 0), static_cast<std::size_t>(sqlite3_column_int64(s, 1)));
    } catch (const StoreError& e) {
        Console::Global().LogError("Preference store " + _file.string() + ": " + e.Text);
    }
    return sizes;
}

// ---- commits ----

bool PreferenceStore::HasUnsavedChanges() const {
    return !_pendingKeys.empty() || _pendingDeleteAll || !_pendingQueue.empty();
}

// Starts a new transaction and repeats all pending changes in it. Rolling back the old one loses
// nothing, since the lists are emptied only after a successful commit. They are left as they are
// here, so a failed attempt can be repeated.
bool PreferenceStore::Rebuild() {
    if (!_db) return false;
    // Autocommit mode means that no transaction is open, which happens when SQLite has already
    // rolled it back by itself; a ROLLBACK would then only fail.
    if (!sqlite3_get_autocommit(_db)) sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
    _inTransaction = false;
    _broken = false;
    if (!EnsureTransaction()) return false;
    try {
        // The deletion has to come before the keys, or it would remove values set after DeleteAll.
        // The queue operations follow in the order they were made.
        if (_pendingDeleteAll) Exec("DELETE FROM prefs");
        for (const auto& [key, value] : _pendingKeys) ApplyKey(key, value);
        for (const auto& op : _pendingQueue) Apply(op);
    } catch (const StoreError&) {
        // Drops the half-repeated transaction, so that a later commit cannot store only a part of
        // the changes.
        sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
        _inTransaction = false;
        _broken = true;
        return false;
    }
    return true;
}

// Makes the pending changes permanent and gives true when nothing is left unsaved. With no changes
// it returns at once and _commits does not move.
bool PreferenceStore::Commit() {
    if (!HasUnsavedChanges()) return true;
    if (!_db) return false;
    if ((_broken || !_inTransaction) && !Rebuild()) return false;
    if (sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        // SQLite may roll the transaction back on its own (e.g. disk full): rebuild it next time.
        if (sqlite3_get_autocommit(_db)) {
            _inTransaction = false;
            _broken = true;
        }
        return false;
    }
    _inTransaction = false;
    // Emptied only now that the database holds the changes; any earlier and a failed commit would
    // lose them.
    _pendingKeys.clear();
    _pendingDeleteAll = false;
    _pendingQueue.clear();
    ++_commits;
    return true;
}

// Commits now, or inside a Batch only notes the wish. True inside a batch therefore means that the
// save was taken on, not that it has happened. After a failure the changes stay pending for
// RetryIfDue or the next Save.
bool PreferenceStore::Save() {
    if (_batchDepth > 0) {
        _saveRequested = true;
        return true;
    }
    // Noted before the attempt, so the pause in RetryIfDue counts from its start, whatever its
    // result.
    _lastTryMs = NowMs();
    if (Commit()) {
        if (_failedSaves > 0)
            Console::Global().Log("Preference store " + _file.string() + ": saved again after " +
                                  std::to_string(_failedSaves) + " failed attempts; nothing was lost");
        _failedSaves = 0;
        return true;
    }
    // Only the first failure of a row is logged; later ones just raise the count, which the
    // message above reports once saving works again.
    if (_failedSaves++ == 0)
        Console::Global().LogError("Preference store " + _file.string() + ": saving failed (" +
                                   ProblemName(Classify(_db ? sqlite3_extended_errcode(_db) : SQLITE_ERROR)) + ": " +
                                   ErrorText() + "); the changes stay pending and saving is retried");
    return false;
}

// Has to be called regularly, as nothing here starts a timer. After a failed attempt at 5000 ms, a
// call at 5900 does nothing and one at 6000 saves. While a batch is open it waits, since Save
// would only be noted.
void PreferenceStore::RetryIfDue() {
    if (_failedSaves > 0 && _batchDepth == 0 && NowMs() - _lastTryMs >= 1000) Save();
}

// Batches may be nested: the depth counts them, and only the end of the outermost one saves. Holds
// a reference, so the store has to outlive the batch.
PreferenceStore::Batch::Batch(PreferenceStore& store) : _store(store) { ++_store._batchDepth; }

PreferenceStore::Batch::~Batch() {
    // The depth is lowered before Save is called, or Save would only note the request again.
    // Several saves asked for inside the batch become one commit, and with none asked for the
    // changes stay pending.
    if (--_store._batchDepth == 0 && _store._saveRequested) {
        _store._saveRequested = false;
        _store.Save();
    }
}

}  // namespace engine
