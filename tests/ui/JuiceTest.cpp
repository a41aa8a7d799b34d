// The screens' juice: coins that fly to the counter and land, the counter's punch when its
// balance changes, and the click every button makes (through the real pointer routing).
#include "ScreensFixture.h"
#include "engine/audio/AudioSystem.h"
#include "engine/ui/Canvas.h"
#include "progress/CoinsModel.h"
#include "ui/CoinsCounterUI.h"
#include "ui/FlyingCoin.h"
#include "ui/UiKit.h"
#include "ui/UiSprites.h"
#include "ui/internal/CounterPunch.h"
#include "ui/internal/UiSounds.h"

namespace screenstest {
namespace {

TEST_F(ScreensTest, HelloACoinFliesToTheCounterOnUnscaledTimeAndLandsOnce) {
    MakeServices();
    bexmoor::CoinsCounterUI* counter = bexmoor::BuildCoinsCounterUI(Canvas());
    counter->Show(*Players);
    engine::UiSystem::Of(Engine()).UpdateLayout();
    auto& target = engine::RectTransform::Of(*counter, "test");
    auto& root = *Canvas().GetGameObject().GetComponentInParent<engine::Canvas>();
    Engine().GetTime().SetTimeScale(0.1f);  // slow motion does not hold the coins back
    int landed = 0;
    bexmoor::FlyingCoin* coin =
        bexmoor::FlyingCoin::Launch(root.GetRectTransform(), bexmoor::UiSprites::Of(Engine()).Get("coin"), {540, 1500},
                                    target, 0.f, [&] { ++landed; });
    engine::Ref<bexmoor::FlyingCoin> flying(coin);
    World.Step(5);
    ASSERT_TRUE(flying);
    const glm::vec2 mid = glm::vec2(flying->GetTransform().Position());
    EXPECT_LT(mid.y, 1500.f) << "on its way up to the counter";
    World.StepSeconds(bexmoor::FlyingCoin::FlightSeconds + 0.1);
    EXPECT_EQ(landed, 1);
    EXPECT_FALSE(flying) << "gone once it landed";

    // A counter that goes away ends the flight without a landing.
    bexmoor::FlyingCoin::Launch(root.GetRectTransform(), nullptr, {540, 1500}, target, 0.05f, [&] { ++landed; });
    World.Step(2);
    counter->GetGameObject().SetActive(false);
    World.StepSeconds(1.0);
    EXPECT_EQ(landed, 1);
    Engine().GetTime().SetTimeScale(1.f);
}

TEST_F(ScreensTest, TheCounterPunchesWhenItsBalanceChangesAndSettles) {
    MakeServices();
    bexmoor::CoinsCounterUI* counter = bexmoor::BuildCoinsCounterUI(Canvas());
    counter->Show(*Players);
    auto* punch = counter->GetComponent<bexmoor::CounterPunch>();
    ASSERT_NE(punch, nullptr) << "every coin counter punches";
    World.Step(3);
    EXPECT_FALSE(punch->IsPunching());
    // A wide balance: the amount fills its label, right up to the counter's edge.
    Players->CoinsModel->AddCoins(54201);
    World.StepSeconds(1.0);
    ASSERT_FALSE(punch->IsPunching());
    auto* box = counter->GetGameObject().GetComponent<engine::RectTransform>();
    auto* amount = counter->_text->GetGameObject().GetComponent<engine::RectTransform>();
    const engine::Rect outer = box->WorldRect();
    Players->CoinsModel->AddCoins(10);
    float widest = 1.f;
    for (int frame = 0; frame < 20; ++frame) {
        World.Step();
        widest = std::max(widest, counter->_text->GetTransform().LocalScale().x);
        // The punch stays inside the counter's box, and the box itself keeps its size.
        const engine::Rect inner = amount->WorldRect();
        EXPECT_GE(inner.X, outer.X - 0.5f) << "frame " << frame;
        EXPECT_LE(inner.X + inner.Width, outer.X + outer.Width + 0.5f) << "frame " << frame;
        EXPECT_NEAR(box->WorldRect().Width, outer.Width, 0.5f);
    }
    EXPECT_GT(widest, 1.03f) << "the amount did not punch";
    World.StepSeconds(1.0);
    EXPECT_FALSE(punch->IsPunching());
    EXPECT_NEAR(counter->_text->GetTransform().LocalScale().x, 1.f, 1e-3f);
}

TEST_F(ScreensTest, EveryButtonClicksWhenPressedButNotWhenItCannotBePressed) {
    MakeServices();
    auto& audio = engine::AudioSystem::Install(Engine());  // no output: the mixer still counts voices
    bexmoor::UiKit kit(bexmoor::UiSprites::Of(Engine()));
    bexmoor::UiButton button = kit.MakeButton(Canvas(), "Play", "button_green", "Play", {400, 160}, {0, 0});
    int clicks = 0;
    button.Button->OnClick.AddListener([&] { ++clicks; });
    button.Button->OnClick.RemoveAllListeners();  // screens clear their listeners; the click stays
    Tap(button.Button);
    EXPECT_EQ(audio.SoundsStarted(), 1u);
    button.Button->SetInteractable(false);
    Tap(button.Button);
    EXPECT_EQ(audio.SoundsStarted(), 1u);
    EXPECT_EQ(clicks, 0);
}

}  // namespace
}  // namespace screenstest
