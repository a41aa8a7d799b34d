// Every shipped level's first frame on three phone shapes (9:16, 9:19.5 with a notch and a home
// bar, 3:4): the tank and, on a fixed camera, every item stand inside the level's view, clear of
// the thumb's band at the bottom; a following camera has the tank in the middle of the view. And
// the framing itself on a hand-made case.
#include <gtest/gtest.h>

#include "EndToEndFixture.h"
#include "flow/internal/CameraFraming.h"
#include "flow/internal/LevelCameraRig.h"
#include "levelfiles/LevelFolder.h"

namespace {

struct Shape {
    const char* Name;
    int Width, Height;
    const char* SafeArea;  // the SimulatedSafeArea setting; empty: none
};

// The points of a level that must be seen: round the tank's footprint and every item's middle.
std::vector<std::pair<std::string, glm::vec3>> Seen(bexmoor::LevelLogic& level, bool items) {
    std::vector<std::pair<std::string, glm::vec3>> points;
    const engine::Transform& tank = level.PlayerMoveController()->GetTransform();
    for (float x : {-1.f, 1.f})
        for (float z : {-1.3f, 1.3f}) points.emplace_back("the tank", tank.TransformPoint({x, 0.f, z}));
    if (items)
        for (auto* item : level.GetGameObject().GetComponentsInChildren<bexmoor::Item>())
            points.emplace_back(item->GetGameObject().Name(), item->GetTransform().Position() + glm::vec3(0, 0.5f, 0));
    return points;
}

class LevelFramingTest : public e2e::EndToEndTest {};

// The share of the view's height below which a thumb on the joystick and its ring may be.
constexpr float JoystickTop = 0.6f;

TEST_F(LevelFramingTest, EveryLevelOpensWithTheTankAndItsTargetsInViewOnEveryPhoneShape) {
    const auto levels = bexmoor::LevelFolder::Read(e2e::ContentFolder() / "levels");
    ASSERT_FALSE(levels.empty());
    for (const Shape& shape :
         {Shape{"9:16", 540, 960, ""}, Shape{"9:19.5 notch", 540, 1170, "notch"}, Shape{"3:4", 768, 1024, ""}}) {
        for (std::size_t index = 0; index < levels.size(); ++index) {
            SCOPED_TRACE(std::string(shape.Name) + ", " + levels[index].Title);
            e2e::Endpoints endpoints = AllOpen(Live());  // framing, not progress: every level open
            if (*shape.SafeArea) endpoints.Settings.push_back(std::string("SimulatedSafeArea=") + shape.SafeArea);
            bexmoor::SceneOptions options;
            e2e::GameApp app(data, endpoints, T0(), "GameLevel", options,
                             [&](engine::Engine& e) { engine::Screen::Of(e).SetSize(shape.Width, shape.Height); });
            engine::Screen::Of(app.Engine()).SetSize(shape.Width, shape.Height);
            ASSERT_TRUE(app.Until([&] { return app.ChoiceShown(); }, 300));
            auto buttons = app.LevelButtons();
            ASSERT_LT(index, buttons.size());
            app.Tap(*buttons[index]);
            ASSERT_TRUE(app.Until([&] { return app.Game()->CurrentLevel() != nullptr; }, 60));
            app.Frames(3);
            bexmoor::LevelLogic* level = app.Game()->CurrentLevel();
            engine::Camera* camera = engine::Camera::Main(app.Engine());
            ASSERT_NE(camera, nullptr);
            const engine::Rect view = camera->PixelRect();
            ASSERT_GT(view.Height, 0.5f * float(shape.Height));
            const bool follows = levels[index].CameraFollow;
            // Above the thumb: the bottom tenth of the view stays free of what must be seen.
            const float thumb = view.YMax() - 0.1f * view.Height;
            for (const auto& [what, world] : Seen(*level, !follows)) {
                const glm::vec3 p = camera->WorldToScreenPoint(world);
                EXPECT_GT(p.z, 0.f) << what << " is behind the camera";
                EXPECT_GE(p.x, view.X) << what;
                EXPECT_LE(p.x, view.XMax()) << what;
                EXPECT_GE(p.y, view.Y) << what;
                EXPECT_LE(p.y, thumb) << what << " is under the thumb";
            }
            if (follows) {
                // The following camera: the tank near the middle across, and high enough that a
                // thumb on the joystick in the lower part of the screen does not cover it.
                const glm::vec3 tank =
                    camera->WorldToScreenPoint(level->PlayerMoveController()->GetTransform().Position());
                EXPECT_NEAR(tank.x, view.X + view.Width * 0.5f, view.Width * 0.1f);
                EXPECT_LE(tank.y, view.Y + view.Height * JoystickTop) << "the tank is in the thumb's reach";
            }
        }
    }
}

TEST(CameraFraming, FitsThePointsCentredInTheFreeAreaAndComesNoCloserThanItMust) {
    // A 10 x 20 m field seen from behind and above at 45 degrees, on views of three shapes.
    const std::vector<glm::vec3> field{{-5, 0, -10}, {5, 0, -10}, {-5, 0, 10}, {5, 0, 10}};
    const glm::vec3 direction = glm::normalize(glm::vec3(0.f, -1.f, 1.f));
    for (float aspect : {9.f / 16.f, 9.f / 19.5f, 3.f / 4.f}) {
        SCOPED_TRACE(aspect);
        const bexmoor::FrameBox box{0.05f, 0.05f, 0.05f, 0.15f};
        const bexmoor::FramedView v = bexmoor::FrameCamera(direction, 60.f, aspect, field, box);
        const glm::vec3 f = v.Direction, r = glm::normalize(glm::cross(glm::vec3(0, 1, 0), f)), u = glm::cross(f, r);
        const float tanV = std::tan(glm::radians(30.f)), tanH = tanV * aspect;
        float lo = 1e9f, hi = -1e9f, bottom = 1e9f, top = -1e9f;
        for (const glm::vec3& p : field) {
            const glm::vec3 d = p - v.Position;
            const float x = glm::dot(d, r) / glm::dot(d, f) / tanH, y = glm::dot(d, u) / glm::dot(d, f) / tanV;
            lo = std::min(lo, x), hi = std::max(hi, x), bottom = std::min(bottom, y), top = std::max(top, y);
        }
        // Inside the free area (normalised view: -1 .. 1), touching it on at least one axis.
        EXPECT_GE(lo, -0.9f - 1e-3f);
        EXPECT_LE(hi, 0.9f + 1e-3f);
        EXPECT_GE(bottom, -0.7f - 1e-3f);
        EXPECT_LE(top, 0.9f + 1e-3f);
        EXPECT_TRUE(std::abs(hi - 0.9f) < 1e-3f || std::abs(top - 0.9f) < 1e-3f || std::abs(bottom + 0.7f) < 1e-3f)
            << "further back than it needs to be";
        EXPECT_NEAR(lo + hi, 0.f, 1e-3f) << "not centred across";
    }
}

}  // namespace
