// What the pointer meets on the UI: the topmost graphic that takes ray casts.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiRaycaster.h"

using namespace engine;
using uitest::UiWorld;

namespace {

// Returns the object of the topmost hit, or null when the point meets nothing. The tests change
// the scene and call this without UpdateLayout in between, so the ray cast itself has to reflect
// the current state.
GameObject* HitAt(UiWorld& ui, glm::vec2 p) {
    auto hit = UiRaycaster(ui.Ui()).Raycast(p);
    return hit ? hit->Object : nullptr;
}

TEST(UiRaycaster, PicksTheTopmostGraphicThatTakesRayCasts) {
    UiWorld ui;
    Canvas* canvas = ui.MakeCanvas();
    GameObject& root = canvas->GetGameObject();
    Image* back = uitest::MakeImage(root, "back", {600, 600});
    Image* front = uitest::MakeImage(root, "front", {200, 200});
    Image* label = uitest::MakeImage(front->GetGameObject(), "label", {100, 100});
    // The label is drawn over front at the centre and would be the first hit if it took ray casts.
    label->RaycastTarget = false;
    glm::vec2 centre{540, 960};

    EXPECT_EQ(HitAt(ui, centre), &front->GetGameObject());  // drawn later = on top
    // x = 740 is past front, which ends at 640, but still within back, which reaches 840.
    EXPECT_EQ(HitAt(ui, centre + glm::vec2(200, 0)), &back->GetGameObject());
    EXPECT_EQ(HitAt(ui, {10, 10}), nullptr);  // nothing there

    auto all = UiRaycaster(ui.Ui()).RaycastAll(centre);
    // Two hits, front and then back: the label is missing from the full list too, not just from
    // the top place.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].Object, &back->GetGameObject());
    EXPECT_EQ(all[1].Depth, 1);

    front->SetEnabled(false);
    EXPECT_EQ(HitAt(ui, centre), &back->GetGameObject());
    front->SetEnabled(true);
    // Disabling the graphic and deactivating its object are separate switches, and either one must
    // take it out of the ray's way.
    front->GetGameObject().SetActive(false);
    EXPECT_EQ(HitAt(ui, centre), &back->GetGameObject());
    front->GetGameObject().SetActive(true);
    // Moving the sibling order changes what is on top, at once.
    front->GetTransform().SetAsFirstSibling();
    EXPECT_EQ(HitAt(ui, centre), &back->GetGameObject());
}

TEST(UiRaycaster, GroupsThatDoNotBlockRayCastsLetThePointerThrough) {
    UiWorld ui;
    Canvas* canvas = ui.MakeCanvas();
    // The floor fills the screen and is drawn before the overlay, so it is what a ray meets once
    // the overlay lets it through.
    Image* floor = uitest::MakeImage(canvas->GetGameObject(), "floor", {1080, 1920});
    RectTransform* overlay = uitest::MakeRect(canvas->GetGameObject(), "overlay", {400, 400});
    Image* blocker = uitest::MakeImage(overlay->GetGameObject(), "blocker", {400, 400});
    auto* group = overlay->GetGameObject().AddComponent<CanvasGroup>();
    glm::vec2 centre{540, 960};

    EXPECT_EQ(HitAt(ui, centre), &blocker->GetGameObject());
    // The flag sits on the overlay but governs the blocker, a child that has no group of its own
    // yet.
    group->BlocksRaycasts = false;
    EXPECT_EQ(HitAt(ui, centre), &floor->GetGameObject());
    // An inner group cannot switch blocking back on under an outer group that lets rays through...
    auto* inner = blocker->GetGameObject().AddComponent<CanvasGroup>();
    EXPECT_EQ(HitAt(ui, centre), &floor->GetGameObject());
    // ... unless it ignores the groups above it.
    inner->IgnoreParentGroups = true;
    EXPECT_EQ(HitAt(ui, centre), &blocker->GetGameObject());
    // A transparent graphic still blocks: opacity is no ray-cast switch.
    group->BlocksRaycasts = true;
    group->Alpha = 0.f;
    // The inner group must obey the outer one again, or the outer alpha of 0 would not reach the
    // blocker and the check would prove nothing.
    inner->IgnoreParentGroups = false;
    EXPECT_EQ(HitAt(ui, centre), &blocker->GetGameObject());
}

TEST(UiRaycaster, HigherCanvasesComeFirstAndOverlayCanvasesAboveCameraCanvases) {
    UiWorld ui;
    Canvas* low = ui.MakeCanvas("low", 5);
    Canvas* high = ui.MakeCanvas("high", 10);
    Canvas* camera = ui.MakeCanvas("camera", 100);
    // Its order of 100 beats both overlay canvases, yet it must still lose: render mode is
    // compared before sorting order.
    camera->SetRenderMode(RenderMode::ScreenSpaceCamera);
    // Created in an order that differs from the sorting order on purpose.
    Image* c = uitest::MakeImage(camera->GetGameObject(), "c", {300, 300});
    Image* l = uitest::MakeImage(low->GetGameObject(), "l", {300, 300});
    Image* h = uitest::MakeImage(high->GetGameObject(), "h", {300, 300});
    glm::vec2 centre{540, 960};
    EXPECT_EQ(HitAt(ui, centre), &h->GetGameObject());
    high->SetSortingOrder(1);
    // With high at 1 and low at 5, low wins although h was created last.
    EXPECT_EQ(HitAt(ui, centre), &l->GetGameObject());
    low->GetGameObject().SetActive(false);
    high->GetGameObject().SetActive(false);
    EXPECT_EQ(HitAt(ui, centre), &c->GetGameObject());
    auto order = ui.Ui().CanvasesInDrawOrder();
    // Inactive canvases are left out of the draw order, so just the camera canvas remains.
    ASSERT_EQ(order.size(), 1u);
    EXPECT_EQ(order[0], camera);
}

TEST(UiRaycaster, DestroyedGraphicsAreGoneFromTheSameFrame) {
    UiWorld ui;
    Canvas* canvas = ui.MakeCanvas();
    Image* back = uitest::MakeImage(canvas->GetGameObject(), "back", {600, 600});
    Image* front = uitest::MakeImage(canvas->GetGameObject(), "front", {600, 600});
    // The first check runs before any step, so a destroyed graphic must stop taking hits at once.
    // The second runs after a step and guards against a stale entry. Nothing may use front from
    // here on.
    ui.Engine().Destroy(&front->GetGameObject());
    EXPECT_EQ(HitAt(ui, {540, 960}), &back->GetGameObject());
    ui.World.Step();
    EXPECT_EQ(HitAt(ui, {540, 960}), &back->GetGameObject());
}

}  // namespace
