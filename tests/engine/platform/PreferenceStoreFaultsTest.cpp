// The preference store under the faults a phone meets: a full disk during play and at start-up, a
// damaged page, a store locked by another process, a folder it may not enter, a second copy of the
// game. Each gets its own log line, and nothing stored or earned is lost.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "engine/platform/Console.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/PreferenceStore.h"
#include "support/TempDir.h"

namespace {

using engine::PreferenceStore;
using Problem = engine::PreferenceStore::Problem;

// Seeds a store file, brings on one fault, and checks what a store opened on that file reports,
// logs and still returns. The fixture gives the tests a temporary folder and a list of the
// console's messages. Inner scopes close a store where its closing is part of the test, and a
// further store on the same file then shows what really reached the disk. The simulated full disk
// is a static switch, so it has to be set before the open or save it should hit and cleared before
// the file is opened for the final check.
class StoreFaults : public ::testing::Test {
protected:
    StoreFaults() {
        engine::Console::Global().SetStderrEnabled(false);
        // The console is global and the lambda holds this fixture's address, so it must not be
        // called once the fixture is gone.
        engine::Console::Global().LogMessageReceived.Subscribe(
            [this](const std::string& text, const std::string&, engine::LogType) { logs.push_back(text); });
    }
    ~StoreFaults() override {
        // The switch outlives the test body, so a test that stops at a failed ASSERT would
        // otherwise leave the disk full for the next one.
        PreferenceStore::SimulateFullDisk(false);
        engine::Console::Global().Reset();
    }
    int Logged(const std::string& fragment) const {
        int n = 0;
        // Adds one for a message that holds the fragment, however often it occurs in it.
        for (const auto& l : logs) n += l.find(fragment) != std::string::npos;
        return n;
    }
    std::filesystem::path File() const { return dir / "prefs.sqlite"; }
    int AsideFiles(const std::filesystem::path& folder = {}) const {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(folder.empty() ? dir.Path() : folder)) {
            std::string name = e.path().filename().string();
            // The -wal and -shm companions are left out, so one store renamed aside counts as one
            // even when they were renamed with it.
            n += name.find(".corrupt-") != std::string::npos && name.find("-wal") == std::string::npos &&
                 name.find("-shm") == std::string::npos;
        }
        return n;
    }
    // A store holding the player's coins and `fillers` other documents.
    void Seed(int fillers = 0) {
        PreferenceStore store(File());
        store.SetString("CoinsModel", R"({"CoinsCount":160})");
        // Starting at 1000 keeps the keys the same length, filler1000 to filler1199 for 200
        // fillers. Their 400-byte values alone make 80,000 bytes, which need about twenty
        // 4096-byte pages.
        for (int i = 0; i < fillers; ++i) store.SetString("filler" + std::to_string(1000 + i), std::string(400, 'f'));
        // A failed ASSERT returns from Seed only; the calling test is marked as failed but runs
        // on.
        ASSERT_TRUE(store.Save());
    }

    bextest::TempDir dir;
    std::vector<std::string> logs;
};

TEST_F(StoreFaults, AFullDiskKeepsEveryEarnedCoinPendingAndSavesItWhenSpaceReturns) {
    Seed();
    {
        PreferenceStore store(File());
        PreferenceStore::SimulateFullDisk(true);
        // 161 to 300 makes 140 failed saves, and the one after IsEulaOpened is the 141st, the
        // number the recovery line must give.
        for (int coins = 161; coins <= 300; ++coins) {
            store.SetString("CoinsModel", R"({"CoinsCount":)" + std::to_string(coins) + "}");
            EXPECT_FALSE(store.Save());
        }
        store.SetInt("IsEulaOpened", 1);
        EXPECT_FALSE(store.Save());
        EXPECT_TRUE(store.SaveFailing());
        EXPECT_EQ(store.GetString("CoinsModel"), R"({"CoinsCount":300})") << "reads see the pending writes";
        EXPECT_EQ(Logged("saving failed (disk full"), 1) << "one line for the whole episode";
        // The disk is still full here, so a retry that did run would be one more failed attempt
        // and upset the count of 141.
        store.RetryIfDue();  // too early: nothing
        PreferenceStore::SimulateFullDisk(false);
        EXPECT_TRUE(store.Save());
        EXPECT_FALSE(store.HasUnsavedChanges());
        EXPECT_EQ(Logged("saved again after 141 failed attempts"), 1);
    }
    PreferenceStore again(File());
    EXPECT_EQ(again.GetString("CoinsModel"), R"({"CoinsCount":300})");
    EXPECT_EQ(again.GetInt("IsEulaOpened"), 1);
}

