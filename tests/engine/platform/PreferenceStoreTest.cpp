// The preference store: typed values by key, commit on Save, and a store that survives being
// killed at any instant.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <thread>

#include "engine/platform/PreferenceStore.h"
#include "support/TempDir.h"

namespace {

using engine::PreferenceStore;

TEST(PreferenceStore, HelloStoreKeepsTypedValuesAcrossReopening) {
    bextest::TempDir dir;
    {
        PreferenceStore store(dir / "prefs.sqlite");
        store.SetString("CoinsModel", R"({"CoinsCount":10})");
        store.SetInt("IsEulaOpened", 1);
        EXPECT_EQ(store.GetString("CoinsModel"), R"({"CoinsCount":10})");  // seen before saving
        EXPECT_TRUE(store.HasUnsavedChanges());
        EXPECT_TRUE(store.Save());
        EXPECT_FALSE(store.HasUnsavedChanges());
    }
    PreferenceStore store(dir / "prefs.sqlite");
    EXPECT_EQ(store.GetString("CoinsModel"), R"({"CoinsCount":10})");
    EXPECT_EQ(store.GetInt("IsEulaOpened"), 1);
    // A value of the other type reads as the fallback, as a missing key does.
    EXPECT_EQ(store.GetInt("CoinsModel", -7), -7);
    EXPECT_EQ(store.GetString("IsEulaOpened", "none"), "none");
    EXPECT_FALSE(store.TryGetString("missing"));
    EXPECT_TRUE(store.HasKey("IsEulaOpened"));
    store.DeleteKey("IsEulaOpened");
    EXPECT_FALSE(store.HasKey("IsEulaOpened"));
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("CoinsModel"));
}

TEST(PreferenceStore, KeysAndValuesAreDataNotSql) {
    bextest::TempDir dir;
    PreferenceStore store(dir / "prefs.sqlite");
    const std::string key = "x'); DROP TABLE prefs; --";
    const std::string value = std::string("quote ' nul \0 end", 17) + "\xF0\x9F\x8E\xAE";
    store.SetString(key, value);
    store.SetString("other", "kept");
    store.Save();
    EXPECT_EQ(store.GetString(key), value);
    EXPECT_EQ(store.GetString("other"), "kept");
}

TEST(PreferenceStore, AKilledProcessLosesOnlyWhatItHadNotSaved) {
    bextest::TempDir dir;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PreferenceStore store(dir / "prefs.sqlite");
        store.SetString("saved", "yes");
        store.Save();
        store.SetString("unsaved", "yes");
        raise(SIGKILL);
        _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    PreferenceStore store(dir / "prefs.sqlite");
    EXPECT_EQ(store.GetString("saved"), "yes");
    EXPECT_FALSE(store.HasKey("unsaved"));
}

std::string Document(int n) { return std::string(200 + n % 300, static_cast<char>('a' + n % 26)) + std::to_string(n); }

// A child writes two related keys and saves, over and over, reporting each saved round on a pipe;
// the parent kills it at a random instant and reopens. The store must open, hold a saved round at
// least as new as the last one reported, and hold the two keys of the same round.
TEST(PreferenceStore, SurvivesBeingKilledWhileWriting) {
    bextest::TempDir dir;
    std::mt19937 random(1234);
    int previous = 0;  // what the last round left in the store
    for (int round = 0; round < 30; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            PreferenceStore store(dir / "prefs.sqlite");
            for (int n = static_cast<int>(store.GetInt("n")) + 1;; ++n) {
                store.SetInt("n", n);
                store.SetString("doc", Document(n));
                store.SetString("unsaved", "pending");  // written, never saved on its own
                store.Save();
                if (write(fds[1], &n, sizeof n) != sizeof n) _exit(1);
            }
        }
        close(fds[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 15000)(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        int acked = previous, n = 0;
        while (read(fds[0], &n, sizeof n) == sizeof n) acked = n;
        close(fds[0]);

        PreferenceStore store(dir / "prefs.sqlite");
        int stored = static_cast<int>(store.GetInt("n"));
        EXPECT_GE(stored, acked) << "round " << round;
        EXPECT_LE(stored, acked + 1) << "round " << round;  // one Save may land just before the kill
        if (stored > 0) {
            EXPECT_EQ(store.GetString("doc"), Document(stored)) << "round " << round;
        }
        EXPECT_FALSE(store.HasUnsavedChanges());
        previous = stored;
    }
}

TEST(PreferenceStore, AFileThatIsNoStoreIsSetAsideAndAFreshStoreStarts) {
    bextest::TempDir dir;
    {
        std::ofstream junk(dir / "prefs.sqlite", std::ios::binary);
        junk << std::string(8192, '\x5a');
    }
    PreferenceStore store(dir / "prefs.sqlite");
    store.SetString("k", "v");
    EXPECT_TRUE(store.Save());
    int asideFiles = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        if (entry.path().filename().string().find("prefs.sqlite.corrupt-") == 0) ++asideFiles;
    EXPECT_EQ(asideFiles, 1);
}

}  // namespace
