// The autoplay bot against every shipped level, through the whole session loop (lobby, refresh,
// level choice, the level, the result dialog), one level per test so that a level the bot cannot
// finish names itself. And the floor path finder the bot steers joystick levels with.
#include <gtest/gtest.h>

#include "flow/EndToEndFixture.h"
#include "flow/LevelLoader.h"
#include "level/RoutePath.h"
#include "levelfiles/FloorPathFinder.h"
#include "levelfiles/LevelFolder.h"
#include "tools/AutoplayBot.h"

namespace {

std::vector<bexmoor::LevelFile> ShippedLevels() { return bexmoor::LevelFolder::Read(e2e::ContentFolder() / "levels"); }

std::vector<int> ShippedLevelIndices() {
    std::vector<int> indices;
    for (int i = 0; i < int(ShippedLevels().size()); ++i) indices.push_back(i);
    return indices;
}

// A level's test name: its file name, with anything but letters and digits as '_'.
std::string LevelTestName(const ::testing::TestParamInfo<int>& info) {
    std::string name = ShippedLevels()[std::size_t(info.param)].Name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return "Level_" + name;
}

class AutoplayLevelTest : public e2e::EndToEndTest, public ::testing::WithParamInterface<int> {
protected:
    // Two physics steps a frame: the bot plays as well, the test runs twice as fast.
    static constexpr double FrameSeconds = 1.0 / 30.0;
    static constexpr int MaxFrames = int(180.0 / FrameSeconds);  // three minutes of play
};

TEST_P(AutoplayLevelTest, TheBotFinishesTheLevelWithAStar) {
    const int index = GetParam();
    const std::vector<bexmoor::LevelFile> levels = ShippedLevels();
    ASSERT_LT(std::size_t(index), levels.size());
    const bexmoor::LevelFile& level = levels[std::size_t(index)];

    e2e::GameApp app(data, AllOpen(Live()), T0());
    app.world.SetFrameSeconds(FrameSeconds);
    bexmoor::AutoplayBot bot(app.Engine(), app.input, 1);
    bot.SetFirstLevel(index);
    for (int frame = 0; frame < MaxFrames && bot.Results().empty(); ++frame) {
        bot.Step();
        app.Frame();
    }
    ASSERT_EQ(bot.Results().size(), 1u) << "the bot did not finish '" << level.Title << "' in "
                                        << MaxFrames * FrameSeconds << " s of play";

    const auto& result = bot.Results().front();
    EXPECT_EQ(result.Index, index);
    EXPECT_EQ(result.Title, level.Title);
    EXPECT_EQ(result.Mode, level.Mode);
    EXPECT_EQ(result.ItemsCount, level.BreakableCount());
    EXPECT_GE(result.Stars, 1) << level.Title << ": broke " << result.ItemsBroken << " of " << result.ItemsCount;
    EXPECT_EQ(result.StarCount, 3);
    // Ten coins a break, and the combo bonus for breaks in quick succession (5 a step, 4 steps at most).
    EXPECT_GE(result.Coins, result.ItemsBroken * bexmoor::LevelLogic::CoinsPerBreak);
    EXPECT_LE(result.Coins, result.ItemsBroken * (bexmoor::LevelLogic::CoinsPerBreak + 20));
    EXPECT_GT(result.Seconds, 0.0);
    // The tank kept to the floor and no box of a stack was flung across the map.
    EXPECT_LE(result.HighestPoint, 0.3f) << level.Title;
    EXPECT_LE(result.FarthestBoxTravel, 4.f) << level.Title;
    std::printf("[ autoplay ] %-16s %-8s broke %2d of %2d  stars %d  highest %.2f m  farthest box %.1f m\n",
                level.Title.c_str(), std::string(bexmoor::LevelModeName(level.Mode)).c_str(), result.ItemsBroken,
                result.ItemsCount, result.Stars, result.HighestPoint, result.FarthestBoxTravel);
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, AutoplayLevelTest, ::testing::ValuesIn(ShippedLevelIndices()), LevelTestName);

// The bot's line on a route level redrawn at real finger speeds, each in a run of its own: the
// drive breaks what it breaks at the bot's own pace, and keeps close to the line drawn.
class FingerSpeedTest : public AutoplayLevelTest {
protected:
    bexmoor::AutoplayBot::LevelResult PlayAt(int index, float pixelsPerFrame) {
        // Every level open: the runs share the data folder, and the bot passes over a locked level.
        e2e::GameApp app(data, AllOpen(Live()), T0());
        app.world.SetFrameSeconds(FrameSeconds);
        bexmoor::AutoplayBot bot(app.Engine(), app.input, 1);
        bot.SetFirstLevel(index);
        bot.SetFingerSpeed(pixelsPerFrame);
        for (int frame = 0; frame < MaxFrames && bot.Results().empty(); ++frame) {
            bot.Step();
            app.Frame();
        }
        EXPECT_EQ(bot.Results().size(), 1u) << "no result at " << pixelsPerFrame << " px a frame";
        return bot.Results().empty() ? bexmoor::AutoplayBot::LevelResult{} : bot.Results().front();
    }
};

TEST_P(FingerSpeedTest, TheBotsLineAtEveryFingerSpeedBreaksTheSameItemsAndIsDrivenClosely) {
    const int index = GetParam();
    const bexmoor::LevelFile level = ShippedLevels()[std::size_t(index)];
    if (level.Mode != bexmoor::LevelMode::Route) GTEST_SKIP() << level.Title << " is steered with the joystick";
    const auto slow = PlayAt(index, 5.f);
    for (float speed : {5.f, 10.f, 15.f, 20.f, 30.f}) {
        const auto result = speed == 5.f ? slow : PlayAt(index, speed);
        SCOPED_TRACE(level.Title + " at " + std::to_string(int(speed)) + " px a frame");
        EXPECT_EQ(result.Title, level.Title) << "another level was played";
        EXPECT_EQ(result.ItemsBroken, slow.ItemsBroken);
        EXPECT_LE(result.DriveOffset, bexmoor::RoutePath::MaxOffset);
        EXPECT_LE(result.HighestPoint, 0.3f);
        std::printf("[ fingers  ] %-16s %2.0f px a frame  broke %2d of %2d  off the line %.2f m\n", level.Title.c_str(),
                    speed, result.ItemsBroken, result.ItemsCount, result.DriveOffset);
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, FingerSpeedTest, ::testing::ValuesIn(ShippedLevelIndices()), LevelTestName);

// Every leg of a path is drivable: in plain sight on the grid, so clear of every grown obstacle.
void ExpectDrivable(const bexmoor::FloorPathFinder& floor, glm::vec2 from, const std::vector<glm::vec2>& path) {
    glm::vec2 at = from;
    for (glm::vec2 p : path) {
        EXPECT_TRUE(floor.IsClear(at, p)) << "leg (" << at.x << ", " << at.y << ") -> (" << p.x << ", " << p.y << ")";
        at = p;
    }
}

TEST(FloorPathFinder, GoesRoundAWallAcrossTheWayAndKeepsItsClearance) {
    bexmoor::FloorPathFinder floor({-10.f, -10.f}, {10.f, 10.f}, 0.25f);
    // A wall from x = -8 to 4 across z = 0, turned by its axis (here: along x).
    floor.AddBox({-2.f, 0.f}, {6.f, 0.4f}, {1.f, 0.f}, 1.f);
    EXPECT_FALSE(floor.IsClear({0.f, -5.f}, {0.f, 5.f}));
    EXPECT_FALSE(floor.IsFree({4.8f, 0.f}));  // within the clearance of the wall's end
    EXPECT_TRUE(floor.IsFree({5.2f, 0.f}));

    const std::vector<glm::vec2> path = floor.FindPath({0.f, -5.f}, {0.f, 5.f});
    ASSERT_GE(path.size(), 2u) << "a straight line crosses the wall";
    EXPECT_EQ(path.back(), glm::vec2(0.f, 5.f));
    ExpectDrivable(floor, {0.f, -5.f}, path);
    // The way goes past the open end (x > 5), not through the wall.
    float east = -100.f;
    for (glm::vec2 p : path) east = std::max(east, p.x);
    EXPECT_GT(east, 5.f);
    // Straightened: a few corners, not a cell by cell staircase.
    EXPECT_LE(path.size(), 4u);
}

TEST(FloorPathFinder, TurnedBoxesBlockAlongTheirOwnAxes) {
    bexmoor::FloorPathFinder floor({-10.f, -10.f}, {10.f, 10.f}, 0.25f);
    // A 10 m long bar turned 90 degrees: it now runs along z.
    floor.AddBox({0.f, 0.f}, {5.f, 0.25f}, {0.f, 1.f}, 0.5f);
    EXPECT_FALSE(floor.IsFree({0.f, 4.f}));
    EXPECT_TRUE(floor.IsFree({4.f, 0.f}));
}

TEST(FloorPathFinder, StartsOutsideABlockedCellAndFindsNothingAcrossASealedWall) {
    bexmoor::FloorPathFinder floor({-5.f, -5.f}, {5.f, 5.f}, 0.25f);
    floor.AddBox({0.f, 0.f}, {6.f, 0.5f}, {1.f, 0.f}, 0.5f);  // from edge to edge
    EXPECT_TRUE(floor.FindPath({0.f, -3.f}, {0.f, 3.f}).empty());

    // A start inside the grown wall is moved out to the nearest free cell on its own side.
    const std::vector<glm::vec2> path = floor.FindPath({1.f, -0.8f}, {-3.f, -3.f});
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back(), glm::vec2(-3.f, -3.f));
    EXPECT_THROW(bexmoor::FloorPathFinder({0.f, 0.f}, {1.f, 1.f}, 0.f), engine::ArgumentException);
}

}  // namespace
