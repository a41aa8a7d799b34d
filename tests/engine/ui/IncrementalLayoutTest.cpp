// The UI pass lays out only what changed: a frame with nothing new lays nothing out, a moved
// rectangle or a child switched on re-places what depends on it, a camera following a panel adds
// no second pass, and labels that must show whole shrink to one line.
#include <gtest/gtest.h>

#include <string>

#include "UiTestSupport.h"
#include "engine/gfx/Camera.h"
#include "engine/ui/CameraViewportFollower.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "engine/ui/Text.h"

namespace {

using namespace engine;

TEST(IncrementalLayout, LaysOutOnlyAfterAChangeAndPlacesWhatTheChangeMoved) {
    uitest::UiWorld ui;
    Canvas* canvas = ui.MakeCanvas();
    RectTransform* row = uitest::MakeRect(canvas->GetGameObject(), "Row", {400, 100});
    auto* group = row->GetGameObject().AddComponent<HorizontalLayoutGroup>();
    group->ChildForceExpandWidth = false;
    RectTransform* a = uitest::MakeRect(row->GetGameObject(), "A", {100, 100});
    RectTransform* b = uitest::MakeRect(row->GetGameObject(), "B", {100, 100});
    RectTransform* c = uitest::MakeRect(row->GetGameObject(), "C", {100, 100});
    a->GetGameObject().AddComponent<Image>();
    UiSystem& pass = ui.Ui();
    pass.UpdateLayout();
    const auto passes = pass.LayoutPasses(), builds = pass.PlanBuilds();
    EXPECT_FLOAT_EQ(c->WorldRect().X, 340.f + 200.f);

    for (int i = 0; i < 3; ++i) pass.UpdateLayout();
    EXPECT_EQ(pass.LayoutPasses(), passes) << "nothing changed: nothing to lay out";
    EXPECT_EQ(pass.PlanBuilds(), builds);

    // Switching B off moves C into its slot; switching it on again moves C back.
    b->GetGameObject().SetActive(false);
    pass.UpdateLayout();
    EXPECT_FLOAT_EQ(c->WorldRect().X, 340.f + 100.f);
    b->GetGameObject().SetActive(true);
    pass.UpdateLayout();
    EXPECT_FLOAT_EQ(c->WorldRect().X, 340.f + 200.f);
    EXPECT_EQ(pass.PlanBuilds(), builds) << "switching objects on and off keeps the plan";

    // The row's own fields are seen without any call.
    group->Spacing = 10.f;
    pass.UpdateLayout();
    EXPECT_FLOAT_EQ(c->WorldRect().X, 340.f + 220.f);

    // A new child, then a destroyed one: the plan follows the tree (and never reads a freed object).
    RectTransform* d = uitest::MakeRect(row->GetGameObject(), "D", {50, 100});
    d->GetGameObject().AddComponent<Image>();
    pass.UpdateLayout();
    EXPECT_FLOAT_EQ(d->WorldRect().X, 340.f + 330.f);
    EXPECT_EQ(pass.VisibleGraphics().size(), 2u);
    ui.Engine().Destroy(&a->GetGameObject());
    ui.World.Step();
    pass.UpdateLayout();
    EXPECT_EQ(pass.VisibleGraphics().size(), 1u);
    EXPECT_FLOAT_EQ(d->WorldRect().X, 340.f + 220.f);

    // Siblings changing places: the row arranges them in their new order.
    d->SetAsFirstSibling();
    pass.UpdateLayout();
    EXPECT_FLOAT_EQ(d->WorldRect().X, 340.f);
    EXPECT_FLOAT_EQ(b->WorldRect().X, 340.f + 60.f);

    // The screen turning: the canvas and everything on it are placed for the new size.
    ui.Screen().SetSize(1920, 1080);
    pass.UpdateLayout();
    EXPECT_NEAR(row->WorldRect().Center().x, 960.f, 0.01f);
}

TEST(IncrementalLayout, AFollowedPanelSlidingEveryFrameCostsOneLayoutPassPerFrame) {
    uitest::UiWorld ui(540, 960);
    Canvas* canvas = ui.MakeCanvas();
    RectTransform* panel = uitest::MakeRect(canvas->GetGameObject(), "Panel", {400, 300});
    auto* side = ui.Engine().CreateGameObject("Side")->AddComponent<Camera>();
    auto* follower = canvas->GetGameObject().AddComponent<CameraViewportFollower>();
    follower->SetCamera(side);
    follower->SetPanel(panel);
    ui.World.Step();
    UiSystem& pass = ui.Ui();
    const auto before = pass.LayoutPasses();
    for (int i = 1; i <= 10; ++i) {
        panel->SetAnchoredPosition({float(i) * 10.f, 0.f});
        ui.World.Step();
        EXPECT_NEAR(side->PixelRect().X, 170.f + float(i) * 5.f, 0.01f) << "the camera follows this frame's panel";
    }
    EXPECT_EQ(pass.LayoutPasses() - before, 10u);
    for (int i = 0; i < 10; ++i) ui.World.Step();
    EXPECT_EQ(pass.LayoutPasses() - before, 10u) << "a still panel costs no layout";
}

TEST(BestFitText, NumbersKeepOneLineAndShrinkOnlyAsFarAsTheBoxNeeds) {
    uitest::UiWorld ui;
    Canvas* canvas = ui.MakeCanvas();
    RectTransform* box = uitest::MakeRect(canvas->GetGameObject(), "Amount", {250, 100});
    auto* label = box->GetGameObject().AddComponent<Text>();
    label->FontSize = 64.f;
    label->SetBestFit(24.f);
    if (!label->ResolvedFont()) GTEST_SKIP() << "no default font";
    ui.Ui().UpdateLayout();
    const Rect pixels = box->WorldRect();
    struct Case {
        std::string Text;
        bool Shrinks;
    };
    for (const Case& k :
         {Case{"150", false}, Case{"2 362 163", true}, Case{"-2 147 483 648", true}, Case{"9 999 999 999", true}}) {
        SCOPED_TRACE(k.Text);
        label->SetText(k.Text);
        auto lines = label->LayoutLines(pixels, 64.f);
        ASSERT_EQ(lines.size(), 1u) << "never wrapped";
        EXPECT_EQ(lines[0].Text, k.Text) << "never cut";
        EXPECT_LE(lines[0].Width, pixels.Width + 0.5f);
        const float fitted = label->FittedPixelSize(pixels, 64.f);
        if (k.Shrinks) {
            EXPECT_LT(fitted, 64.f);
            EXPECT_GT(label->ResolvedFont()->MeasureWidth(k.Text, fitted + 1.f), pixels.Width - 0.5f)
                << "the largest size that fits";
        } else {
            EXPECT_EQ(fitted, 64.f);
        }
    }
    // What does not fit even at the minimum stays whole on its line.
    label->SetText("12345678901234567890123456789");
    auto lines = label->LayoutLines(pixels, 64.f);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(label->FittedPixelSize(pixels, 64.f), 24.f);
}

}  // namespace
