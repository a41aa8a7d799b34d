/*
 * Checks how a camera turns pixels into rays and world points into pixels, which camera counts as
 * the main one, and how the screen keeps its safe area. The camera tests set the size on the
 * Screen belonging to the world's engine, because pixel coordinates are measured against it. The
 * last test uses a Screen on its own, without an engine.
 */
#include "engine/gfx/Camera.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/gfx/Screen.h"
#include "support/TestWorld.h"

namespace {

using engine::Camera;
using engine::Screen;

void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Camera, HelloCenterPixelLooksAlongForward) {
    bextest::TestWorld world;
    Screen::Of(world.Engine()).SetSize(540, 960);
    auto* go = world.Engine().CreateGameObject("cam");
    auto* cam = go->AddComponent<Camera>();
    go->GetTransform().SetPosition({0, 10, -10});
    go->GetTransform().LookAt({0, 0, 0});

    engine::Ray ray = cam->ScreenPointToRay({270.f, 480.f});
    // The screen centre is (270, 480), and forward runs from (0, 10, -10) to the origin.
    ExpectNear(ray.Direction, glm::normalize(glm::vec3(0, -10, 10)));
    // The ray starts on the near plane, in front of the camera.
    EXPECT_NEAR(glm::distance(ray.Origin, glm::vec3(0, 10, -10)), cam->NearClipPlane, 1e-3f);
}

TEST(Camera, PixelOriginIsTopLeftAndRoundTrips) {
    bextest::TestWorld world;
    Screen::Of(world.Engine()).SetSize(400, 800);
    auto* go = world.Engine().CreateGameObject("cam");
    auto* cam = go->AddComponent<Camera>();  // at the origin, looking along +Z

    // Pixel y grows downwards while world y grows upwards, so pixel (0, 0) gives a direction with
    // positive y.
    engine::Ray topLeft = cam->ScreenPointToRay({0.f, 0.f});
    EXPECT_LT(topLeft.Direction.x, 0.f);  // left of forward
    EXPECT_GT(topLeft.Direction.y, 0.f);  // above forward
    engine::Ray bottomRight = cam->ScreenPointToRay({400.f, 800.f});
    EXPECT_GT(bottomRight.Direction.x, 0.f);
    EXPECT_LT(bottomRight.Direction.y, 0.f);

    // A world point seen at some pixel maps back onto the ray through that pixel.
    glm::vec3 world3(1.5f, -2.f, 7.f);
    glm::vec3 screen = cam->WorldToScreenPoint(world3);
    // The z of a screen point is the depth along forward, here 7, not the distance from the
    // camera, which is about 7.43. ScreenToWorldPoint needs that depth to get back to the point.
    EXPECT_NEAR(screen.z, 7.f, 1e-4f);
    ExpectNear(cam->ScreenToWorldPoint(screen), world3, 1e-3f);
    engine::Ray r = cam->ScreenPointToRay(glm::vec2(screen));
    ExpectNear(glm::normalize(world3 - r.Origin), r.Direction, 1e-4f);
}

TEST(Camera, MainPrefersTaggedEnabledCamera) {
    bextest::TestWorld world;
    EXPECT_EQ(Camera::Main(world.Engine()), nullptr);
    auto* a = world.Engine().CreateGameObject("a")->AddComponent<Camera>();
    auto* bGo = world.Engine().CreateGameObject("b");
    bGo->SetTag("MainCamera");
    auto* b = bGo->AddComponent<Camera>();
    // The tag wins although the untagged camera was added first.
    EXPECT_EQ(Camera::Main(), b);
    b->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), a);
    // The object was already active, so this does not bring back the disabled component. Once a is
    // inactive too, no camera is left.
    bGo->SetActive(true);
    a->GetGameObject().SetActive(false);
    EXPECT_EQ(Camera::Main(), nullptr);
}

TEST(Screen, SafeAreaFollowsOrClipsOnResize) {
    Screen screen;
    EXPECT_EQ(screen.Orientation(), engine::ScreenOrientation::Portrait);
    int changes = 0;
    screen.Changed.Subscribe([&] { ++changes; });
    screen.SetSize(1000, 500);
    // Until a safe area is set, it follows the whole screen.
    EXPECT_EQ(screen.SafeArea(), engine::Rect(0, 0, 1000, 500));
    EXPECT_EQ(screen.Orientation(), engine::ScreenOrientation::Landscape);
    // Clipped to the screen: from x = 10 only 1000 - 10 = 990 of the width fits, while 20 + 400
    // stays within 500.
    screen.SetSafeArea({10, 20, 2000, 400});
    EXPECT_EQ(screen.SafeArea(), engine::Rect(10, 20, 990, 400));
    screen.SetSize(500, 300);
    // The shrunken screen clips again: 500 - 10 = 490 and 300 - 20 = 280.
    EXPECT_EQ(screen.SafeArea(), engine::Rect(10, 20, 490, 280));
    // Two resizes and one safe area change, each raising Changed once.
    EXPECT_EQ(changes, 3);
    EXPECT_THROW(screen.SetSize(0, 10), engine::ArgumentOutOfRangeException);
}

}  // namespace
