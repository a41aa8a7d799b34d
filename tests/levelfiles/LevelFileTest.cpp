#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/Exceptions.h"
#include "engine/platform/Resources.h"
#include "levelfiles/LevelFile.h"
#include "levelfiles/LevelFolder.h"
#include "support/TempDir.h"

namespace {

// The shipped content folder, found from the test binary like the game finds it.
const std::filesystem::path Content = engine::Resources::DefaultRoots().front().parent_path();

TEST(ShippedLevels, DistinctLevelsOfBothModesEachWithItsLevelConfig) {
    std::vector<std::string> errors;
    auto levels = bexmoor::LevelFolder::Read(Content / "levels", &errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
    ASSERT_GE(levels.size(), 15u);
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
    EXPECT_GE(route, 9);
    EXPECT_GE(joystick, 4);
    // Distinct designs: the tank starts in many places and headings, most levels have walls or
    // stacks to route round or through, and every file names its own LevelConfig.
    std::set<std::pair<int, int>> starts;
    std::set<int> headings;
    int obstacled = 0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const auto& l = levels[i];
        starts.insert({int(l.TankPosition.x), int(l.TankPosition.z)});
        headings.insert(int(l.TankYaw));
        obstacled += !l.Walls.empty() || !l.Stacks.empty();
        EXPECT_EQ(l.ConfigIndex, int(i)) << l.Name;
    }
    EXPECT_GE(starts.size(), levels.size() / 2);
    EXPECT_GE(headings.size(), 5u);
    EXPECT_GE(obstacled, int(levels.size()) / 2);
    EXPECT_EQ(titles.size(), levels.size());
    EXPECT_EQ(kinds.size(), std::size(bexmoor::ItemKinds));
    EXPECT_GT(enemies, 0);
    EXPECT_GT(stacks, 0);
    EXPECT_GT(effects, 0);

    std::ifstream in(Content / "resources" / "config.json");
    auto answer = nlohmann::json::parse(in);
    auto configs = nlohmann::json::parse(answer["data"]["levels"]["data"].get<std::string>());
    EXPECT_GE(configs["Levels"].size(), levels.size());
}

TEST(LevelFile, RoundTripsThroughItsJson) {
    auto levels = bexmoor::LevelFolder::Read(Content / "levels");
    for (const auto& l : levels) {
        auto again = bexmoor::LevelFile::Parse(l.ToJson(), l.Name);
        EXPECT_EQ(again.ToJson(), l.ToJson()) << l.Name;
    }
}

TEST(LevelFile, BadFilesNameTheKeyAtFault) {
    struct Case {
        const char* Json;
        const char* Expect;
    } cases[] = {
        {"not json", "not valid JSON: line 1, column 2"},
        {"{\n  \"title\": \"T\",\n  \"mode\": \"route\"\n  \"items\": []\n}", "not valid JSON: line 4, column 9"},
        {R"({"mode":"route"})", "title"},
        {R"({"title":"T","mode":"flying"})", "mode"},
        {R"({"title":"T","mode":"joystick"})", "finish"},
        {R"({"title":"T","mode":"route","items":[{"kind":"piano","position":[0,0,0]}]})", "items[0].kind"},
        {R"({"title":"T","mode":"route","items":[{"kind":"crate","position":[0,0]}]})", "items[0].position"},
        {R"({"title":"T","mode":"route","ground":{"color":"green"}})", "ground.color"},
        {R"({"title":"T","mode":"route","stacks":[{"position":[0,0,0],"rows":0}]})", "stacks[0].rows"},
        // Typos are named, with the key they probably meant.
        {R"({"title":"T","mode":"route","itmes":[]})", "itmes is not a known key (did you mean 'items'?)"},
        {R"({"title":"T","mode":"route","items":[{"kind":"crate","positon":[0,0,0]}]})", "items[0].positon"},
        {R"({"title":"T","mode":"route","walls":[{"position":[0,0,0],"sise":[1,1,1]}]})", "walls[0].sise"},
        {R"({"title":"T","mode":"route","ground":{"colour":"#000000"}})", "ground.colour"},
        {R"({"title":"T","mode":"route","tank":{"position":[0,0,0],"heading":90}})", "tank.heading"},
        // Numbers beyond float range, out of range or degenerate sizes.
        {R"({"title":"T","mode":"route","tank":{"position":[1e39,0,0]}})", "tank.position[0] is 1e+39"},
        {R"({"title":"T","mode":"route","tank":{"position":[0,0,0],"yaw":1e300}})", "tank.yaw"},
        {R"({"title":"T","mode":"route","ground":{"size":[0,30]}})", "ground.size[0] is 0"},
        {R"({"title":"T","mode":"route","ground":{"size":[16,1e6]}})", "ground.size[1]"},
        {R"({"title":"T","mode":"route","walls":[{"position":[0,0,0],"size":[1,0,1]}]})", "walls[0].size[1] is 0"},
        {R"({"title":"T","mode":"route","stacks":[{"position":[0,0,0],"boxSize":0.001}]})", "stacks[0].boxSize"},
        {R"({"title":"T","mode":"route","stacks":[{"position":[0,0,0],"columns":1000}]})", "stacks[0].columns"},
        {R"({"title":"T","mode":"route","items":[{"kind":"crate","position":[40,0,0]}]})",
         "items[0].position lies off the floor"},
        {R"({"title":"T","mode":"joystick","finish":{"position":[0,0,0],"size":[0,2]}})", "finish.size[0]"},
        {R"({"title":"T","mode":"joystick","finish":{"size":[2,2]}})", "finish.position is missing"},
        {R"({"title":"T","mode":"route","config":-1})", "config"},
        {R"({"title":"T","mode":"route","config":1.5})", "config must be a whole number"},
        {R"({"title":"T","mode":"route","camera":{"position":[0,10,0],"target":[0,10,0]}})", "camera.target"},
        // Levels that cannot be won or never end: things in the air or under the floor, a tank in
        // or facing a wall or half off the floor, a floor too small to turn on, a finish in a wall
        // or behind one that closes the floor.
        {R"({"title":"T","mode":"route","tank":{"position":[0,5,0]}})", "tank.position stands 5 m above the floor"},
        {R"({"title":"T","mode":"route","items":[{"kind":"crate","position":[0,-20,4]}]})",
         "items[0].position stands 20 m below the floor"},
        {R"({"title":"T","mode":"route","walls":[{"position":[0,0,1],"size":[4,1,0.5]}]})",
         "tank.position is 0.75 m from walls[0]"},
        {R"({"title":"T","mode":"route","tank":{"position":[7.5,0,0]}})", "tank.position puts part of the tank off"},
        {R"({"title":"T","mode":"route","tank":{"position":[0,0,-14.5],"yaw":90}})", "tank.position puts part"},
        {R"({"title":"T","mode":"route","ground":{"size":[2,2]}})", "ground.size is 2 x 2 m; the tank needs"},
        {R"({"title":"T","mode":"joystick","tank":{"position":[0,0,-10]},"walls":[{"position":[0,0,8],"size":[3,1,3]}],
             "finish":{"position":[0,0,8]}})",
         "finish.position lies inside walls[0]"},
        {R"({"title":"T","mode":"joystick","tank":{"position":[0,0,-10]},"walls":[{"position":[0,0,5],"size":[16,1,1]}],
             "finish":{"position":[0,0,10]}})",
         "finish cannot be reached"},
    };
    for (const auto& c : cases) {
        try {
            bexmoor::LevelFile::Parse(c.Json, "bad");
            ADD_FAILURE() << c.Json;
        } catch (const engine::FormatException& e) {
            EXPECT_NE(std::string(e.what()).find(c.Expect), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("'bad'"), std::string::npos) << e.what();
        }
    }
    // Nested 70,000 deep: refused before anything copies it level by level (which overflowed the stack).
    const std::string deep =
        R"({"title":"T","mode":"route","items":)" + std::string(70000, '[') + std::string(70000, ']') + "}";
    try {
        bexmoor::LevelFile::Parse(deep, "deep");
        ADD_FAILURE() << "a 70,000-deep file was read";
    } catch (const engine::FormatException& e) {
        EXPECT_NE(std::string(e.what()).find("'deep': the file is not valid JSON: JSON nesting deeper than 64 levels"),
                  std::string::npos)
            << e.what();
    }
}

