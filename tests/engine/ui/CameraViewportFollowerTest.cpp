// CameraViewportFollower: a camera drawing into a UI panel's rectangle, on screens of different
// sizes, while the panel slides, hides and goes off the screen.
#include "engine/ui/CameraViewportFollower.h"

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/gfx/Camera.h"

namespace {

using engine::Rect;

void ExpectRectNear(const Rect& a, const Rect& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.X, b.X, eps);
    EXPECT_NEAR(a.Y, b.Y, eps);
    EXPECT_NEAR(a.Width, b.Width, eps);
    EXPECT_NEAR(a.Height, b.Height, eps);
}

// A 420 x 300 panel in the bottom-right corner of a 1080 x 1920 reference canvas, 30 units from
// the right edge and 40 from the bottom, with a side camera following it.
struct PanelWorld {
    uitest::UiWorld Ui;
    engine::RectTransform* Panel = nullptr;
    engine::Camera* Side = nullptr;
    engine::CameraViewportFollower* Follower = nullptr;

    PanelWorld(int width, int height) : Ui(width, height) {
        engine::Canvas* canvas = Ui.MakeCanvas();
        Panel = uitest::MakeRect(canvas->GetGameObject(), "SideView", {420, 300}, {-30, -40});
        Panel->SetAnchors({1, 1}, {1, 1});
        Panel->SetPivot({1, 1});
        Side = Ui.Engine().CreateGameObject("SideCamera")->AddComponent<engine::Camera>();
        Side->Depth = 1.f;
        Follower = canvas->GetGameObject().AddComponent<engine::CameraViewportFollower>();
        Follower->SetCamera(Side);
        Follower->SetPanel(Panel);
    }
};

TEST(CameraViewportFollower, TheViewportIsThePanelOnScreensOfTwoSizes) {
    struct Case {
        int Width, Height;
        Rect Pixels;  // where the panel lands on that screen
    };
    const Case cases[] = {
        {540, 960, {315, 790, 210, 150}},     // half the reference: everything halves
        {1080, 2400, {630, 2060, 420, 300}},  // a taller phone: the width matches, the panel keeps its corner
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height);
        PanelWorld w(c.Width, c.Height);
        w.Ui.World.Step();  // the first frame already fits, before any UI pass has run
        EXPECT_TRUE(w.Side->IsEnabled());
        ExpectRectNear(w.Side->PixelRect(), c.Pixels, 1e-2f);
        const float W = float(c.Width), H = float(c.Height);
        ExpectRectNear(w.Side->Viewport(), {c.Pixels.X / W, c.Pixels.Y / H, c.Pixels.Width / W, c.Pixels.Height / H});
        EXPECT_NEAR(w.Side->Aspect(), 420.f / 300.f, 1e-4f);
    }
}

TEST(CameraViewportFollower, FollowsASlideAndIsOffWhileThePanelIsGone) {
    PanelWorld w(540, 960);
    w.Ui.World.Step();
    // Half way down, the panel reaches past the bottom: the viewport too, unsqueezed.
    w.Panel->SetAnchoredPosition({-30, 110});
    w.Ui.World.Step();
    EXPECT_TRUE(w.Side->IsEnabled());
    ExpectRectNear(w.Side->PixelRect(), {315, 865, 210, 150}, 1e-2f);
    EXPECT_GT(w.Side->Viewport().YMax(), 1.f);
    // All the way down (the side view's hidden place): nothing on the screen, camera off.
    w.Panel->SetAnchoredPosition({-30, 1040});
    w.Ui.World.Step();
    EXPECT_FALSE(w.Side->IsEnabled());
    // Back up: on again, at the shown place.
    w.Panel->SetAnchoredPosition({-30, -40});
    w.Ui.World.Step();
    EXPECT_TRUE(w.Side->IsEnabled());
    ExpectRectNear(w.Side->PixelRect(), {315, 790, 210, 150}, 1e-2f);

    w.Panel->GetGameObject().SetActive(false);
    w.Ui.World.Step();
    EXPECT_FALSE(w.Side->IsEnabled());
    w.Panel->GetGameObject().SetActive(true);
    w.Ui.World.Step();
    EXPECT_TRUE(w.Side->IsEnabled());

    // A screen turned to landscape: the panel keeps its corner, the viewport follows.
    w.Ui.Screen().SetSize(960, 540);
    w.Ui.World.Step();
    const Rect px = w.Side->PixelRect();
    EXPECT_NEAR(px.XMax(), 960.f - 30.f * px.Width / 420.f, 0.05f);
    EXPECT_NEAR(px.YMax(), 540.f - 40.f * px.Height / 300.f, 0.05f);
    EXPECT_NEAR(w.Side->Aspect(), 420.f / 300.f, 1e-4f);
}

TEST(CameraViewportFollower, OnAPanelItSwitchesTheCameraOffWithThePanel) {
    // The follower on the panel itself (no panel set): hiding the panel disables the follower,
    // which must take the camera with it.
    PanelWorld w(540, 960);
    w.Follower->SetEnabled(false);
    auto* onPanel = w.Panel->GetGameObject().AddComponent<engine::CameraViewportFollower>();
    onPanel->SetCamera(w.Side);
    EXPECT_EQ(onPanel->Panel(), w.Panel);
    w.Ui.World.Step();
    EXPECT_TRUE(w.Side->IsEnabled());
    ExpectRectNear(w.Side->PixelRect(), {315, 790, 210, 150}, 1e-2f);
    w.Panel->GetGameObject().SetActive(false);
    EXPECT_FALSE(w.Side->IsEnabled());
    w.Panel->GetGameObject().SetActive(true);
    w.Ui.World.Step();
    EXPECT_TRUE(w.Side->IsEnabled());
    // A camera that is gone is simply no longer followed.
    w.Ui.Engine().Destroy(&w.Side->GetGameObject());
    w.Ui.World.Step(2);
    EXPECT_EQ(onPanel->TargetCamera(), nullptr);
}

}  // namespace
