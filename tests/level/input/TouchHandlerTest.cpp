// TouchHandler through simulated touches and the mouse: one state for every finger, the mouse
// standing in while no finger is down, the lock, and releases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/InputSimulator.h"
#include "level/input/TouchHandler.h"
#include "support/TestWorld.h"

using bexmoor::TouchHandler;

namespace {

// Checks how touches and the mouse are merged into one press state with a press position, a
// current position and three events. The scene logs the events as text; tests queue inputs, step
// the world to have them handled, and compare log and positions. Inputs queued before the same
// step are handled in one frame, which several tests rely on.
struct TouchScene {
    bextest::TestWorld world;
    engine::InputSimulator& input = engine::InputSimulator::Install(world.Engine());
    TouchHandler* touch = world.Engine().CreateGameObject("joystick")->AddComponent<TouchHandler>();
    std::vector<std::string> log;

    // The handlers capture this, so a scene has to stay where it was built and must not be copied
    // or moved.
    TouchScene() {
        touch->TouchBegan.Subscribe([this](const bexmoor::TouchBeganArgs&) { log.push_back("began"); });
        touch->TouchMoved.Subscribe([this](const bexmoor::TouchMovedArgs& a) {
            log.push_back("moved " + std::to_string(int(a.TouchShift.x)) + "," + std::to_string(int(a.TouchShift.y)));
        });
        touch->TouchEnded.Subscribe([this](const bexmoor::TouchEndedArgs&) { log.push_back("ended"); });
    }
};

}  // namespace

TEST(TouchHandler, AMouseClickInOneFrameIsBeganMovedAndEndedAndLeavesBothPositionsAtTheReleasePoint) {
    TouchScene s;
    // Press and release are both queued before the one step, so a single frame has to handle the
    // whole click without losing either.
    s.input.MouseDown({300.f, 400.f});
    s.input.MouseUp({300.f, 400.f});
    s.world.Step();
    EXPECT_EQ(s.log, (std::vector<std::string>{"began", "moved 0,0", "ended"}));
    EXPECT_FALSE(s.touch->IsTouchPressed());
    // A release sets both positions to the point where it happened, so the shift between them is
    // zero afterwards.
    EXPECT_EQ(s.touch->TouchDownPosition(), glm::vec3(300.f, 400.f, 0.f));
    EXPECT_EQ(s.touch->CurrentPosition(), glm::vec3(300.f, 400.f, 0.f));
}

TEST(TouchHandler, AHeldMouseMovesEveryFrameWithItsShiftFromThePress) {
    TouchScene s;
    s.input.MouseDown({100.f, 100.f});
    s.world.Step();
    s.input.MouseMove({130.f, 60.f});
    s.world.Step();
    EXPECT_TRUE(s.touch->IsTouchPressed());
    // The shift is measured from the press, not from the last frame: 130 - 100 = 30 and 60 - 100 =
    // -40. The frame of the press already reports a move of 0,0.
    EXPECT_EQ(s.log, (std::vector<std::string>{"began", "moved 0,0", "moved 30,-40"}));
    EXPECT_EQ(s.touch->CurrentPosition(), glm::vec3(130.f, 60.f, 0.f));
    EXPECT_EQ(s.touch->TouchDownPosition(), glm::vec3(100.f, 100.f, 0.f));
}

TEST(TouchHandler, EveryFingerFeedsTheSameStateAndTheMouseIsIgnoredWhileOneIsDown) {
    TouchScene s;
    s.input.TouchDown(0, {100.f, 100.f});
    s.input.TouchDown(1, {500.f, 700.f});
    s.input.MouseDown({10.f, 10.f});
    s.world.Step();
    // Both began: the second touch took the state over.
    EXPECT_EQ(s.log, (std::vector<std::string>{"began", "began"}));
    // The later touch overwrote the first one's press position, and the mouse press at (10, 10)
    // left no trace.
    EXPECT_EQ(s.touch->TouchDownPosition(), glm::vec3(500.f, 700.f, 0.f));

    s.input.TouchMove(0, {120.f, 100.f});
    s.world.Step();
    EXPECT_EQ(s.touch->CurrentPosition(), glm::vec3(120.f, 100.f, 0.f));
    // Finger 0 moved, but the shift is taken from finger 1's press: 120 - 500 = -380 and 100 - 700
    // = -600.
    EXPECT_EQ(s.log.back(), "moved -380,-600");

    s.input.TouchUp(1, {300.f, 400.f});
    s.world.Step();
    // Lifting one finger ends the shared press although finger 0 is still down.
    EXPECT_FALSE(s.touch->IsTouchPressed());
    EXPECT_EQ(s.touch->TouchDownPosition(), glm::vec3(300.f, 400.f, 0.f));
    EXPECT_EQ(s.touch->CurrentPosition(), glm::vec3(300.f, 400.f, 0.f));
}

TEST(TouchHandler, ALockedHandlerKeepsItsStateUntilUnlocked) {
    TouchScene s;
    s.input.TouchDown(0, {100.f, 100.f});
    s.world.Step();
    s.touch->Lock(true);
    s.input.TouchMove(0, {200.f, 100.f});
    s.world.Step();
    s.input.TouchUp(0, {200.f, 100.f});
    s.world.Step();
    // The release came during the lock and was passed over, so the handler still reports a press,
    // and its position is the one from before the lock.
    EXPECT_TRUE(s.touch->IsTouchPressed());
    EXPECT_EQ(s.touch->CurrentPosition(), glm::vec3(100.f, 100.f, 0.f));
    EXPECT_EQ(s.log, (std::vector<std::string>{"began"}));

    s.touch->Lock(false);
    s.input.TouchDown(0, {50.f, 60.f});
    s.world.Step();
    // After unlocking, a new touch starts over from its own position, even though the earlier
    // press was never seen to end.
    EXPECT_EQ(s.touch->TouchDownPosition(), glm::vec3(50.f, 60.f, 0.f));
    EXPECT_EQ(s.log.back(), "began");
}

TEST(TouchHandler, ATouchTheSystemCancelsIsARelease) {
    TouchScene s;
    s.input.TouchDown(0, {100.f, 100.f});
    s.world.Step();
    s.input.TouchMove(0, {160.f, 100.f});
    s.world.Step();
    s.input.TouchCancel(0);
    s.world.Step();
    EXPECT_FALSE(s.touch->IsTouchPressed());
    // As after an ordinary release, the two positions coincide, so the 60 px shift from before the
    // cancel does not linger.
    EXPECT_EQ(s.touch->CurrentPosition(), s.touch->TouchDownPosition());
    EXPECT_EQ(s.log.back(), "ended");
}
