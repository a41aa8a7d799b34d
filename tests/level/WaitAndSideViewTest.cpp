// Waiting for a tween as a task, and the side-view panel's slides.
#include <gtest/gtest.h>

#include "engine/core/CancellationToken.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "framework/tasks/TaskErrors.h"
#include "level/TankSideView.h"
#include "level/internal/KavuTaskUtils.h"
#include "support/TestWorld.h"

using bexmoor::KavuTaskUtils;

// Advances tweens by stepping a test world and checks what depends on their end: a task that
// settles with the tween, and a panel that switches itself off once it has slid away. Both tests
// install the tween system before the first tween is made. Times are chosen just before and just
// after a tween's end, so changing a duration means changing the steps too.
TEST(KavuTaskUtils, ResolvesWhenTheTweenEndsAndIsRejectedWhenTheTokenIsCancelledFirst) {
    bextest::TestWorld world;
    engine::TweenSystem::Install(world.Engine());
    float value = 0.f;
    auto tween = engine::Tweens::Value(0.f, 1.f, 0.5f, [&](float v) { value = v; });
    auto task = KavuTaskUtils::WaitCompleteAsync(tween);
    world.StepSeconds(0.4);
    EXPECT_TRUE(task->IsPending());
    world.StepSeconds(0.2);
    EXPECT_EQ(task->Status(), lumo::LumoTaskStatus::Resolved);
    EXPECT_EQ(value, 1.f);

    // Killed counts as ended; an empty handle has nothing to wait for.
    auto killed = engine::Tweens::Value(0.f, 1.f, 5.f, [](float) {});
    auto waitKilled = KavuTaskUtils::WaitCompleteAsync(killed);
    world.Step();
    killed.Kill();
    world.Step(2);
    EXPECT_EQ(waitKilled->Status(), lumo::LumoTaskStatus::Resolved);
    // No step in between: the task for an empty handle is already resolved when it is returned.
    EXPECT_EQ(KavuTaskUtils::WaitCompleteAsync(engine::Tween())->Status(), lumo::LumoTaskStatus::Resolved);

    engine::CancellationTokenSource cancel;
    auto longTween = engine::Tweens::Value(0.f, 1.f, 5.f, [](float) {});
    auto cancelled = KavuTaskUtils::WaitCompleteAsync(longTween, cancel.Token());
    world.Step();
    cancel.Cancel();
    world.Step(2);
    ASSERT_EQ(cancelled->Status(), lumo::LumoTaskStatus::Rejected);
    EXPECT_THROW(cancelled->ThrowIfError(), engine::OperationCanceledException);
    // Cancelling gives up only the wait; the tween itself runs on, and whoever owns it must kill
    // it if it should stop.
    EXPECT_TRUE(longTween.IsActive());
}

TEST(TankSideView, HideSlidesThePanelUpAndSwitchesItOffAndShowBringsItBack) {
    bextest::TestWorld world;
    engine::TweenSystem::Install(world.Engine());
    auto* canvas = engine::Canvas::Create(world.Engine().ActiveScene(), "Overlay");
    auto* panel = canvas->GetGameObject().CreateChild<engine::RectTransform>("SideView");
    auto& rect = *panel->GetComponent<engine::RectTransform>();
    rect.SetAnchoredPosition({30.f, 0.f});
    auto* side = panel->AddComponent<bexmoor::TankSideView>();
    world.Step();

    side->Hide();
    // Part way through the slide the panel has to stay active, or the movement would not be seen.
    world.StepSeconds(0.25);
    EXPECT_LT(rect.AnchoredPosition().y, 0.f);
    EXPECT_GT(rect.AnchoredPosition().y, bexmoor::TankSideView::HiddenOffsetY);
    EXPECT_TRUE(panel->ActiveSelf());
    world.StepSeconds(0.3);
    // Only y is animated; the x of 30 set by the layout survives both slides.
    EXPECT_EQ(rect.AnchoredPosition(), glm::vec2(30.f, bexmoor::TankSideView::HiddenOffsetY));
    EXPECT_FALSE(panel->ActiveSelf());

    side->Show();
    // Checked before any step, since the panel must be on from the start of the slide back.
    EXPECT_TRUE(panel->ActiveSelf());
    world.StepSeconds(0.55);
    EXPECT_EQ(rect.AnchoredPosition(), glm::vec2(30.f, 0.f));
    EXPECT_TRUE(panel->ActiveSelf());

    // Switched off at once in the middle of a slide: no slide brings it back.
    side->Hide();
    world.StepSeconds(0.2);
    side->SetShown(false);
    // Longer than the rest of the slide, so a tween left running would show up as a moved panel.
    world.StepSeconds(0.5);
    EXPECT_FALSE(panel->ActiveSelf());
    // Switching off also puts the panel back at its resting place, so switching it on again needs
    // no slide.
    EXPECT_EQ(rect.AnchoredPosition(), glm::vec2(30.f, 0.f));
    side->SetShown(true);
    EXPECT_TRUE(panel->ActiveSelf());
}
