// Input in one page: a finger dragged across the floor, seen by a pointer receiver on the floor as
// down, begin drag, drags and end drag, each with the floor point under the finger.
#include "InputTestSupport.h"

using namespace engine;
using inputtest::FloorScene;

TEST(HelloInput, APointerDragOverTheFloorDeliversBeginDragEndWithWorldHitPoints) {
    FloorScene s;
    ASSERT_NEAR(s.camera->GetTransform().Forward().y, -1.f, 1e-5f);
    const glm::vec2 start{270.f, 480.f};  // the middle of the 540 x 960 screen
    s.input.TouchDown(0, start);
    s.world.Step();
    for (int i = 1; i <= 5; ++i) {
        s.input.TouchMove(0, start + glm::vec2(0.f, -20.f * float(i)));  // up the screen
        s.world.Step();
    }
    s.input.TouchUp(0, start + glm::vec2(0.f, -100.f));
    s.world.Step();

    EXPECT_EQ(s.log->Sequence(), (std::vector<std::string>{"down", "begin", "drag", "up", "end"}));
    ASSERT_EQ(s.log->Count("drag"), 5);
    int i = 0;
    for (const auto& e : s.log->Entries) {
        if (e.What != "drag") continue;
        ++i;
        glm::vec2 pixel = start + glm::vec2(0.f, -20.f * float(i));
        glm::vec3 expected = s.FloorPoint(pixel);
        EXPECT_EQ(e.Data.Position, pixel);
        EXPECT_EQ(e.Data.PressPosition, start);
        EXPECT_EQ(e.Data.Delta, glm::vec2(0.f, -20.f));
        EXPECT_EQ(e.Data.PointerCurrentRaycast.GameObject.Get(), s.floor);
        EXPECT_NEAR(glm::distance(e.Data.PointerCurrentRaycast.WorldPosition, expected), 0.f, 1e-3f);
        EXPECT_GT(expected.z, 0.f);  // up the screen is +Z on the floor
    }
    const auto& down = s.log->Entries.front().Data;
    EXPECT_NEAR(glm::length(down.PointerCurrentRaycast.WorldPosition), 0.f, 1e-3f);
    EXPECT_EQ(s.log->Count("click"), 0);
    EXPECT_EQ(InputSystem::Of(s.world.Engine()).Pointer(0), nullptr);  // released
}
