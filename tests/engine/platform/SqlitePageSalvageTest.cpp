// Reading records straight from the pages of a store file: a whole file gives every row, and no
// damage (cut anywhere, bytes overwritten anywhere) makes the reader read outside the file.
#include "engine/platform/internal/SqlitePageSalvage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>

#include "engine/platform/PreferenceStore.h"
#include "support/TempDir.h"

namespace {

// Builds a real store, takes its file as a byte string and gives that to the salvage reader, first
// whole, then cut and overwritten. The whole file must give back the stored values. For damaged
// input the results are dropped, as the test is that the call returns without crashing.
std::string StoreBytes(const bextest::TempDir& dir) {
    {
        engine::PreferenceStore store(dir / "prefs.sqlite");
        store.SetString("CoinsModel", R"({"CoinsCount":1030})");
        store.SetInt("Visits", 7);
        store.SetString("Big", std::string(20000, 'b'));  // spills onto overflow pages
        for (int i = 0; i < 100; ++i) store.SetString("filler" + std::to_string(i), std::string(300, 'f'));
        EXPECT_TRUE(store.Save());
    }
    // Read only after the store has closed, when SQLite has moved the log's content into the main
    // file.
    std::ifstream in(dir / "prefs.sqlite", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(SqlitePageSalvage, ReadsEveryRowOfAWholeFileAndSurvivesAnyDamage) {
    bextest::TempDir dir;
    const std::string bytes = StoreBytes(dir);
    std::map<std::string, engine::SalvagedValue> rows;
    // Preferences are two-column index records with a text key, the shape of a WITHOUT ROWID
    // table. The filter drops ordinary table rows such as the schema's.
    for (const auto& r : engine::SalvageSqliteRecords(bytes))
        if (!r.TableRow && r.Columns.size() == 2 && std::holds_alternative<std::string>(r.Columns[0]))
            rows[std::get<std::string>(r.Columns[0])] = r.Columns[1];
    EXPECT_EQ(std::get<std::string>(rows.at("CoinsModel")), R"({"CoinsCount":1030})");
    EXPECT_EQ(std::get<std::int64_t>(rows.at("Visits")), 7);
    EXPECT_EQ(std::get<std::string>(rows.at("Big")), std::string(20000, 'b'));
    EXPECT_EQ(rows.count("filler99"), 1u);

    EXPECT_TRUE(engine::SalvageSqliteRecords("").empty());
    EXPECT_TRUE(engine::SalvageSqliteRecords("not a database at all").empty());
    std::mt19937 random(30);
    // Steps of 1 to 1500 bytes put several cuts inside each 4096-byte page; the fixed seed repeats
    // them on each run.
    for (std::size_t cut = 0; cut < bytes.size(); cut += 1 + random() % 1500)
        (void)engine::SalvageSqliteRecords(std::string_view(bytes).substr(0, cut));
    for (int round = 0; round < 200; ++round) {
        std::string damaged = bytes;
        for (int i = 0; i < 50; ++i) damaged[random() % damaged.size()] = static_cast<char>(random());
        (void)engine::SalvageSqliteRecords(damaged);
    }
}
