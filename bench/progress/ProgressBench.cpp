// Player progress costs, each beside a baseline of the bare work underneath:
//   AddCoins (event, JSON document, upsert, commit)  vs  a bare SQLite upsert-and-commit
//   loading the five models                          vs  reading and parsing the five documents
//   parsing the shipped configuration answer         vs  parsing the same JSON texts only
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/platform/Console.h"
#include "engine/platform/PlatformServices.h"
#include "progress/PlayerModelService.h"
#include "progress/RemoteConfigsService.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

namespace {

// The preference keys that the read-and-parse baseline goes through. Each must hold a JSON
// document by then, as parse throws on other text.
const char* Keys[] = {"GameSettingsModel", "CoinsModel", "SkinsModel", "ChestsModel", "PeriodicGiftModel"};

// A headless engine with its platform services and configuration, storing into a temporary folder.
// Data comes first among the members, so it is destroyed last, after the engine that works in it.
struct World {
    bextest::TempDir Data;
    bextest::TestWorld Test;
    engine::PlatformServices* Platform = nullptr;
    bexmoor::RemoteConfigsService* Configs = nullptr;
    World() {
        engine::Console::Global().SetStderrEnabled(false);
        engine::PlatformOptions options;
        options.DataDir = Data.Path();
        options.ReadEnvironment = false;
        Platform = &engine::PlatformServices::Install(Test.Engine(), options);
        Configs = Test.Engine().CreateGameObject("configs")->AddComponent<bexmoor::RemoteConfigsService>();
        Configs->Init(false);
    }
    // Each call creates another game object with its own service, so a benchmark calls it once,
    // outside its timed loop. Configs is already initialised by the constructor, as Init here
    // takes it.
    bexmoor::PlayerModelService* Players() {
        auto* p = Test.Engine().CreateGameObject("players")->AddComponent<bexmoor::PlayerModelService>();
        p->Init(*Configs);
        return p;
    }
};

void BM_AddCoinsWithSave(benchmark::State& state) {
    World world;
    auto* players = world.Players();
    // The balance grows by 10 each round, so the saved document differs every time.
    for (auto _ : state) players->CoinsModel->AddCoins(10);
    benchmark::DoNotOptimize(players->CoinsModel->CoinsCount);
}
BENCHMARK(BM_AddCoinsWithSave)->Unit(benchmark::kMicrosecond);

void BM_Baseline_BareSqliteUpsertAndCommit(benchmark::State& state) {
    bextest::TempDir dir;
    sqlite3* db = nullptr;
    sqlite3_open((dir / "bare.sqlite").c_str(), &db);
    // With WAL and synchronous=FULL each commit syncs the log to disk, so the baseline pays for
    // durability too. WITHOUT ROWID keeps the row in the key's own tree, leaving one tree to
    // update.
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                 "CREATE TABLE t (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID",
                 nullptr, nullptr, nullptr);
    // Prepared once, so the loop doesn't pay for compiling the SQL.
    sqlite3_stmt* upsert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value", -1,
                       &upsert, nullptr);
    int coins = 0;
    for (auto _ : state) {
        // Counts up like the coins of the full benchmark: the first text is {"CoinsCount":10}, the
        // next has 20.
        std::string doc = "{\"CoinsCount\":" + std::to_string(coins += 10) + "}";
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_text(upsert, 1, "CoinsModel", -1, SQLITE_STATIC);
        // SQLite copies this text because doc dies with the iteration, while the binding stays
        // until the next bind. The key above is a literal that lives throughout, so it needs no
        // copy.
        sqlite3_bind_text(upsert, 2, doc.c_str(), static_cast<int>(doc.size()), SQLITE_TRANSIENT);
        sqlite3_step(upsert);
        // A statement that has been stepped must be reset before new values can be bound to it in
        // the next round.
        sqlite3_reset(upsert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    // Finalized first, since sqlite3_close refuses to close a connection that still has a prepared
    // statement.
    sqlite3_finalize(upsert);
    sqlite3_close(db);
}
BENCHMARK(BM_Baseline_BareSqliteUpsertAndCommit)->Unit(benchmark::kMicrosecond);

void BM_LoadFiveModels(benchmark::State& state) {
    World world;
    world.Players()->SkinsModel->OpenNewSkin("desert");  // the documents exist: a load only reads
    auto& prefs = world.Platform->Prefs();
    for (auto _ : state) {
        // Constructing the models is timed along with loading them. Coins and skins come before
        // the models that take them as arguments, and the loads keep that order as well.
        bexmoor::CoinsModel coins(prefs);
        bexmoor::GameSettingsModel settings(prefs);
        bexmoor::SkinsModel skins(prefs, coins, *world.Configs);
        bexmoor::ChestsModel chests(prefs, *world.Configs, skins, coins);
        bexmoor::PeriodicGiftModel gift(prefs, *world.Configs, coins, skins);
        settings.Load();
        coins.Load();
        skins.Load();
        chests.Load();
        gift.Load();
        benchmark::DoNotOptimize(gift.NextGiftBoxId);
    }
}
BENCHMARK(BM_LoadFiveModels)->Unit(benchmark::kMicrosecond);

void BM_Baseline_ReadAndParseFiveDocuments(benchmark::State& state) {
    World world;
    // Called for its effect on the preferences only; the service it returns isn't used.
    world.Players();
    auto& prefs = world.Platform->Prefs();
    for (auto _ : state)
        for (const char* key : Keys) {
            auto doc = nlohmann::json::parse(prefs.GetString(key));
            benchmark::DoNotOptimize(doc);
        }
}
BENCHMARK(BM_Baseline_ReadAndParseFiveDocuments)->Unit(benchmark::kMicrosecond);

std::string ShippedAnswer(World& world) {
    return world.Platform->GetResources().LoadText(bexmoor::RemoteConfigsService::CONFIG_FROM_RESOURCES_PATH).value();
}

void BM_ParseShippedAnswer(benchmark::State& state) {
    World world;
    std::string text = ShippedAnswer(world);
    for (auto _ : state) {
        // The same service takes the same text each round, so from the second round on it already
        // holds the collections of an earlier parse.
        world.Configs->ParceConfigCollection(text);
        benchmark::DoNotOptimize(world.Configs->SkinCollection);
    }
    // Total bytes, from which the library reports a rate: 100 rounds over a 20,000-byte text count
    // as 2,000,000. The baseline counts the same way, so the two rates compare directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseShippedAnswer)->Unit(benchmark::kMicrosecond);

void BM_Baseline_ParseAnswerJsonOnly(benchmark::State& state) {
    World world;
    std::string text = ShippedAnswer(world);
    for (auto _ : state) {
        auto answer = nlohmann::ordered_json::parse(text);
        // The answer is JSON within JSON: each entry's "data" is a string that is itself a
        // document, so it needs a second parse. get_ref reads that string without copying it and
        // throws if the value is of another type.
        for (auto& [key, entry] : answer["data"].items()) {
            auto inner = nlohmann::ordered_json::parse(entry["data"].get_ref<const std::string&>());
            benchmark::DoNotOptimize(inner);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Baseline_ParseAnswerJsonOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