TEST_F(StoreFaults, WhatIsPendingAtCloseOnAFullDiskIsReportedAndEarlierSavesStay) {
    Seed();
    {
        PreferenceStore store(File());
        PreferenceStore::SimulateFullDisk(true);
        store.SetString("CoinsModel", R"({"CoinsCount":170})");
        store.Save();
    }
    // Checked after the block because it is the closing of the store that logs this line.
    EXPECT_EQ(Logged("could not be saved before closing and are lost"), 1);
    // Cleared before reopening, or this open would meet the full disk as well and not report None.
    PreferenceStore::SimulateFullDisk(false);
    PreferenceStore again(File());
    EXPECT_EQ(again.OpenProblem(), Problem::None);
    EXPECT_EQ(again.GetString("CoinsModel"), R"({"CoinsCount":160})");
}

TEST_F(StoreFaults, StartingOnAFullDiskPlaysInMemoryAndTheNextStartKeepsEarlierProgress) {
    Seed();
    {
        // Set before the store is constructed, so that opening fails and not just a later save.
        PreferenceStore::SimulateFullDisk(true);
        PreferenceStore store(File());
        EXPECT_TRUE(store.IsInMemory());
        EXPECT_EQ(store.OpenProblem(), Problem::DiskFull);
        EXPECT_EQ(store.GetString("CoinsModel"), R"({"CoinsCount":160})") << "play starts from the stored progress";
        store.SetString("CoinsModel", R"({"CoinsCount":175})");
        // In memory a save succeeds without reaching the file: 175 is gone with this store and the
        // next start reads 160.
        EXPECT_TRUE(store.Save());
        EXPECT_EQ(Logged("cannot be opened (disk full"), 1);
    }
    PreferenceStore::SimulateFullDisk(false);
    EXPECT_EQ(AsideFiles(), 0) << "a healthy store is never renamed aside";
    PreferenceStore next(File());
    EXPECT_FALSE(next.IsInMemory());
    EXPECT_EQ(next.GetString("CoinsModel"), R"({"CoinsCount":160})");
}

// A real full disk: a tiny tmpfs (where mounting is allowed, else skipped), filled to the last byte.
class RealFullDisk : public StoreFaults {
protected:
    void SetUp() override {
        mountPoint = dir / "tiny";
        std::filesystem::create_directories(mountPoint);
        // After a skip the test body does not run but TearDown still does, which is why mounted is
        // set only once the mount has worked.
        if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=1m") != 0)
            GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
        mounted = true;
    }
    void TearDown() override {
        // TearDown runs before the fixture's members are destroyed, so the mount is detached
        // before dir goes. MNT_DETACH works even if a file on it is still open.
        if (mounted) ::umount2(mountPoint.c_str(), MNT_DETACH);
    }
    // Takes every free byte, in one file that Free() removes.
    void Fill() {
        // The flush pushes each block out of the stream's buffer. When one no longer fits, the
        // flush marks the stream as failed and the next write ends the loop.
        std::ofstream out(mountPoint / "filler", std::ios::binary);
        std::string block(4096, 'z');
        while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) out.flush();
    }
    void Free() { std::filesystem::remove(mountPoint / "filler"); }
    std::filesystem::path mountPoint;
    bool mounted = false;
};

TEST_F(RealFullDisk, CoinsEarnedWhileItIsFullAreSavedWhenSpaceReturns) {
    std::filesystem::path file = mountPoint / "prefs.sqlite";
    const std::string padding(48 * 1024, 'p');  // each save needs more than the log's free room
    std::string last;
    {
        PreferenceStore store(file);
        store.SetString("CoinsModel", R"({"CoinsCount":160})");
        ASSERT_TRUE(store.Save());
        Fill();
        int failed = 0;
        for (int coins = 161; coins <= 200; ++coins) {
            last = R"({"CoinsCount":)" + std::to_string(coins) + "}";
            store.SetString("CoinsModel", last);
            // The number at the end makes the value differ in each round, so no save finds the
            // padding unchanged.
            store.SetString("Padding", padding + std::to_string(coins));
            // Failures are counted and not expected in each round, since a save may still fit into
            // room the store's files already have.
            failed += !store.Save();
        }
        EXPECT_GT(failed, 0) << "the disk was never full";
        EXPECT_LE(Logged("saving failed (disk full"), 1);
        EXPECT_EQ(store.GetString("CoinsModel"), last);
        Free();
        EXPECT_TRUE(store.Save());
    }
    PreferenceStore again(file);
    EXPECT_EQ(again.OpenProblem(), Problem::None);
    EXPECT_EQ(again.GetString("CoinsModel"), last);
}

