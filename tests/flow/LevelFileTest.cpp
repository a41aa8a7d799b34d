/*
 * Checks the level files both as shipped content and as a format. The shipped folder is read
 * through LevelLoader and tallied, so the set as a whole must cover both modes, all item kinds,
 * enemies, stacks and wall effects. The other tests work on LevelFile itself: what it writes must
 * parse back to the same JSON, and a malformed file must be refused with a message that locates
 * the mistake.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/Exceptions.h"
#include "engine/platform/Resources.h"
#include "flow/LevelFile.h"
#include "flow/LevelLoader.h"

namespace {

// The shipped content folder, found from the test binary like the game finds it.
const std::filesystem::path Content = engine::Resources::DefaultRoots().front().parent_path();

TEST(ShippedLevels, TenDistinctLevelsOfBothModesEachWithItsLevelConfig) {
    std::vector<std::string> errors;
    auto levels = bexmoor::LevelLoader::ReadFolder(Content / "levels", &errors);
    // The streamed errors.front() is evaluated only when the expectation fails, so an empty list
    // is never dereferenced.
    EXPECT_TRUE(errors.empty()) << errors.front();
    ASSERT_GE(levels.size(), 10u);
    int route = 0, joystick = 0, enemies = 0, stacks = 0, effects = 0;
    std::set<std::string> titles, kinds;
    for (const auto& l : levels) {
        (l.Mode == bexmoor::LevelMode::Route ? route : joystick)++;
        titles.insert(l.Title);
        for (const auto& i : l.Items) kinds.insert(i.Kind);
        enemies += int(l.Enemies.size());
        stacks += int(l.Stacks.size());
        for (const auto& w : l.Walls) effects += !w.Effect.empty();
        EXPECT_GT(l.BreakableCount(), 0) << l.Name;
    }
    EXPECT_GE(route, 7);
    EXPECT_GE(joystick, 3);
    // The set drops duplicates, so two levels sharing a title make it smaller than the list.
    EXPECT_EQ(titles.size(), levels.size());
    // Adding an entry to ItemKinds fails here until a shipped level uses it.
    EXPECT_EQ(kinds.size(), std::size(bexmoor::ItemKinds));
    EXPECT_GT(enemies, 0);
    EXPECT_GT(stacks, 0);
    EXPECT_GT(effects, 0);

    std::ifstream in(Content / "resources" / "config.json");
    auto answer = nlohmann::json::parse(in);
    // The level configs are JSON held as a string inside the answer, hence the second parse.
    auto configs = nlohmann::json::parse(answer["data"]["levels"]["data"].get<std::string>());
    EXPECT_GE(configs["Levels"].size(), levels.size());
}

TEST(LevelFile, RoundTripsThroughItsJson) {
    auto levels = bexmoor::LevelLoader::ReadFolder(Content / "levels");
    for (const auto& l : levels) {
        auto again = bexmoor::LevelFile::Parse(l.ToJson(), l.Name);
        // Compares two serialised forms, not the file's own text, so formatting on disk does not
        // matter.
        EXPECT_EQ(again.ToJson(), l.ToJson()) << l.Name;
    }
}

TEST(LevelFile, BadFilesNameTheKeyAtFault) {
    struct Case {
        const char* Json;
        const char* Expect;
    } cases[] = {
        {"not json", "not valid JSON"},
        {R"({"mode":"route"})", "title"},
        {R"({"title":"T","mode":"flying"})", "mode"},
        {R"({"title":"T","mode":"joystick"})", "finish"},
        {R"({"title":"T","mode":"route","items":[{"kind":"piano","position":[0,0,0]}]})", "items[0].kind"},
        {R"({"title":"T","mode":"route","items":[{"kind":"crate","position":[0,0]}]})", "items[0].position"},
        {R"({"title":"T","mode":"route","ground":{"color":"green"}})", "ground.color"},
        {R"({"title":"T","mode":"route","stacks":[{"position":[0,0,0],"rows":0}]})", "stacks[0].rows"},
    };
    for (const auto& c : cases) {
        try {
            bexmoor::LevelFile::Parse(c.Json, "bad");
            // Reached only if Parse accepts the bad input; an exception of another type escapes
            // the catch and fails the test too.
            ADD_FAILURE() << c.Json;
        } catch (const engine::FormatException& e) {
            EXPECT_NE(std::string(e.what()).find(c.Expect), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("'bad'"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
