// Buttons clicked through the engine's real pointer routing (simulated fingers and mouse).
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/input/InputSimulator.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

using namespace engine;
using uitest::UiWorld;

namespace {

struct Buttons {
    UiWorld Ui{1080, 1920};
    InputSimulator& Input = InputSimulator::Install(Ui.Engine());
    Canvas* Root = Ui.MakeCanvas();
    int PlayClicks = 0, ShopClicks = 0;
    Button* Play = Make("Play", {0, -300}, PlayClicks);
    Button* Shop = Make("Shop", {0, 300}, ShopClicks);
    glm::vec2 PlayAt{540, 660}, ShopAt{540, 1260};

    Button* Make(const std::string& name, glm::vec2 position, int& clicks) {
        Image* image = uitest::MakeImage(Root->GetGameObject(), name, {400, 150}, position);
        // The label lies over the button and takes ray casts itself: clicks reach the button above it.
        RectTransform* label = uitest::MakeRect(image->GetGameObject(), "Label", {300, 100});
        label->GetGameObject().AddComponent<Text>()->SetText(name);
        auto* button = image->GetGameObject().AddComponent<Button>();
        button->OnClick.AddListener([&clicks] { ++clicks; });
        return button;
    }
    void Tap(glm::vec2 down, glm::vec2 up) {
        Input.TouchDown(0, down);
        Ui.World.Step();
        if (up != down) {
            Input.TouchMove(0, up);
            Ui.World.Step();
        }
        Input.TouchUp(0, up);
        Ui.World.Step();
    }
};

TEST(Button, AClickNeedsPressAndReleaseOnTheSameButton) {
    Buttons b;
    b.Tap(b.PlayAt, b.PlayAt);
    EXPECT_EQ(b.PlayClicks, 1);
    b.Tap(b.PlayAt + glm::vec2(100, 20), b.PlayAt + glm::vec2(100, 20));  // on the label area edge
    EXPECT_EQ(b.PlayClicks, 2);
    b.Tap(b.PlayAt, b.ShopAt);    // pressed on one, released on the other
    b.Tap(b.ShopAt, {540, 100});  // pressed on a button, released off it
    EXPECT_EQ(b.PlayClicks, 2);
    EXPECT_EQ(b.ShopClicks, 0);
    // The mouse clicks as a finger does.
    b.Input.MouseDown(b.ShopAt);
    b.Input.MouseUp(b.ShopAt);
    b.Ui.World.Step();
    EXPECT_EQ(b.ShopClicks, 1);
    EXPECT_TRUE(InputSystem::Of(b.Ui.Engine()).UiRaycaster());
}

TEST(Button, DisabledButtonsAndNonInteractableGroupsIgnoreClicks) {
    Buttons b;
    b.Play->SetInteractable(false);
    b.Tap(b.PlayAt, b.PlayAt);
    b.Play->Press();
    EXPECT_EQ(b.PlayClicks, 0);
    EXPECT_EQ(b.Play->TargetGraphic->StateTint(), b.Play->Colors.Disabled);

    b.Play->SetInteractable(true);
    auto* group = b.Root->GetGameObject().AddComponent<CanvasGroup>();
    group->Interactable = false;
    b.Tap(b.PlayAt, b.PlayAt);
    EXPECT_EQ(b.PlayClicks, 0);
    group->Interactable = true;
    b.Tap(b.PlayAt, b.PlayAt);
    EXPECT_EQ(b.PlayClicks, 1);

    // A disabled component clicks no more, even when called directly.
    b.Play->SetEnabled(false);
    b.Play->Press();
    EXPECT_EQ(b.PlayClicks, 1);
}

TEST(Button, ListenersCanBeRemovedOneByOneOrAllAtOnceEvenDuringAClick) {
    Buttons b;
    int extra = 0;
    SubscriptionId id = b.Play->OnClick.AddListener([&] { ++extra; });
    b.Play->OnClick.AddListener([&] { b.Play->OnClick.RemoveAllListeners(); });
    EXPECT_EQ(b.Play->OnClick.ListenerCount(), 3u);
    b.Play->Press();  // every listener of this click still runs
    EXPECT_EQ(b.PlayClicks, 1);
    EXPECT_EQ(extra, 1);
    EXPECT_EQ(b.Play->OnClick.ListenerCount(), 0u);
    EXPECT_FALSE(b.Play->OnClick.RemoveListener(id));
    b.Tap(b.PlayAt, b.PlayAt);
    EXPECT_EQ(b.PlayClicks, 1);
}

TEST(Button, PressedButtonsShowThePressedTint) {
    Buttons b;
    b.Input.TouchDown(0, b.PlayAt);
    b.Ui.World.Step();
    EXPECT_TRUE(b.Play->IsPressed());
    EXPECT_EQ(b.Play->TargetGraphic->StateTint(), b.Play->Colors.Pressed);
    b.Input.TouchUp(0, b.PlayAt);
    b.Ui.World.Step();
    EXPECT_FALSE(b.Play->IsPressed());
    EXPECT_EQ(b.Play->TargetGraphic->StateTint(), b.Play->Colors.Normal);
}

}  // namespace
