// Screen base and counters, safe area, frame counter and transform helpers.
#include "ScreensFixture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "progress/ChestsModel.h"
#include "progress/CoinsModel.h"
#include "ui/CoinsCounterUI.h"
#include "ui/ThreeKeysTopUI.h"
#include "ui/internal/FPSCounter.h"
#include "ui/internal/SafeScreenHelper.h"
#include "ui/internal/TransformExtensions.h"

using namespace bexmoor;

namespace {

class Counters : public screenstest::ScreensTest {
protected:
    // Runs after the base constructor has installed the platform services, so Players is ready
    // when a test body starts.
    Counters() { MakeServices(); }
};

TEST_F(Counters, CoinsRollFromTheValueOnScreen) {
    CoinsCounterUI* coins = BuildCoinsCounterUI(Canvas());
    coins->Show(*Players);
    EXPECT_EQ(TextOf(coins->_text), "0");
    Players->CoinsModel->AddCoins(1500);
    // Six frames end partway through the roll, so the number has left 0 but not reached 1500.
    World.Step(6);
    int midway = coins->DisplayedCoins();
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 1500);
    Players->CoinsModel->AddCoins(500);  // the second roll starts where the first one stands
    World.Step();
    EXPECT_GE(coins->DisplayedCoins(), midway);
    // One frame into the second roll the new total of 2000 must not show yet; together with the
    // check above, this rules out both a restart from zero and a jump to the end.
    EXPECT_LT(coins->DisplayedCoins(), 2000);
    World.StepSeconds(0.35);
    EXPECT_EQ(TextOf(coins->_text), "2 000");
    // Destroying the counter unsubscribes it.
    engine::Destroy(&coins->GetGameObject());
    World.Step();
    EXPECT_FALSE(Players->CoinsModel->CoinsChangedEvent.HasSubscribers());
}

// Follows three keys from their arrival to the spending of one, looking at slot 2, the last to
// fill and the first to empty.
TEST_F(Counters, KeySlotsFillUpwardAndEmptyFromTheTop) {
    ThreeKeysTopUI* keys = BuildThreeKeysTopUI(Canvas());
    keys->Show(*Players);
    auto filled = [&] {
        int n = 0;
        for (auto& k : keys->_keys) n += k._enebledKey->GetGameObject().ActiveSelf();
        return n;
    };
    EXPECT_EQ(filled(), 0);
    // Taken before the keys arrive, so that the burst shows up below as exactly one extra child
    // and its removal as a return to this count.
    int slotChildren = keys->_keys[2]._enablingParticlesPosition->ChildCount();
    Players->ChestsModel->AddKey(3);
    EXPECT_EQ(filled(), 3);
    EXPECT_NE(keys->_keys[2]._enebledKey->AnchoredPosition(), glm::vec2(0.f));  // flying in
    World.StepSeconds(0.8);
    EXPECT_EQ(keys->_keys[2]._enebledKey->AnchoredPosition(), glm::vec2(0.f));
    EXPECT_EQ(keys->_keys[2]._enablingParticlesPosition->ChildCount(), slotChildren + 1);  // the burst
    World.StepSeconds(2.1);
    EXPECT_EQ(keys->_keys[2]._enablingParticlesPosition->ChildCount(), slotChildren);
    Players->ChestsModel->SpentKey();
    EXPECT_FALSE(keys->_keys[2]._enebledKey->GetGameObject().ActiveSelf());
    EXPECT_TRUE(keys->_keys[1]._enebledKey->GetGameObject().ActiveSelf());
    // Hiding is enough to drop the subscription here; the object itself is not destroyed.
    keys->Hide();
    EXPECT_FALSE(Players->ChestsModel->KeysChangedEvent.HasSubscribers());
}

class Utilities : public screenstest::ScreensTest {};

// The anchors are the safe rectangle as fractions of the 1080 x 1920 screen: the bottom is 100 /
// 1920 and the top (100 + 1700) / 1920 = 0.9375.
TEST_F(Utilities, SafeAreaBecomesTheAnchorsOfTheSafeRectangle) {
    engine::Screen::Of(Engine()).SetSafeArea({0, 100, 1080, 1700});
    GameCanvas hud = BuildGameCanvas(Engine().ActiveScene());
    World.Step();
    EXPECT_NEAR(hud.SafeArea->AnchorMin().x, 0.f, 1e-6f);
    EXPECT_NEAR(hud.SafeArea->AnchorMin().y, 100.f / 1920.f, 1e-6f);
    EXPECT_NEAR(hud.SafeArea->AnchorMax().x, 1.f, 1e-6f);
    EXPECT_NEAR(hud.SafeArea->AnchorMax().y, 0.9375f, 1e-6f);

    auto* scaler = hud.Canvas->GetGameObject().GetComponent<engine::CanvasScaler>();
    SafeScreenHelper::SetAllReferenceResolutions(Engine(), {1080, 1920});
    EXPECT_EQ(scaler->ReferenceResolution, glm::vec2(1080, 1920));
    // A second, different size shows that the call replaces a resolution set earlier.
    SafeScreenHelper::SetAllReferenceResolutions(Engine(), {720, 1280});
    EXPECT_EQ(scaler->ReferenceResolution, glm::vec2(720, 1280));

    int changes = 0;
    SafeScreenHelper::SharedState(Engine()).onResolutionChange.Subscribe([&] { ++changes; });
    engine::Screen::Of(Engine()).SetSize(1920, 1080);
    // Two frames follow a single change of size, so an event raised again on the second frame
    // would make the count 2.
    World.Step(2);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(SafeScreenHelper::IsLandscape(Engine()));
}