TEST_F(RealFullDisk, StartingOnItPlaysInMemoryAndTheNextStartKeepsEarlierProgress) {
    std::filesystem::path file = mountPoint / "prefs.sqlite";
    {
        PreferenceStore store(file);
        store.SetString("CoinsModel", R"({"CoinsCount":160})");
        ASSERT_TRUE(store.Save());
    }
    // The first store is closed by now, so the full disk is met by the next open.
    Fill();
    {
        PreferenceStore store(file);
        EXPECT_EQ(store.OpenProblem(), Problem::DiskFull);
        EXPECT_TRUE(store.IsInMemory());
        EXPECT_EQ(store.GetString("CoinsModel"), R"({"CoinsCount":160})");
        store.SetString("CoinsModel", R"({"CoinsCount":170})");
        store.Save();
    }
    Free();
    // This store lives on the mount, so a file set aside would appear there and not in dir.
    EXPECT_EQ(AsideFiles(mountPoint), 0);
    PreferenceStore next(file);
    EXPECT_EQ(next.OpenProblem(), Problem::None);
    EXPECT_EQ(next.GetString("CoinsModel"), R"({"CoinsCount":160})");
}

// Overwrites one b-tree page that holds only filler documents with garbage.
void DamageAFillerPage(const std::filesystem::path& file) {
    // Opening for both reading and writing keeps the content; writing alone would empty the file.
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    // These iterators read the buffer directly and leave the stream's end flag unset, so the same
    // stream can be used for writing below.
    std::string bytes((std::istreambuf_iterator<char>(f)), {});
    const std::size_t page = 4096;
    // Starts at the third page, which spares the file header and schema on the first. A page cut
    // off by the end of the file is not considered.
    for (std::size_t at = 2 * page; at + page <= bytes.size(); at += page) {
        std::string_view content(bytes.data() + at, page);
        // A page that also holds the coins is passed over, because the test expects them to be
        // carried over.
        if (content.find("filler") == std::string_view::npos || content.find("CoinsModel") != std::string_view::npos)
            continue;
        // Leaf pages of the table (0x0a: index leaf, the shape of a WITHOUT ROWID table).
        if (bytes[at] != 0x0a) continue;
        // The 8-byte page header stays, so the page still looks like a leaf. The garbage covers
        // bytes 8 to 2055, where the cell pointers begin: each becomes 0xEEEE, or 61166, far
        // beyond a 4096-byte page.
        f.seekp(static_cast<std::streamoff>(at + 8));
        f << std::string(page / 2, '\xEE');
        return;
    }
    FAIL() << "no filler page found";
}

TEST_F(StoreFaults, ADamagedPageIsFoundAtOpenTheFileKeptAsideAndWhatIsReadableCarriedOver) {
    Seed(200);
    DamageAFillerPage(File());
    PreferenceStore store(File());
    EXPECT_EQ(store.OpenProblem(), Problem::Corrupt);
    EXPECT_FALSE(store.IsInMemory());
    EXPECT_EQ(Logged("is damaged (integrity check"), 1);
    EXPECT_EQ(AsideFiles(), 1);
    EXPECT_EQ(store.GetString("CoinsModel"), R"({"CoinsCount":160})");
    int fillers = 0;
    for (int i = 0; i < 200; ++i) fillers += store.HasKey("filler" + std::to_string(1000 + i));
    // Key and value take at least 410 bytes, so a page holds nine fillers at most and losing one
    // leaves about 191. The bound of 150 leaves some slack.
    EXPECT_GT(fillers, 150) << "only the damaged page's documents are gone";
    store.SetString("CoinsModel", R"({"CoinsCount":161})");
    EXPECT_TRUE(store.Save());
    // The new store is whole: the next start finds nothing wrong.
    logs.clear();
    PreferenceStore next(File());
    EXPECT_EQ(next.OpenProblem(), Problem::None);
    EXPECT_EQ(next.GetString("CoinsModel"), R"({"CoinsCount":161})");
}

