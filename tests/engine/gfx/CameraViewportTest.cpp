// A camera drawing into part of the screen: rays, projected points and the aspect ratio all follow
// its viewport.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Screen.h"
#include "support/TestWorld.h"

namespace {

using engine::Camera;
using engine::Rect;

// Compares component by component, so eps bounds each axis and not the distance.
void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// A world with a screen of the given size and a camera at x = 6 looking along -X, so the depth of
// a point is 6 minus its x. Cam points at a component that belongs to World's engine and must not
// be used after World is gone.
struct ViewportWorld {
    bextest::TestWorld World;
    Camera* Cam = nullptr;
    ViewportWorld(int width, int height) {
        engine::Screen::Of(World.Engine()).SetSize(width, height);
        auto* go = World.Engine().CreateGameObject("side camera");
        go->GetTransform().SetPosition({6, 1, 0});
        go->GetTransform().LookAt({0, 1, 0});
        Cam = go->AddComponent<Camera>();
    }
};

TEST(CameraViewport, DefaultIsTheWholeScreen) {
    ViewportWorld w(400, 800);
    EXPECT_EQ(w.Cam->Viewport(), Rect(0, 0, 1, 1));
    EXPECT_EQ(w.Cam->PixelRect(), Rect(0, 0, 400, 800));
    // 400 / 800.
    EXPECT_FLOAT_EQ(w.Cam->Aspect(), 0.5f);
}

TEST(CameraViewport, CentreOfTheViewportLooksAlongForwardAndAspectIsTheViewports) {
    struct Case {
        Rect Viewport;
        float Aspect;  // on a 400 x 800 screen
    };
    // The aspect is taken from the viewport in pixels. The third case is 0.35 * 400 = 140 wide and
    // 0.15 * 800 = 120 high. The last is 200 x 320 and starts at x = -100: the part off the screen
    // is not cut away and still counts in the aspect.
    const Case cases[] = {
        {{0.5f, 0.5f, 0.5f, 0.5f}, 0.5f},  // bottom-right quarter: the screen's shape
        {{0.f, 0.f, 1.f, 0.25f}, 2.f},     // a band across the top
        {{0.6f, 0.75f, 0.35f, 0.15f}, 140.f / 120.f},
        {{-0.25f, 0.8f, 0.5f, 0.4f}, 200.f / 320.f},  // reaching past the left and bottom edges
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Viewport.X << ", " << c.Viewport.Y << ", " << c.Viewport.Width << ", "
                                        << c.Viewport.Height);
        ViewportWorld w(400, 800);
        w.Cam->SetViewport(c.Viewport);
        EXPECT_NEAR(w.Cam->Aspect(), c.Aspect, 1e-5f);
        // The overload without an argument must use the viewport's aspect, so it has to match the
        // matrix built from the expected one.
        const glm::mat4 p = w.Cam->ProjectionMatrix(), expected = w.Cam->ProjectionMatrix(c.Aspect);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) EXPECT_NEAR(p[i][j], expected[i][j], 1e-5f);

        const Rect px = w.Cam->PixelRect();
        EXPECT_NEAR(px.X, c.Viewport.X * 400.f, 1e-3f);
        EXPECT_NEAR(px.Y, c.Viewport.Y * 800.f, 1e-3f);
        // Pixels are given in screen coordinates, not relative to the viewport: for the band
        // across the top, the centre is (200, 100).
        ExpectNear(w.Cam->ScreenPointToRay(px.Center()).Direction, {-1, 0, 0});
        // The screen's centre is not the viewport's: that ray leans away from forward.
        if (px.Center() != glm::vec2(200, 400)) {
            // Both vectors have unit length, so a dot product of 1 would mean the same direction.
            EXPECT_LT(glm::dot(w.Cam->ScreenPointToRay({200, 400}).Direction, glm::vec3(-1, 0, 0)), 0.9999f);
        }
    }
}