TEST_F(Utilities, AQuickSeriesOfTapsTogglesTheFrameCounterInDevelopmentBuildsOnly) {
    FPSCounter* fps = BuildFPSCounter(Canvas());
    World.Step();
    EXPECT_FALSE(fps->isShowFPS);  // not a development build
    World.StepSeconds(2.0);
    EXPECT_GE(fps->calculatedFPS, 59);
    // Taps at `seconds` on the clock `now`, which the caller resets for each series. The tap's own
    // frame is added to `now`, so the next wait is that much shorter and taps at 0.0 and 0.3 stay
    // 0.3 s apart.
    auto tapAt = [&](double seconds, double& now) {
        World.StepSeconds(seconds - now);
        now = seconds;
        Input.MouseDown({900, 1700});
        Input.MouseUp({900, 1700});
        World.Step();
        now += World.FrameSeconds();
    };
    double now = 0;
    for (double at : {0.0, 0.3, 0.6}) tapAt(at, now);
    EXPECT_FALSE(fps->isShowFPS);  // a player's build never shows it

    fps->developmentBuild = true;  // as a development build's counter learns at Start
    now = 0;
    // The pause parts this series from the taps before it. It is not counted in `now`, which
    // starts at the first tap.
    World.StepSeconds(2.0);
    tapAt(0.0, now);
    tapAt(0.3, now);
    EXPECT_FALSE(fps->isShowFPS);
    tapAt(0.6, now);
    EXPECT_TRUE(fps->isShowFPS);
    EXPECT_EQ(fps->LabelText(), "FPS:" + std::to_string(fps->calculatedFPS));

    now = 0;
    World.StepSeconds(2.0);
    tapAt(0.0, now);
    tapAt(0.3, now);
    tapAt(1.2, now);  // opens a new window instead
    // The third tap came 1.2 s after the first, so nothing toggled; a toggle would have hidden the
    // counter again.
    EXPECT_TRUE(fps->isShowFPS);
}

TEST_F(Utilities, TransformHelpersRoundAndReorder) {
    engine::GameObject* parent = Engine().CreateGameObject("Parent");
    std::vector<engine::Transform*> kids;
    for (int i = 0; i < 6; ++i) kids.push_back(&parent->CreateChild("Kid" + std::to_string(i))->GetTransform());
    kids[0]->SetLocalPosition({0.5f, 1.5f, -2.5f});
    kids[0]->GetGameObject().CreateChild("Grandkid")->GetTransform().SetLocalPosition({2.5f, 0.4f, 0.6f});
    // Halves go to the even neighbour: 0.5 becomes 0, 1.5 becomes 2 and -2.5 becomes -2. With
    // `true` the children are rounded as well.
    TransformExtensions::RoundPosition(*kids[0], true);
    EXPECT_EQ(kids[0]->LocalPosition(), glm::vec3(0, 2, -2));
    EXPECT_EQ(kids[0]->GetChild(0)->LocalPosition(), glm::vec3(2, 0, 1));

    // `true` places the first transform before the second, `false` after it. From 0 1 2 3 4 5 this
    // gives 0 1 5 2 3 4.
    TransformExtensions::SetTransformAfterOrBefore(*kids[5], *kids[2], true);
    EXPECT_EQ(kids[5]->SiblingIndex(), 2);
    EXPECT_EQ(kids[2]->SiblingIndex(), 3);
    TransformExtensions::SetTransformAfterOrBefore(*kids[1], *kids[5], true);  // already just before
    EXPECT_EQ(kids[1]->SiblingIndex(), 1);
    // Taking kid 0 from the front moves all the others down by one, so the order ends as 1 5 2 3 4
    // 0 with kid 4 at index 4 and kid 0 at 5.
    TransformExtensions::SetTransformAfterOrBefore(*kids[0], *kids[4], false);
    EXPECT_EQ(kids[0]->SiblingIndex(), kids[4]->SiblingIndex() + 1);
}

}  // namespace