TEST_F(StoreFaults, AStoreLockedByAnotherProcessIsLeftAloneAndPlayGoesOnInMemory) {
    Seed();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock but still lets others read, so the store can show the
    // 160 coins although it cannot open for writing. SQLite's locks work between connections, so a
    // second one in this process is enough.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        PreferenceStore store(File());
        EXPECT_EQ(store.OpenProblem(), Problem::Locked);
        EXPECT_TRUE(store.IsInMemory());
        EXPECT_EQ(store.GetString("CoinsModel"), R"({"CoinsCount":160})");
        EXPECT_EQ(Logged("cannot be opened (locked by another process"), 1);
    }
    // The lock must be released before the next store opens, or that one would report Locked too.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(AsideFiles(), 0);
    PreferenceStore next(File());
    EXPECT_EQ(next.OpenProblem(), Problem::None);
    EXPECT_EQ(next.GetString("CoinsModel"), R"({"CoinsCount":160})");
}

// In a child that may not enter the data folder (an unprivileged user when the tests run as root).
TEST_F(StoreFaults, AFolderThatMayNotBeEnteredGivesItsOwnLineAndTheStoreIsUntouched) {
    std::filesystem::path folder = dir / "data";
    std::filesystem::create_directories(folder);
    {
        PreferenceStore store(folder / "prefs.sqlite");
        store.SetString("CoinsModel", R"({"CoinsCount":160})");
        store.Save();
    }
    ::chmod(folder.c_str(), 0700);
    ::chmod(dir.Path().c_str(), 0755);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child reports through its exit code, since its gtest results would not reach the parent.
    // _exit keeps it from running the fixture's destructors and the remaining tests.
    if (child == 0) {
        // Root passes permission checks whatever the mode, so it becomes user 65534, shut out by
        // the folder's 0700. Any other user takes away its own access with mode 0.
        if (geteuid() == 0 ? setuid(65534) != 0 : ::chmod(folder.c_str(), 0) != 0) _exit(10);
        int code = 0;
        {
            PreferenceStore store(folder / "prefs.sqlite");
            // A later failed check overwrites the code of an earlier one: if the cause and the log
            // line are both wrong, the parent sees 14.
            if (store.OpenProblem() != Problem::NoPermission) code = 11;
            if (!store.IsInMemory()) code = 12;
            store.SetString("k", "v");  // plays on
            if (!store.Save() || store.GetString("k") != "v") code = 13;
        }
        if (Logged("cannot be opened (no permission") != 1) code = 14;
        _exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ::chmod(folder.c_str(), 0700);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10 setup, 11 cause, 12 not in memory, 13 no play, 14 log line";
    // This can open because the mode is back at 0700; a child not run as root had set it to 0.
    PreferenceStore store(folder / "prefs.sqlite");
    EXPECT_EQ(store.OpenProblem(), Problem::None);
    EXPECT_EQ(store.GetString("CoinsModel"), R"({"CoinsCount":160})");
}

TEST_F(StoreFaults, ADataFolderThatCannotBeMadeStillLetsTheGamePlayInMemory) {
    // A plain file in the path makes creating the folder fail for root as well, which a folder
    // mode would not.
    std::ofstream(dir / "plain-file") << "x";
    engine::PlatformOptions options;
    options.DataDir = dir / "plain-file" / "data";
    options.ReadEnvironment = false;
    engine::PlatformServices services(options);
    EXPECT_FALSE(services.App().OwnsDataFolder());
    EXPECT_TRUE(services.Prefs().IsInMemory());
    services.Prefs().SetString("CoinsModel", R"({"CoinsCount":1})");
    EXPECT_TRUE(services.Prefs().Save());
    EXPECT_EQ(Logged("cannot be created"), 1);
}

TEST_F(StoreFaults, SavedDataIsPrivateToThePlayer) {
    engine::PlatformOptions options;
    options.DataDir = dir / "data";
    options.ReadEnvironment = false;
    engine::PlatformServices services(options);
    services.Prefs().SetString("CoinsModel", "{}");
    services.Prefs().Save();
    // The zeroed struct makes a missing file read as mode 0, which matches none of the expected
    // values. The mask drops the file type bits.
    auto mode = [](const std::filesystem::path& p) {
        struct stat st {};
        ::stat(p.c_str(), &st);
        return st.st_mode & 0777;
    };
    EXPECT_EQ(mode(dir / "data"), 0700u);
    EXPECT_EQ(mode(dir / "data" / "prefs.sqlite"), 0600u);
    // Checked while the services are alive, since SQLite normally deletes the -wal file when the
    // last connection closes.
    EXPECT_EQ(mode(dir / "data" / "prefs.sqlite-wal"), 0600u);
    EXPECT_EQ(mode(dir / "data" / ".lock"), 0600u);
}

TEST_F(StoreFaults, ASecondCopyOnTheSameDataFolderPlaysInMemoryAndTheFirstKeepsItsCoins) {
    engine::PlatformOptions options;
    options.DataDir = dir / "data";
    options.ReadEnvironment = false;
    engine::PlatformServices first(options);
    first.Prefs().SetString("CoinsModel", R"({"CoinsCount":2520})");
    first.Prefs().Save();
    {
        // The first copy must still be running here, as it is what keeps the second from owning
        // the folder.
        engine::PlatformServices second(options);
        EXPECT_FALSE(second.App().OwnsDataFolder());
        EXPECT_TRUE(second.Prefs().IsInMemory());
        EXPECT_EQ(second.Prefs().GetString("CoinsModel"), R"({"CoinsCount":2520})");
        second.Prefs().SetString("CoinsModel", R"({"CoinsCount":0})");
        EXPECT_TRUE(second.Prefs().Save());
        EXPECT_EQ(Logged("Another copy of the game is running"), 1);
    }
    first.Prefs().SetString("CoinsModel", R"({"CoinsCount":2530})");
    EXPECT_TRUE(first.Prefs().Save());
    // The first copy is still open, so this reads what it has committed: 2530, and not the 0 the
    // second copy saved in memory.
    PreferenceStore check(dir / "data" / "prefs.sqlite");
    EXPECT_EQ(check.GetString("CoinsModel"), R"({"CoinsCount":2530})");
}

TEST_F(StoreFaults, ABatchIsOneCommitAndAKillInsideItLeavesNone) {
    Seed();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PreferenceStore store(File());
        // The batch has to stay in scope until the kill, because it is what holds back both saves.
        auto batch = store.BeginBatch();
        store.SetString("ChestsModel", R"({"KeysCount":0})");
        store.Save();  // held by the batch
        store.SetString("CoinsModel", R"({"CoinsCount":200})");
        store.Save();
        // SIGKILL runs no destructors, so neither the batch nor the store gets a chance to commit
        // on the way out.
        raise(SIGKILL);
        _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    PreferenceStore store(File());
    EXPECT_FALSE(store.HasKey("ChestsModel"));
    EXPECT_EQ(store.GetString("CoinsModel"), R"({"CoinsCount":160})");
}

}  // namespace

