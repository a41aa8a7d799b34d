// Pointer routing: the drag threshold, clicks, the mouse standing in for a finger, the UI hook,
// receivers above the hit object, and receivers that go away mid-gesture.
#include "InputTestSupport.h"

using namespace engine;
using inputtest::FloorScene;
using inputtest::PointerLog;

namespace {

// Everything in the top 100 pixels of the screen is "UI".
class BandRaycaster : public IPointerRaycaster {
public:
    explicit BandRaycaster(GameObject* band) : _band(band) {}
    std::optional<PointerRaycastResult> RaycastPointer(glm::vec2 p) override {
        if (p.y >= 100.f) return std::nullopt;
        PointerRaycastResult r;
        r.GameObject = _band;
        r.ScreenPosition = p;
        r.WorldPosition = {p.x, p.y, 0.f};
        return r;
    }

private:
    GameObject* _band;
};

}  // namespace

TEST(PointerRouting, ADragBeginsOnlyOnceThePointerIsTenPixelsFromThePress) {
    FloorScene s;
    s.input.TouchDown(3, {200.f, 500.f});
    s.world.Step();
    s.input.TouchMove(3, {206.f, 508.f});  // 10 px exactly: the threshold is reached
    s.world.Step();
    EXPECT_EQ(s.log->Sequence(), (std::vector<std::string>{"down", "begin", "drag"}));

    FloorScene t;
    t.input.TouchDown(0, {200.f, 500.f});
    t.world.Step();
    t.input.TouchMove(0, {209.f, 500.f});
    t.world.Step();
    t.input.TouchUp(0, {209.f, 500.f});
    t.world.Step();
    // Under the threshold it stays a press: released over the same receiver, it is a click.
    EXPECT_EQ(t.log->Sequence(), (std::vector<std::string>{"down", "up", "click"}));
}

TEST(PointerRouting, TheMouseStandsInWithoutFingersAndAClickInsideOneFrameCounts) {
    FloorScene s;
    s.input.MouseDown({270.f, 480.f});
    s.input.MouseUp({270.f, 480.f});
    s.world.Step();
    EXPECT_EQ(s.log->Sequence(), (std::vector<std::string>{"down", "up", "click"}));
    EXPECT_EQ(s.log->Entries.front().Data.PointerId, PointerEventData::MouseButtonId);

    // While a finger is down the mouse is ignored.
    s.log->Entries.clear();
    s.input.TouchDown(0, {100.f, 300.f});
    s.input.MouseDown({270.f, 480.f});
    s.world.Step();
    ASSERT_EQ(s.log->Sequence(), (std::vector<std::string>{"down"}));
    EXPECT_EQ(s.log->Entries[0].Data.PointerId, 0);
}

TEST(PointerRouting, TheUiHookIsAskedFirstAndStopsThePointerFromReachingTheScene) {
    FloorScene s;
    GameObject* band = s.world.Engine().CreateGameObject("band");
    auto* bandLog = band->AddComponent<PointerLog>();
    BandRaycaster ui(band);
    auto& input = InputSystem::Of(s.world.Engine());
    input.SetUiRaycaster(&ui);

    s.input.TouchDown(0, {50.f, 50.f});
    s.input.TouchDown(1, {50.f, 500.f});
    s.world.Step();
    EXPECT_TRUE(input.IsPointerOverUi(0));
    EXPECT_FALSE(input.IsPointerOverUi(1));
    s.input.TouchUp(0, {50.f, 50.f});
    s.input.TouchUp(1, {50.f, 500.f});
    s.world.Step();
    input.SetUiRaycaster(nullptr);

    EXPECT_EQ(bandLog->Sequence(), (std::vector<std::string>{"down", "up", "click"}));
    EXPECT_TRUE(bandLog->Entries[0].Data.PointerCurrentRaycast.FromUi);
    EXPECT_EQ(s.log->Sequence(), (std::vector<std::string>{"down", "up", "click"}));
    EXPECT_EQ(s.log->Entries[0].Data.PointerId, 1);
}

TEST(PointerRouting, ReceiversAboveTheHitObjectTakeItsEventsAndADestroyedReceiverGetsNoMore) {
    FloorScene s;
    // A tile on the floor with no receiver of its own: its parent takes the events.
    GameObject* tile = s.floor->CreateChild("tile");
    tile->GetTransform().SetLocalPosition({0.f, 1.f, 0.f});
    tile->AddComponent<BoxCollider>(glm::vec3(2.f, 1.f, 2.f));
    s.input.TouchDown(0, {270.f, 480.f});
    s.world.Step();
    ASSERT_EQ(s.log->Sequence(), (std::vector<std::string>{"down"}));
    EXPECT_EQ(s.log->Entries[0].Data.PointerCurrentRaycast.GameObject.Get(), tile);
    EXPECT_NEAR(s.log->Entries[0].Data.PointerCurrentRaycast.WorldPosition.y, 1.f, 1e-3f);

    s.input.TouchMove(0, {270.f, 420.f});
    s.world.Step();
    s.world.Engine().Destroy(s.floor);
    s.input.TouchMove(0, {270.f, 400.f});
    s.world.Step();
    s.input.TouchUp(0, {270.f, 400.f});
    s.world.Step();  // the floor is gone: no call reaches it, nothing fails
    EXPECT_EQ(InputSystem::Of(s.world.Engine()).Pointer(0), nullptr);
}

TEST(PointerRouting, SwitchingPointerEventsOffEndsTheDragInProgress) {
    FloorScene s;
    s.input.TouchDown(0, {270.f, 480.f});
    s.world.Step();
    s.input.TouchMove(0, {270.f, 400.f});
    s.world.Step();
    InputSystem::Of(s.world.Engine()).SetPointerEventsEnabled(false);
    s.input.TouchMove(0, {270.f, 300.f});
    s.world.Step();
    EXPECT_EQ(s.log->Sequence(), (std::vector<std::string>{"down", "begin", "drag", "up", "end"}));
    EXPECT_EQ(InputSystem::Of(s.world.Engine()).TouchCount(), 1);  // touches still read
}