// Writes `text` as `name` in `folder`.
void Write(const std::filesystem::path& folder, const std::string& name, const std::string& text) {
    std::ofstream(folder / name, std::ios::binary) << text;
}

TEST(LevelFile, AFinishReachableOnlyRoundAWallOrThroughATurnedGapIsTaken) {
    // A wall across most of the floor, a 4 m gap at its right end; and the same closed by a
    // turned second wall.
    const std::string open = R"({"title":"T","mode":"joystick","tank":{"position":[0,0,-10]},
        "walls":[{"position":[-2,0,0],"size":[12,1,1]}],"finish":{"position":[0,0,10]}})";
    EXPECT_NO_THROW(bexmoor::LevelFile::Parse(open, "open"));
    const std::string closed = R"({"title":"T","mode":"joystick","tank":{"position":[0,0,-10]},
        "walls":[{"position":[-2,0,0],"size":[12,1,1]},{"position":[6,0,0],"size":[1,1,6],"yaw":90}],
        "finish":{"position":[0,0,10]}})";
    EXPECT_THROW(bexmoor::LevelFile::Parse(closed, "closed"), engine::FormatException);
}

TEST(LevelFolder, ARefusedFileIsNamedAndMovesNoOtherLevelsConfigAndParsedFilesAreKept) {
    bextest::TempDir dir;
    const auto folder = dir.Path();
    Write(folder, "01-a.json", R"({"title":"A","mode":"route"})");
    Write(folder, "02-b.json", R"({"title":"B","mode":"route","itmes":[]})");
    Write(folder, "03-c.json", R"({"title":"C","mode":"route"})");
    Write(folder, "04-d.json", R"({"title":"D","mode":"route","config":7})");
    std::vector<std::string> errors;
    auto levels = bexmoor::LevelFolder::Read(folder, &errors);
    ASSERT_EQ(levels.size(), 3u);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("02-b.json"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("itmes"), std::string::npos) << errors[0];
    // Records by place in the folder (the refused file keeps its place) or by the file's own key.
    EXPECT_EQ(levels[0].ConfigIndex, 0);
    EXPECT_EQ(levels[1].ConfigIndex, 2);
    EXPECT_EQ(levels[2].ConfigIndex, 7);

    // A file unchanged in size and time of change is not read again; a changed one is.
    const auto file = folder / "01-a.json";
    const auto written = std::filesystem::last_write_time(file);
    Write(folder, "01-a.json", R"({"title":"Z","mode":"route"})");
    std::filesystem::last_write_time(file, written);
    EXPECT_EQ(bexmoor::LevelFolder::Read(folder).front().Title, "A");
    std::filesystem::last_write_time(file, written + std::chrono::seconds(5));
    EXPECT_EQ(bexmoor::LevelFolder::Read(folder).front().Title, "Z");
    // The fixed file is taken once it is fixed.
    Write(folder, "02-b.json", R"({"title":"B","mode":"route","items":[]})");
    EXPECT_EQ(bexmoor::LevelFolder::Read(folder).size(), 4u);
}

}  // namespace
