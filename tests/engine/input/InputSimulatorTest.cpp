// What the input system reports per frame when fed by the simulator: touch phases and deltas,
// changes that cannot share a frame, and the mouse button's three flags.
#include "InputTestSupport.h"

using namespace engine;

namespace {

struct Frames {
    bextest::TestWorld world;
    InputSimulator& sim = InputSimulator::Install(world.Engine());
    InputSystem& input = InputSystem::Of(world.Engine());

    std::vector<TouchPhase> Step() {
        world.Step();
        std::vector<TouchPhase> phases;
        for (const Touch& t : input.Touches()) phases.push_back(t.Phase);
        return phases;
    }
};

using P = TouchPhase;

}  // namespace

TEST(InputSimulator, ATouchGoesThroughItsPhasesWithDeltasAndIsGoneAfterItEnds) {
    Frames f;
    f.sim.TouchDown(7, {10.f, 20.f});
    EXPECT_EQ(f.Step(), std::vector<P>{P::Began});
    EXPECT_EQ(f.input.GetTouch(0).FingerId, 7);
    f.sim.TouchMove(7, {15.f, 10.f});
    EXPECT_EQ(f.Step(), std::vector<P>{P::Moved});
    EXPECT_EQ(f.input.GetTouch(0).DeltaPosition, glm::vec2(5.f, -10.f));
    EXPECT_EQ(f.Step(), std::vector<P>{P::Stationary});
    EXPECT_EQ(f.input.GetTouch(0).DeltaPosition, glm::vec2(0.f));
    f.sim.TouchUp(7, {15.f, 10.f});
    EXPECT_EQ(f.Step(), std::vector<P>{P::Ended});
    EXPECT_TRUE(f.Step().empty());
    EXPECT_THROW(f.input.GetTouch(0), ArgumentOutOfRangeException);
}

TEST(InputSimulator, ChangesOfOneFingerThatCannotShareAFrameSpillIntoTheNext) {
    Frames f;
    f.sim.TouchDown(0, {1.f, 1.f});
    f.sim.TouchDown(1, {2.f, 2.f});
    f.sim.TouchUp(0, {1.f, 1.f});  // the tap of finger 0 ends a frame later
    f.sim.TouchMove(1, {3.f, 3.f});
    EXPECT_EQ(f.Step(), (std::vector<P>{P::Began, P::Began}));
    EXPECT_EQ(f.Step(), (std::vector<P>{P::Ended, P::Moved}));
    f.sim.TouchCancel(1);
    EXPECT_EQ(f.Step(), std::vector<P>{P::Canceled});
    EXPECT_EQ(f.sim.FingersDown(), 0u);
    EXPECT_FALSE(f.sim.HasQueuedInput());
}

TEST(InputSimulator, TheMouseButtonReportsDownHeldAndUpAsAFingerWould) {
    struct Row {
        bool down, held, up;
    };
    Frames f;
    auto flags = [&] {
        f.world.Step();
        return Row{f.input.MouseButtonDown(), f.input.MouseButton(), f.input.MouseButtonUp()};
    };
    auto same = [](Row a, Row b) { return a.down == b.down && a.held == b.held && a.up == b.up; };
    f.sim.MouseDown({5.f, 5.f});
    EXPECT_TRUE(same(flags(), {true, true, false}));
    f.sim.MouseMove({8.f, 9.f});
    EXPECT_TRUE(same(flags(), {false, true, false}));
    EXPECT_EQ(f.input.MousePosition(), glm::vec2(8.f, 9.f));
    f.sim.MouseUp({8.f, 9.f});
    EXPECT_TRUE(same(flags(), {false, false, true}));
    // Down and up before one frame: all three in that frame, and a second click waits a frame.
    f.sim.MouseDown({1.f, 1.f});
    f.sim.MouseUp({1.f, 1.f});
    f.sim.MouseDown({2.f, 2.f});
    f.sim.MouseUp({2.f, 2.f});
    EXPECT_TRUE(same(flags(), {true, true, true}));
    EXPECT_TRUE(same(flags(), {true, true, true}));
    EXPECT_EQ(f.input.MousePosition(), glm::vec2(2.f, 2.f));
    EXPECT_TRUE(same(flags(), {false, false, false}));
}
