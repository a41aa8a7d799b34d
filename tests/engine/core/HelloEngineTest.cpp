// The engine in one page: make an object, give it behaviour, step frames, destroy it.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "support/TestWorld.h"

namespace {

class Spinner : public engine::Component {
public:
    float DegreesPerSecond = 90.f;
    int Updates = 0;
    void Update() override {
        ++Updates;
        GetTransform().Rotate({0.f, DegreesPerSecond * engine::Time::Current().DeltaTime(), 0.f});
    }
};

TEST(HelloEngine, AnObjectSpinsFrameByFrameAndGoesAwayWhenDestroyed) {
    bextest::TestWorld world(0.25);
    engine::GameObject* top = world.Engine().CreateGameObject("top");
    engine::Ref<Spinner> spinner = top->AddComponent<Spinner>();

    world.Step(2);  // two frames of 0.25 s at 90 degrees per second
    EXPECT_EQ(spinner->Updates, 2);
    EXPECT_NEAR(top->GetTransform().Yaw(), 45.f, 1e-3f);

    world.Engine().Destroy(top);
    EXPECT_TRUE(spinner);  // still there until the end of the frame
    world.Step();
    EXPECT_FALSE(spinner);
    EXPECT_EQ(world.Engine().ActiveScene().RootObjects().size(), 0u);
}

}  // namespace