// A store cut short (its last page lost, or half of it) used to be set aside with nothing carried
// over although its rows were intact: the header still counted the lost pages. Now what the file
// holds is carried over, and the log says how much.
TEST_F(StoreFaults, AStoreCutShortCarriesOverWhatItStillHolds) {
    // A negative value cuts off the last 4096-byte page; a positive one is the fraction of the
    // file to keep. A file of 98,304 bytes would shrink to 94,208 and then to 49,152.
    for (double kept : {-1.0, 0.5}) {
        SCOPED_TRACE(kept);
        // The first round leaves its set-aside file and log lines behind, and the counts of
        // exactly one below would then fail in the second.
        std::filesystem::remove_all(dir.Path());
        std::filesystem::create_directories(dir.Path());
        logs.clear();
        Seed(200);
        const auto size = std::filesystem::file_size(File());
        std::filesystem::resize_file(File(), kept < 0 ? size - 4096 : static_cast<std::uintmax_t>(size * kept));
        PreferenceStore store(File());
        EXPECT_EQ(store.OpenProblem(), Problem::Corrupt);
        EXPECT_EQ(AsideFiles(), 1);
        EXPECT_EQ(store.GetString("CoinsModel"), R"({"CoinsCount":160})");
        int fillers = 0;
        for (int i = 0; i < 200; ++i) fillers += store.HasKey("filler" + std::to_string(1000 + i));
        // One lost page costs about nine fillers, leaving some 191 against the bound of 180. Half
        // the file leaves roughly 100 against 60.
        EXPECT_GT(fillers, kept < 0 ? 180 : 60) << "the rows on the pages that are left";
        // The leading space matters: without it, a count such as 190 would match as well.
        EXPECT_EQ(Logged(" 0 readable entries"), 0);
        EXPECT_EQ(Logged("readable entries were carried over"), 1);
        for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
            EXPECT_EQ(e.path().string().find(".repaired"), std::string::npos) << "the repaired copy is removed";
    }
}
