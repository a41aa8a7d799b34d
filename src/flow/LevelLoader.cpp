/*
 * Builds the point set a fixed camera must frame, and the recipe that assembles a level's object
 * tree. A kit of prefabs and wall finishes is made once in the constructor; MakePrefab adds the
 * parts whose size or look depends on the level, then returns a Prefab whose lambda places
 * everything under the root it is given. Inside the lambda LevelLogic is created first and handed
 * the parts as they appear, while the camera rig comes last because it may need the tank's
 * transform. The lambda holds copies and a share of the kit, never the loader itself.
 */
#include "flow/LevelLoader.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/LineRenderer.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/ProceduralMeshes.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/Console.h"
#include "flow/internal/LevelCameraRig.h"
#include "level/ColliderHelper.h"
#include "level/CreateObjectOnCollision.h"
#include "level/FloorObstacles.h"
#include "level/LevelLogic.h"
#include "level/LevelPrefabs.h"
#include "level/MoveByJoystickController.h"
#include "level/MoveController.h"
#include "level/RouteDrawer.h"
#include "level/Surroundings.h"
#include "level/WallLooks.h"
#include "level/input/PointerDragListener.h"

namespace bexmoor {

// The prefabs shared by every level of one loader.
struct LevelLoader::Kit {
    // Assigned after the kit is built, since the prefabs below don't depend on it; MakePrefab
    // hands it to the floor, null or not.
    std::shared_ptr<engine::Texture2D> GroundTex;
    engine::Prefab Tank = LevelPrefabs::Tank();
    engine::Prefab Crate = LevelPrefabs::Crate();
    engine::Prefab Barrel = LevelPrefabs::Barrel();
    engine::Prefab Fence = LevelPrefabs::Fence();
    engine::Prefab Enemy = LevelPrefabs::Enemy();
    engine::Prefab Dust = LevelPrefabs::Dust();
    // One wall finish per theme, shared by every level of the theme.
    std::shared_ptr<engine::Material> WallPaint[3] = {WallLooks::Material(WallTheme::Concrete),
                                                      WallLooks::Material(WallTheme::Brick),
                                                      WallLooks::Material(WallTheme::Wood)};

    // Matching is exact and case-sensitive. "crate", an empty string and an unknown kind all end
    // up as a crate, so a new kind needs its own line here or it silently looks like one.
    const engine::Prefab& Item(const std::string& kind) const {
        if (kind == "barrel") return Barrel;
        if (kind == "fence") return Fence;
        return Crate;
    }
};

namespace {

glm::quat Yaw(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0.f, 1.f, 0.f)); }

// Position and yaw are applied after the copy is parented, so both are relative to the root, and
// the whole level moves with it. Yaw is in degrees.
engine::GameObject* Place(const engine::Prefab& prefab, engine::GameObject& root, glm::vec3 position, float yaw) {
    // The level template is built at the origin; children keep their level-frame placement.
    engine::GameObject* copy = prefab.Instantiate(&root.GetTransform());
    copy->GetTransform().SetLocalPosition(position);
    copy->GetTransform().SetLocalRotation(Yaw(yaw));
    return copy;
}

}  // namespace

// Creating the kit runs its member initializers, so the shared prefabs and wall finishes are built
// here, once. Nothing in this code changes the kit afterwards, which is what lets levels share it.
LevelLoader::LevelLoader(std::shared_ptr<engine::Texture2D> groundTex) : _kit(std::make_shared<Kit>()) {
    _kit->GroundTex = std::move(groundTex);
}

// Gives up the loader's share of the kit. Recipes already handed out hold their own shares and
// keep it alive.
LevelLoader::~LevelLoader() = default;

