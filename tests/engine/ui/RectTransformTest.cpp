// Anchors, pivots and the canvas scaler: where rectangles land on screens of several sizes.
#include <gtest/gtest.h>

#include "UiTestSupport.h"

using namespace engine;
using uitest::UiWorld;

namespace {

Rect Times(const Rect& r, float s) { return {r.X * s, r.Y * s, r.Width * s, r.Height * s}; }

void ExpectRect(const Rect& actual, const Rect& expected, float eps = 0.01f) {
    EXPECT_NEAR(actual.X, expected.X, eps);
    EXPECT_NEAR(actual.Y, expected.Y, eps);
    EXPECT_NEAR(actual.Width, expected.Width, eps);
    EXPECT_NEAR(actual.Height, expected.Height, eps);
}

struct ScreenCase {
    int Width, Height;
    float Match;  // 0: width, 1: height
    float Scale;  // expected pixels per canvas unit
};

class AnchorsOnScreens : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(AnchorsOnScreens, CornerAndStretchedRectanglesFollowTheScreen) {
    const ScreenCase& c = GetParam();
    UiWorld ui(c.Width, c.Height);
    Canvas* canvas = ui.MakeCanvas();
    canvas->GetComponent<CanvasScaler>()->MatchWidthOrHeight = c.Match;
    GameObject& root = canvas->GetGameObject();

    // Bottom-right corner, pivot on its own bottom-right, inset by (20, 30) units.
    RectTransform* corner = uitest::MakeRect(root, "corner", {200, 100}, {-20, -30});
    corner->SetAnchors({1, 1}, {1, 1});
    corner->SetPivot({1, 1});
    // A band across the top, 20 units in from each side, 150 high.
    RectTransform* band = uitest::MakeRect(root, "band", {-40, 150});
    band->SetAnchors({0, 0}, {1, 0});
    band->SetPivot({0.5f, 0});
    // Centred, pivot at its centre, moved 100 units up.
    RectTransform* centre = uitest::MakeRect(root, "centre", {300, 300}, {0, -100});

