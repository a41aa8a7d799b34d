// The pointer relays on a floor under a camera looking straight down, driven by simulated touches
// through the engine's pointer routing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/gfx/Camera.h"
#include "engine/input/InputSimulator.h"
#include "engine/physics/BoxCollider.h"
#include "level/input/PointerDragListener.h"
#include "level/input/internal/DragListener.h"
#include "level/input/internal/PointerListener.h"
#include "support/TestWorld.h"

namespace {

// Gives each test a fresh world holding a downward-looking main camera and a floor with a box
// collider, then plays one scripted finger swipe across it. A test adds the relay it wants to the
// floor, subscribes handlers that append to a log, and calls Swipe. Touches go in through the
// simulator, and stepping the world lets the engine deliver them to the relay. Subscriptions must
// be in place before the swipe, because the checks compare the whole log, order included.
struct FloorScene {
    bextest::TestWorld world;
    // Must stay declared after world: members are initialised in declaration order, and this one
    // needs the world's engine.
    engine::InputSimulator& input = engine::InputSimulator::Install(world.Engine());
    engine::GameObject* floor;

    FloorScene() {
        auto* cam = world.Engine().CreateGameObject("camera");
        cam->SetTag(engine::Camera::MainCameraTag);
        cam->GetTransform().SetPosition({0.f, 10.f, 0.f});
        cam->GetTransform().SetEulerAngles({90.f, 0.f, 0.f});
        cam->AddComponent<engine::Camera>();
        floor = world.Engine().CreateGameObject("floor");
        // With a height of 1, a centre at y = -0.5 puts the top face at y = 0, the height the drag
        // test expects of its hits.
        floor->GetTransform().SetPosition({0.f, -0.5f, 0.f});
        floor->AddComponent<engine::BoxCollider>(glm::vec3(20.f, 1.f, 20.f));
    }
    // Press, move 60 px in three steps, release.
    void Swipe() {
        input.TouchDown(0, {270.f, 480.f});
        world.Step();
        for (int i = 1; i <= 3; ++i) {
            // Gives x = 290, 310 and 330. The step after each move lets it be handled on its own,
            // which the tests rely on to see three separate drags.
            input.TouchMove(0, {270.f + 20.f * float(i), 480.f});
            world.Step();
        }
        input.TouchUp(0, {330.f, 480.f});
        world.Step();
    }
};

}  // namespace

TEST(PointerRelays, TheDragRelayForwardsBeginDragAndEndWithTheFloorHit) {
    FloorScene s;
    auto* relay = s.floor->AddComponent<bexmoor::PointerDragListener>();
    std::vector<std::string> log;
    std::vector<glm::vec3> hits;
    relay->BeginDrag.Subscribe([&](const engine::PointerEventData&) { log.push_back("begin"); });
    relay->Drag.Subscribe([&](const engine::PointerEventData& e) {
        log.push_back("drag");
        hits.push_back(e.PointerCurrentRaycast.WorldPosition);
    });
    relay->EndDrag.Subscribe([&](const engine::PointerEventData&) { log.push_back("end"); });
    s.Swipe();
    // The first move yields both "begin" and a "drag", so three moves give three drags.
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "drag", "drag", "drag", "end"}));
    // Stops the test here on a wrong count, since the lines below index into hits.
    ASSERT_EQ(hits.size(), 3u);
    // Screen right is world +X on the floor's top face.
    EXPECT_NEAR(hits[0].y, 0.f, 1e-3f);
    EXPECT_GT(hits[1].x, hits[0].x);
}

TEST(PointerRelays, ThePointerRelayForwardsDownAndUp) {
    FloorScene s;
    auto* relay = s.floor->AddComponent<bexmoor::PointerListener>();
    std::vector<std::string> log;
    relay->PointerDown.Subscribe(
        [&](const engine::PointerEventData& e) { log.push_back("down " + std::to_string(int(e.Position.x))); });
    relay->PointerUp.Subscribe(
        [&](const engine::PointerEventData& e) { log.push_back("up " + std::to_string(int(e.Position.x))); });
    s.Swipe();
    // The moves between leave no entry, and the release reports its own position, not that of the
    // press.
    EXPECT_EQ(log, (std::vector<std::string>{"down 270", "up 330"}));
}

TEST(PointerRelays, TheGraphicDragRelayStartsOnTheDragOrOnThePressAsItsFlagSays) {
    for (bool force : {false, true}) {
        FloorScene s;
        auto* relay = s.floor->AddComponent<bexmoor::DragListener>();
        // When true, the start is reported with the press position, 270; when false, it waits for
        // the first move and carries 290. The remaining entries are the same either way.
        relay->SetForcePointerDownDragStart(force);
        std::vector<std::string> log;
        relay->OnStartDragGraphic.Subscribe([&](glm::vec2 p) { log.push_back("start " + std::to_string(int(p.x))); });
        relay->OnPointerUnderGraphic.Subscribe(
            [&](glm::vec2 p) { log.push_back("under " + std::to_string(int(p.x))); });
        relay->OnStopDragGraphic.Subscribe([&](glm::vec2 p) { log.push_back("stop " + std::to_string(int(p.x))); });
        s.Swipe();
        // The drag begins once the finger is 10 px away: at the first move (290).
        std::vector<std::string> expected =
            force ? std::vector<std::string>{"start 270", "under 290", "under 310", "under 330", "stop 330"}
                  : std::vector<std::string>{"start 290", "under 290", "under 310", "under 330", "stop 330"};
        EXPECT_EQ(log, expected) << "force " << force;
    }
}