std::vector<glm::vec3> LevelLoader::Subjects(const LevelFile& level) {
    std::vector<glm::vec3> points;
    // A box round a thing standing at `at`: `half` out on the floor both ways, `height` up.
    auto around = [&](glm::vec3 at, glm::vec2 half, float height) {
        // Eight points per call: two x by two z by two heights. A height of 0, as for the finish,
        // gives the same four floor corners twice, which does no harm to a set of points to
        // enclose.
        for (float x : {-half.x, half.x})
            for (float z : {-half.y, half.y})
                for (float y : {0.f, height}) points.push_back(at + glm::vec3(x, y, z));
    };
    // The tank at any heading: the circle round its footprint.
    around(level.TankPosition, glm::vec2(SubjectTankRadius), SubjectTankHeight);
    for (const auto& item : level.Items) around(item.Position, glm::vec2(SubjectItemRadius), SubjectItemHeight);
    for (const auto& enemy : level.Enemies) around(enemy.Position, glm::vec2(SubjectItemRadius), SubjectEnemyHeight);
    if (level.Finish) around(level.Finish->Position, level.Finish->Size * 0.5f, 0.f);
    // Walls and stacks, which a route must go round or into: their footprints (a turned wall by the
    // circle round it), cut to the floor.
    const glm::vec2 floor = level.GroundSize * 0.5f;
    // Clips each axis on its own and recentres the box on what is left. On a floor 20 wide, a wall
    // at x = 9.5 with half width 2 spans 7.5 to 11.5; it is cut to 7.5 to 10, giving centre 8.75
    // and half width 1.25. The clamp to zero keeps the half size from going negative when the box
    // lies wholly past an edge.
    auto cut = [&](glm::vec3 at, glm::vec2 half, float height) {
        const glm::vec2 lo = glm::max(glm::vec2(at.x, at.z) - half, -floor);
        const glm::vec2 hi = glm::min(glm::vec2(at.x, at.z) + half, floor);
        const glm::vec2 mid = (lo + hi) * 0.5f;
        around({mid.x, at.y, mid.y}, glm::max(hi - lo, glm::vec2(0.f)) * 0.5f, height);
    };
    for (const auto& wall : level.Walls) {
        const glm::vec2 half(wall.Size.x * 0.5f, wall.Size.z * 0.5f);
        // The yaw picks the footprint. For a wall 4 by 3, half (2, 1.5): yaw 180 keeps it, yaw 90
        // swaps it to (1.5, 2), and yaw 45 takes the circle's radius, 2.5, both ways. The sign of
        // the yaw doesn't matter.
        const bool square = std::fmod(std::abs(wall.Yaw), 90.f) < 1e-3f;
        // The remainder here is near 0 or near 90, so the limit of 1 tells them apart even when
        // the yaw is a hair over a half turn.
        const bool turned = square && std::fmod(std::abs(wall.Yaw), 180.f) > 1.f;
        cut(wall.Position,
            !square  ? glm::vec2(glm::length(half))
            : turned ? glm::vec2(half.y, half.x)
                     : half,
            wall.Size.y);
    }
    for (const auto& stack : level.Stacks) {
        // A stack counts as square on the floor, as deep as it is wide: 3 columns of 0.8 boxes
        // reach 1.2 each way, and 4 rows make it 3.2 high.
        const float half = float(stack.Columns) * stack.BoxSize * 0.5f;
        cut(stack.Position, glm::vec2(half), float(stack.Rows) * stack.BoxSize);
    }
    return points;
}

