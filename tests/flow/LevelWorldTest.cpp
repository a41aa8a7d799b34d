// Every shipped level's first frame as its camera sees it, computed headless from the camera's
// rays: the floor sits in a world (ground reaching the horizon, so hardly any empty sky shows
// below the HUD band), and the scenery outside the floor never stands between the camera and any
// floor point the player can see.
#include "EndToEndFixture.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/gfx/MeshRenderer.h"
#include "level/Surroundings.h"

using namespace bexmoor;

namespace e2e {
namespace {

// The most of the play area's picture that may show empty sky (nothing drawn but the sky) in a
// level's first frame. A floor slab alone left 18 % of it empty.
constexpr double MaxEmptySkyShare = 0.03;

struct GroundRect {
    glm::vec2 Min, Max;
    bool Contains(glm::vec2 p) const { return p.x >= Min.x && p.x <= Max.x && p.y >= Min.y && p.y <= Max.y; }
};

// Möller-Trumbore: whether the segment from `a` to `b` passes through the triangle.
bool SegmentHits(glm::vec3 a, glm::vec3 b, glm::vec3 v0, glm::vec3 v1, glm::vec3 v2) {
    const glm::vec3 d = b - a, e1 = v1 - v0, e2 = v2 - v0, p = glm::cross(d, e2);
    const float det = glm::dot(e1, p);
    if (std::abs(det) < 1e-9f) return false;
    const float inv = 1.f / det;
    const glm::vec3 t = a - v0;
    const float u = glm::dot(t, p) * inv;
    if (u < 0.f || u > 1.f) return false;
    const glm::vec3 q = glm::cross(t, e1);
    const float v = glm::dot(d, q) * inv;
    if (v < 0.f || u + v > 1.f) return false;
    const float s = glm::dot(e2, q) * inv;
    return s > 1e-4f && s < 1.f - 1e-4f;
}

class LevelWorld : public EndToEndTest {};

TEST_F(LevelWorld, EveryLevelStartsInAWorldAndItsSceneryNeverHidesTheFloor) {
    GameApp app(data, AllOpen(Live()), T0(), "GameLevel");
    ASSERT_TRUE(app.Until([&] { return app.ChoiceShown(); }, 300));
    const std::size_t levels = app.LevelButtons().size();
    ASSERT_GE(levels, 16u);
    for (std::size_t index = 0; index < levels; ++index) {
        if (index > 0) {
            app.Engine().LoadSceneNow("GameLevel");
            ASSERT_TRUE(app.Until([&] { return app.ChoiceShown(); }, 300));
        }
        app.Tap(*app.LevelButtons()[index]);
        ASSERT_TRUE(app.Until([&] { return app.Game()->CurrentLevel() != nullptr; }, 60));
        app.Frames(2);
        engine::GameObject& copy = app.Game()->CurrentLevel()->GetGameObject();
        SCOPED_TRACE(copy.Name());
        engine::Camera* camera = engine::Camera::Main(app.Engine());
        ASSERT_NE(camera, nullptr);

        // What stands on the ground: the floor and the far ground (their footprints), the scenery.
        std::vector<GroundRect> grounds;
        std::optional<GroundRect> floorRect;
        const engine::Mesh* scenery = nullptr;
        glm::mat4 sceneryToWorld(1.f);
        for (auto* renderer : copy.GetComponentsInChildren<engine::MeshRenderer>()) {
            const std::string& name = renderer->GetGameObject().Name();
            if (name == "Floor" || name == Surroundings::GroundName) {
                engine::Bounds b =
                    renderer->SharedMesh->GetBounds().Transformed(renderer->GetTransform().LocalToWorldMatrix());
                grounds.push_back({{b.Min.x, b.Min.z}, {b.Max.x, b.Max.z}});
                if (name == "Floor") floorRect = grounds.back();
            }
            if (name == Surroundings::SceneryName) {
                scenery = renderer->SharedMesh.get();
                sceneryToWorld = renderer->GetTransform().LocalToWorldMatrix();
            }
        }
        ASSERT_EQ(grounds.size(), 2u) << "the floor and the ground around it";
        ASSERT_TRUE(floorRect);
        ASSERT_NE(scenery, nullptr);
        EXPECT_GT(scenery->Triangles().size(), 300u) << "scenery stands around the floor";

        // Empty sky: rays of the play area that meet no ground.
        const engine::Rect view = camera->PixelRect();
        int sky = 0, rays = 0;
        for (int row = 0; row < 48; ++row)
            for (int column = 0; column < 27; ++column) {
                const glm::vec2 pixel(view.X + (float(column) + 0.5f) * view.Width / 27.f,
                                      view.Y + (float(row) + 0.5f) * view.Height / 48.f);
                const engine::Ray ray = camera->ScreenPointToRay(pixel);
                ++rays;
                std::optional<glm::vec2> hit;
                if (ray.Direction.y < -1e-4f) {
                    const glm::vec3 at = ray.Origin + ray.Direction * (-ray.Origin.y / ray.Direction.y);
                    hit = glm::vec2(at.x, at.z);
                }
                if (!hit || std::none_of(grounds.begin(), grounds.end(), [&](auto& g) { return g.Contains(*hit); }))
                    ++sky;
            }
        EXPECT_LE(double(sky) / rays, MaxEmptySkyShare) << sky << " of " << rays << " rays meet no ground";

        // Sight lines to the floor points on screen pass over the scenery.
        const glm::vec3 eye = camera->GetTransform().Position();
        const GroundRect& floor = *floorRect;
        std::vector<glm::vec3> tris;
        for (std::uint32_t i : scenery->Triangles())
            tris.push_back(glm::vec3(sceneryToWorld * glm::vec4(scenery->Vertices()[i], 1.f)));
        int seen = 0, hidden = 0;
        for (float x = floor.Min.x + 0.25f; x < floor.Max.x; x += 1.f)
            for (float z = floor.Min.y + 0.25f; z < floor.Max.y; z += 1.f) {
                const glm::vec3 p(x, 0.02f, z);
                const glm::vec3 screen = camera->WorldToScreenPoint(p);
                if (screen.z <= 0.f || !view.Contains({screen.x, screen.y})) continue;
                ++seen;
                for (std::size_t t = 0; t + 2 < tris.size(); t += 3)
                    if (SegmentHits(eye, p, tris[t], tris[t + 1], tris[t + 2])) {
                        ++hidden;
                        break;
                    }
            }
        EXPECT_GT(seen, 50);
        EXPECT_EQ(hidden, 0) << hidden << " of " << seen << " floor points on screen are hidden by scenery";
    }
}

}  // namespace
}  // namespace e2e
