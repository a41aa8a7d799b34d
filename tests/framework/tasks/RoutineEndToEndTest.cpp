// A routine shaped like the game's session loop, stepped on the manual clock: a delay, a
// condition wait, a nested routine, a rejected task, and the token that ends it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TaskTestHelpers.h"
#include "engine/core/CancellationToken.h"
#include "framework/tasks/Async.h"
#include "framework/tasks/LumoTasksUtilitys.h"
#include "support/TestWorld.h"

namespace {

using U = lumo::LumoTasksUtilitys;

struct Session {
    bextest::TestWorld World{0.1};
    std::vector<std::string> Log;
    bool LevelLoaded = false;
    lumo::LumoTaskCompletionSource<int> Choice;
    lumo::LumoTaskCompletionSource<> Upload;

    void Note(const std::string& what) {
        Log.push_back(what + " @" + std::to_string(engine::Time::Current().FrameCount()));
    }
};

lumo::Async<int> ChooseLevel(Session& s) {
    int level = co_await s.Choice.ResultTask();
    co_await lumo::NextFrame();
    co_return level * 10;
}

lumo::Async<> Loop(Session& s, engine::CancellationToken token) {
    co_await U::Delay(300, token);
    s.Note("delay");
    std::function<bool()> loading = [&s] { return !s.LevelLoaded; };
    co_await U::WaitWhile(loading, token);
    s.Note("loaded");
    int level = co_await ChooseLevel(s);
    s.Note("level " + std::to_string(level));
    try {
        co_await s.Upload.Task();
    } catch (const lumo::TimeoutException& e) {
        s.Note(std::string("upload failed: ") + e.what());
    }
    for (;;) {
        co_await U::Delay(1000, token);
        s.Note("tick");
    }
}

TEST(RoutineEndToEnd, AStepByStepSessionEndsWithItsToken) {
    Session s;
    engine::CancellationTokenSource scene;
    lumo::TaskPtr<> loop = Loop(s, scene.Token());

    s.World.Step(3);  // 300 ms: the delay ends on the third frame check
    s.World.Step(2);
    s.LevelLoaded = true;
    s.World.Step();        // frame 6: the condition is seen false
    s.Choice.SetValue(2);  // the nested routine waits one more frame
    s.World.Step();        // frame 7
    s.Upload.SetError(lumo::MakeError(lumo::TimeoutException("no network")));
    s.World.StepSeconds(2.0);  // two ticks (frames 17 and 27)
    scene.Cancel();            // the scene unloads

    EXPECT_EQ(s.Log, (std::vector<std::string>{"delay @3", "loaded @6", "level 20 @7", "upload failed: no network @7",
                                               "tick @17", "tick @27"}));
    EXPECT_TRUE(lumo::IsErrorOf<lumo::TaskCanceledException>(loop->Error()));
    s.World.Step(20);
    EXPECT_EQ(s.Log.size(), 6u);
    EXPECT_EQ(s.World.Engine().Posts().PendingCount(), 0u);
}

}  // namespace