// Works in two stages. What comes before the return runs once per call; the lambda runs against a
// root to fill in a copy, so costly building belongs above it and per-copy wiring inside.
engine::Prefab LevelLoader::MakePrefab(const LevelFile& level) const {
    std::shared_ptr<const Kit> kit = _kit;
    // The per-level parts: their sizes come from the file.
    engine::Prefab floor = LevelPrefabs::Floor(level.GroundSize.x, level.GroundSize.y, kit->GroundTex);
    // The finish size is a floor rectangle, so its y becomes the depth and 2 is the height.
    // Without a finish the prefab stays empty, and the IsValid test in the lambda is what keeps
    // level.Finish from being read.
    engine::Prefab finish =
        level.Finish ? LevelPrefabs::Finish({level.Finish->Size.x, 2.f, level.Finish->Size.y}) : engine::Prefab();
    // A theme name that doesn't parse falls back to concrete.
    const WallTheme theme = WallLooks::Parse(level.Theme).value_or(WallTheme::Concrete);
    // The scenery's layout follows the level's name, so a level always looks the same.
    unsigned seed = 2166136261u;  // FNV-1a: the same on every platform
    // Unsigned arithmetic wraps, as the hash needs, and unsigned char keeps bytes above 127 from
    // being sign-extended. Renaming a level therefore changes its scenery.
    for (unsigned char c : level.Name) seed = (seed ^ c) * 16777619u;
    engine::Prefab world = Surroundings::Make(level.GroundSize, level.GroundColor, theme, seed);
    std::vector<engine::Prefab> stacks;
    for (const auto& s : level.Stacks)
        stacks.push_back(LevelPrefabs::TopplingStack(s.Columns, s.Rows, s.BoxSize, s.Color));

    // The level is captured by value, so the caller's LevelFile may change or go once this
    // returns.
    return engine::Prefab(level.Title, [kit, level, floor, world, theme, finish, stacks](engine::GameObject& root) {
        auto* logic = root.AddComponent<LevelLogic>();
        logic->SetUseJoystick(level.Mode == LevelMode::Joystick);
        logic->SetFuel(level.Fuel);

        Place(world, root, glm::vec3(0.f), 0.f);
        engine::GameObject* ground = Place(floor, root, glm::vec3(0.f), 0.f);
        // The colour is written through the shared material, so it reaches whatever else uses that
        // material. Copies of this level write the same value.
        for (auto* renderer : ground->GetComponentsInChildren<engine::MeshRenderer>(true))
            if (renderer->SharedMaterial) renderer->SharedMaterial->MainColor = level.GroundColor;
        // The drag listener and the route line exist for Route levels alone; other modes leave
        // both unset on the logic.
        if (level.Mode == LevelMode::Route) {
            logic->SetFloorDragListener(ground->GetComponentInChildren<PointerDragListener>(true));
            engine::GameObject* route = root.CreateChild("Route");
            route->GetTransform().SetLocalPosition({0.f, RouteLineHeight, 0.f});
            auto* line = route->AddComponent<engine::LineRenderer>();
            line->SetWidth(0.3f);
            line->SetColor(engine::Color(1.f, 1.f, 1.f, 0.85f));
            auto* drawer = route->AddComponent<RouteDrawer>();
            drawer->SetLineRenderer(line);
            logic->SetRouteDrawer(drawer);
        }

        engine::GameObject* tank = Place(kit->Tank, root, level.TankPosition, level.TankYaw);
        logic->SetPlayerMoveController(tank->GetComponentInChildren<MoveController>(true));
        if (level.Mode == LevelMode::Joystick)
            logic->SetPlayerJoystickMoveController(tank->GetComponentInChildren<MoveByJoystickController>(true));

        for (const auto& item : level.Items) Place(kit->Item(item.Kind), root, item.Position, item.Yaw);
        for (const auto& enemy : level.Enemies) Place(kit->Enemy, root, enemy.Position, enemy.Yaw);
        // Index i pairs a prefab with its placement, so stacks must keep one entry per
        // level.Stacks entry, in the same order.
        for (std::size_t i = 0; i < stacks.size(); ++i)
            Place(stacks[i], root, level.Stacks[i].Position, level.Stacks[i].Yaw);
        for (const auto& wall : level.Walls) {
            engine::GameObject* go = root.CreateChild("Wall");
            go->GetTransform().SetLocalPosition(wall.Position);
            go->GetTransform().SetLocalRotation(Yaw(wall.Yaw));
            // The theme's numeric value indexes WallPaint, so the enumerators must run from 0 to 2
            // in that array's order.
            go->AddComponent<engine::MeshRenderer>(engine::ProceduralMeshes::Box(wall.Size),
                                                   kit->WallPaint[int(theme)]);
            // The wall's origin is at its foot, hence a collider centre half the height up.
            go->AddComponent<engine::BoxCollider>(wall.Size)->SetCenter({0.f, wall.Size.y * 0.5f, 0.f});
            if (wall.Effect == "dust") go->AddComponent<CreateObjectOnCollision>()->SetTemplate(kit->Dust);
        }
        // The floor's edge is solid: an unseen wall along each side, its inner face on the edge,
        // holds a joystick tank on the floor and cuts a route drawn off it, as any wall does.
        const glm::vec2 half = level.GroundSize * 0.5f;
        // Sides 0 and 1 close the -z and +z edges, 2 and 3 the -x and +x edges. On a 20 by 30
        // floor the first pair is 22 long at z = -15.5 and 15.5, the second 30 long at x = -10.5
        // and 10.5; the extra length fills the corners.
        for (int side = 0; side < 4; ++side) {
            const bool alongX = side < 2;
            const float sign = side % 2 == 0 ? -1.f : 1.f;
            engine::GameObject* edge = root.CreateChild("FloorEdge");
            edge->SetTag(FloorEdgeTag);
            const glm::vec3 size = alongX
                                       ? glm::vec3(level.GroundSize.x + 2.f * EdgeThickness, EdgeHeight, EdgeThickness)
                                       : glm::vec3(EdgeThickness, EdgeHeight, level.GroundSize.y);
            edge->GetTransform().SetLocalPosition(alongX ? glm::vec3(0.f, 0.f, sign * (half.y + EdgeThickness * 0.5f))
                                                         : glm::vec3(sign * (half.x + EdgeThickness * 0.5f), 0.f, 0.f));
            edge->AddComponent<engine::BoxCollider>(size)->SetCenter({0.f, size.y * 0.5f, 0.f});
        }
        if (finish.IsValid()) {
            engine::GameObject* end = Place(finish, root, level.Finish->Position, 0.f);
            logic->SetFinishColliderHelper(end->GetComponentInChildren<ColliderHelper>(true));
        }

        engine::GameObject* rig = root.CreateChild("CameraRig");
        // A following camera gets the tank's transform and no subjects; a fixed one gets a null
        // target and the points to frame.
        rig->AddComponent<LevelCameraRig>()->Configure(level.CameraPositionOrDefault(), level.CameraTargetOrDefault(),
                                                       level.CameraFollow ? &tank->GetTransform() : nullptr,
                                                       level.CameraFollow ? std::vector<glm::vec3>{} : Subjects(level));
        logic->SetCameras(rig, nullptr);
    });
}

}  // namespace bexmoor