    ui.Ui().UpdateLayout();
    EXPECT_NEAR(canvas->ScaleFactor(), c.Scale, 1e-3f);
    float s = c.Scale, w = c.Width / s, h = c.Height / s;
    ExpectRect(corner->WorldRect(), Times(Rect(w - 220, h - 130, 200, 100), s));
    ExpectRect(band->WorldRect(), Times(Rect(20, 0, w - 40, 150), s));
    ExpectRect(centre->WorldRect(), Times(Rect(w / 2 - 150, h / 2 - 250, 300, 300), s));
    EXPECT_NEAR(band->Size().x, w - 40, 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(Screens, AnchorsOnScreens,
                         ::testing::Values(ScreenCase{1080, 1920, 0, 1.f},        // the reference itself
                                           ScreenCase{540, 960, 0, 0.5f},         // half size
                                           ScreenCase{1440, 2560, 1, 4.f / 3.f},  // taller phone, match height
                                           ScreenCase{720, 1920, 0, 2.f / 3.f},   // narrow, match width
                                           ScreenCase{720, 1920, 1, 1.f},         // narrow, match height
                                           ScreenCase{1920, 1080, 1, 0.5625f}));  // landscape, match height

TEST(CanvasScaler, MatchingTheWidthGivesReferenceWidthOverScreenWidthUnitsPerPixel) {
    CanvasScaler scaler;  // reference 1080 x 1920, match width
    for (glm::vec2 screen :
         {glm::vec2(1080, 1920), glm::vec2(720, 1280), glm::vec2(1242, 2688), glm::vec2(2160, 1080)}) {
        float unitsPerPixel = 1.f / scaler.ComputeScaleFactor(screen);
        EXPECT_NEAR(unitsPerPixel, 1080.f / screen.x, 1e-5f) << screen.x << " x " << screen.y;
    }
    // Halfway between width and height is the geometric mean of the two ratios.
    scaler.MatchWidthOrHeight = 0.5f;
    EXPECT_NEAR(scaler.ComputeScaleFactor({540, 1920}), std::sqrt(0.5f * 1.f), 1e-5f);
    scaler.MatchMode = ScreenMatchMode::Expand;
    EXPECT_NEAR(scaler.ComputeScaleFactor({540, 1920}), 0.5f, 1e-6f);
    scaler.MatchMode = ScreenMatchMode::Shrink;
    EXPECT_NEAR(scaler.ComputeScaleFactor({540, 1920}), 1.f, 1e-6f);
    scaler.ScaleMode = UiScaleMode::ConstantPixelSize;
    scaler.ScaleFactor = 2.f;
    EXPECT_FLOAT_EQ(scaler.ComputeScaleFactor({540, 1920}), 2.f);
    // A zero reference must not poison the layout with infinities.
    scaler.ScaleMode = UiScaleMode::ScaleWithScreenSize;
    scaler.ReferenceResolution = {0, 0};
    EXPECT_FLOAT_EQ(scaler.ComputeScaleFactor({540, 1920}), 1.f);
}

TEST(RectTransform, ResizingTheScreenMovesAnchoredChildrenWithoutAnotherCall) {
    UiWorld ui(1080, 1920);
    Canvas* canvas = ui.MakeCanvas();
    RectTransform* panel = uitest::MakeRect(canvas->GetGameObject(), "panel", {400, 400});
    RectTransform* button = uitest::MakeRect(panel->GetGameObject(), "button", {100, 50}, {0, -10});
    button->SetAnchors({0.5f, 1}, {0.5f, 1});
    button->SetPivot({0.5f, 1});
    ui.World.Step();
    ExpectRect(button->WorldRect(), Rect(490, 1100, 100, 50));
    ui.Screen().SetSize(540, 960);
    ui.World.Step();  // the UI pass runs every frame
    ExpectRect(button->WorldRect(), Rect(245, 550, 50, 25));
    EXPECT_EQ(button->AnchoredPosition(), glm::vec2(0, -10));
}

TEST(RectTransform, MovingTheTransformDirectlyMovesTheAnchoredPosition) {
    UiWorld ui;
    Canvas* canvas = ui.MakeCanvas();
    RectTransform* rt = uitest::MakeRect(canvas->GetGameObject(), "r", {10, 10}, {5, 5});
    ui.Ui().UpdateLayout();
    glm::vec3 p = rt->LocalPosition();
    rt->SetLocalPosition(p + glm::vec3(7, -3, 0));
    EXPECT_EQ(rt->AnchoredPosition(), glm::vec2(12, 2));
    ui.Ui().UpdateLayout();
    EXPECT_EQ(rt->AnchoredPosition(), glm::vec2(12, 2));
    EXPECT_EQ(rt->LocalPosition(), p + glm::vec3(7, -3, 0));
}

TEST(RectTransform, ReplacingAPlainTransformKeepsThePose) {
    UiWorld ui;
    GameObject* go = ui.Engine().CreateGameObject("plain");
    go->GetTransform().SetLocalPosition({10, 20, 3});
    go->GetTransform().SetLocalScale({2, 2, 1});
    auto* rt = go->AddComponent<RectTransform>();
    EXPECT_EQ(&go->GetTransform(), rt);
    EXPECT_EQ(rt->AnchoredPosition(), glm::vec2(10, 20));
    EXPECT_EQ(rt->LocalScale(), glm::vec3(2, 2, 1));
    // Without a rectangle above, the rectangle is its size around the pivot.
    ExpectRect(rt->WorldRect(), Rect(10 - 100, 20 - 100, 200, 200));
}

TEST(RectTransform, RotatedRectanglesAreHitInsideTheirOutlineOnly) {
    UiWorld ui;
    Canvas* canvas = ui.MakeCanvas();
    RectTransform* rt = uitest::MakeRect(canvas->GetGameObject(), "diamond", {100, 100});
    rt->SetLocalEulerAngles({0, 0, 45});
    ui.Ui().UpdateLayout();
    glm::vec2 c{540, 960};
    EXPECT_TRUE(rt->ContainsWorldPoint(c));
    EXPECT_TRUE(rt->ContainsWorldPoint(c + glm::vec2(0, 65)));    // toward a corner of the diamond
    EXPECT_FALSE(rt->ContainsWorldPoint(c + glm::vec2(45, 45)));  // a corner of the unrotated square
}

TEST(Canvas, NeedsARectTransform) {
    UiWorld ui;
    GameObject* go = ui.Engine().CreateGameObject("plain");
    go->AddComponent<Canvas>();  // the engine reports what Awake throws
    auto errors = ui.World.TakeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THROW(std::rethrow_exception(errors[0]), InvalidOperationException);
    ui.World.Step();  // and the UI pass leaves such a canvas alone
}

}  // namespace