TEST(CameraViewport, ViewportCornersAreTheFrustumEdgesAndPointsRoundTrip) {
    // A 200 x 100 viewport must see what a full 200 x 100 screen sees, offset by its position.
    ViewportWorld small(400, 800);
    // On 400 x 800 this is the rectangle at (100, 600), 200 wide and 100 high.
    small.Cam->SetViewport({0.25f, 0.75f, 0.5f, 0.125f});
    ViewportWorld full(200, 100);
    const Rect px = small.Cam->PixelRect();
    // The four corners, and one point off centre, which would show a swapped or flipped axis that
    // the centre hides.
    const glm::vec2 offsets[] = {{0, 0}, {200, 0}, {200, 100}, {0, 100}, {37, 81}};
    for (glm::vec2 o : offsets) {
        SCOPED_TRACE(testing::Message() << o.x << ", " << o.y);
        ExpectNear(small.Cam->ScreenPointToRay(px.Min() + o).Direction, full.Cam->ScreenPointToRay(o).Direction);
    }
    const glm::vec3 world{0.f, 1.4f, -0.6f};
    const glm::vec3 screen = small.Cam->WorldToScreenPoint(world);
    const glm::vec3 fullScreen = full.Cam->WorldToScreenPoint(world);
    // Both cameras see the same picture, so the two results differ only by the viewport's corner.
    EXPECT_NEAR(screen.x, px.X + fullScreen.x, 1e-2f);
    EXPECT_NEAR(screen.y, px.Y + fullScreen.y, 1e-2f);
    // The camera stands at x = 6 and the point at x = 0, so the depth is 6.
    EXPECT_NEAR(screen.z, 6.f, 1e-3f);
    EXPECT_TRUE(px.Contains(glm::vec2(screen)));
    ExpectNear(small.Cam->ScreenToWorldPoint(screen), world, 1e-3f);
}

TEST(CameraViewport, BadViewportsAreRefusedAndAnEmptyOneKeepsRaysDefined) {
    ViewportWorld w(400, 800);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A negative width, a negative height, a NaN and an infinite height: each must throw and leave
    // the old viewport in place.
    for (Rect bad : {Rect(0, 0, -0.1f, 1), Rect(0, 0, 1, -1), Rect(nan, 0, 1, 1), Rect(0, 0, 1, INFINITY)})
        EXPECT_THROW(w.Cam->SetViewport(bad), engine::ArgumentException);
    EXPECT_EQ(w.Cam->Viewport(), Rect(0, 0, 1, 1));  // unchanged by the refusals

    // Zero width over zero height gives no aspect, so the screen's 400 / 800 stands in for it. The
    // empty viewport sits at pixel (200, 400), and the ray through that pixel is plain forward.
    w.Cam->SetViewport({0.5f, 0.5f, 0.f, 0.f});
    EXPECT_FLOAT_EQ(w.Cam->Aspect(), 0.5f);  // the screen's
    glm::vec3 dir = w.Cam->ScreenPointToRay({200, 400}).Direction;
    EXPECT_TRUE(std::isfinite(dir.x) && std::isfinite(dir.y) && std::isfinite(dir.z));
    ExpectNear(dir, {-1, 0, 0});
}

TEST(CameraViewport, MainCameraIsStillTheTaggedOneWhateverTheViewports) {
    ViewportWorld w(400, 800);
    w.Cam->SetViewport({0.6f, 0.7f, 0.35f, 0.25f});
    auto* mainGo = w.World.Engine().CreateGameObject("main");
    mainGo->SetTag(Camera::MainCameraTag);
    auto* main = mainGo->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(w.World.Engine()), main);
    // The main camera keeps the default pose and looks along +Z, while the side camera looks along
    // -X, so the direction tells which of them answered.
    ExpectNear(main->ScreenPointToRay({200, 400}).Direction, {0, 0, 1});
}

}  // namespace
