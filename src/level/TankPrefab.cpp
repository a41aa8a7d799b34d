// The tank and the track marks it lays.
#include <glm/gtc/matrix_transform.hpp>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Layers.h"
#include "engine/gfx/Decal.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/Texture2D.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "level/GameLayers.h"
#include "level/GameMeshes.h"
#include "level/Item.h"
#include "level/LevelPrefabs.h"
#include "level/MoveByJoystickController.h"
#include "level/MoveController.h"
#include "level/PaintController.h"
#include "level/Painter.h"
#include "level/Tank.h"
#include "level/TankSkin.h"
#include "level/TraceRemover.h"
#include "level/internal/PrefabParts.h"
#include "level/internal/TraceCreator.h"

namespace bexmoor {

using namespace prefab_parts;

namespace {

constexpr const char* TreadOffset = "TreadOffset";
constexpr const char* PadName = "TracePad";
constexpr const char* PadPath = "Rear/TracePad";  // below the track, where its animator sits
// One tread cycle at "Speed" 1: the pad under the track's rear dips onto the ground once per
// cycle, so the marks come at a rate that follows the track speed (a route drive at TankSpeed s
// runs the tracks at s / 2: one mark per unit driven).
constexpr float TreadCycleSeconds = 0.5f;
constexpr float PadRadius = 0.08f;

// The tread: scrolls the track texture and lifts the mark pad; a float "Speed" scales it, so a
// stopped tank (Speed 0) holds still and lays nothing.
std::shared_ptr<const engine::AnimatorController> TrackController() {
    auto clip = std::make_shared<engine::AnimationClip>("Tread", engine::WrapMode::Loop);
    clip->AddFloatKey(TreadOffset, 0.f, 0.f).AddFloatKey(TreadOffset, TreadCycleSeconds, 1.f);
    // The pad rests on the ground for a third of the cycle, so that a frame and a physics step
    // always catch it there however the frames fall.
    clip->AddPositionKey(PadPath, 0.f, glm::vec3(0.f));
    clip->AddPositionKey(PadPath, TreadCycleSeconds * 0.3f, glm::vec3(0.f));
    clip->AddPositionKey(PadPath, TreadCycleSeconds * 0.65f, {0.f, 0.35f, 0.f});
    clip->AddPositionKey(PadPath, TreadCycleSeconds, glm::vec3(0.f));
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->AddFloat(Tank::SpeedParameter, 0.f).AddState("Run", clip, 1.f, Tank::SpeedParameter);
    return controller;
}

// A short stretch of tread: cross bars with soft edges, the alpha is the mark.
std::shared_ptr<engine::Texture2D> TreadTexture() {
    auto texture = engine::Texture2D::Create(16, 32, engine::Color::Clear());
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool bar = (y % 8) < 5;
            const float edge = (x == 0 || x == 15) ? 0.5f : 1.f;
            texture->SetPixel(x, y, engine::Color(0.12f, 0.1f, 0.08f, bar ? 0.55f * edge : 0.15f * edge));
        }
    texture->Apply();
    return texture;
}

}  // namespace

engine::Prefab LevelPrefabs::TrackMark(float lifeTime, float removeDuration) {
    auto texture = TreadTexture();
    return engine::Prefab("TrackMark", [=](engine::GameObject& root) {
        auto* decal = root.AddComponent<engine::Decal>();
        decal->DecalTexture = texture;
        decal->Size = {0.4f, 0.9f};  // at full speed marks come about one unit apart
        auto* remover = root.AddComponent<TraceRemover>();
        remover->SetLifeTime(lifeTime);
        remover->SetRemoveDuration(removeDuration);
    });
}

engine::Prefab LevelPrefabs::Tank(const TankOptions& options) {
    if (!(options.Length > 0.f)) throw engine::ArgumentException("The tank needs a positive length.", "options.Length");
    const TankMeshes meshes = GameMeshes::Tank(options.Length);
    const float k = options.Length / 2.4f;
    auto body = Solid("TankBody", options.BodyColor);
    auto dark = Solid("TankBarrel", options.BodyColor * 0.7f);
    auto controller = TrackController();
    const engine::Prefab mark = options.TrackMark.IsValid() ? options.TrackMark : TrackMark();
    const engine::Color trackColor = options.TrackColor;

    return engine::Prefab("Tank", [=](engine::GameObject& root) {
        auto* rigidbody = root.AddComponent<engine::Rigidbody>();
        rigidbody->SetMass(20.f);
        rigidbody->SetIsKinematic(true);
        rigidbody->SetUseGravity(false);

        // The hull's solid box is the tank's whole footprint, tracks included, so neither track
        // sinks into a wall; it stops short of the ground, so a joystick drive never rubs the floor.
        engine::GameObject* hull = MeshChild(root, "Hull", meshes.Hull, body);
        const float footprintWidth = 2.f * (meshes.TrackOffsetX + 0.18f * k);
        auto* hullBox =
            hull->AddComponent<engine::BoxCollider>(glm::vec3(footprintWidth, meshes.HullTop - 0.2f * k, 2.56f * k));
        hullBox->SetCenter({0.f, (meshes.HullTop + 0.2f * k) * 0.5f, 0.f});
        engine::GameObject* turret = MeshChild(root, "Turret", meshes.Turret, body, {0.f, meshes.HullTop, 0.f});
        MeshChild(*turret, "Gun", meshes.Barrel, dark, meshes.BarrelMount);

        engine::Animator* chains[2] = {};
        Painter* painters[2] = {};
        const glm::vec3 trackSize(0.36f * k, 0.56f * k, 2.56f * k);
        // Each track's trigger reaches from the tank's middle line to the track's outer edge, so
        // whatever the tank drives through is touched by a track, also between the tracks.
        const float halfWidth = meshes.TrackOffsetX + trackSize.x * 0.5f;
        const glm::vec3 triggerSize(halfWidth, trackSize.y, trackSize.z);
        for (int side = 0; side < 2; ++side) {
            const float x = (side == 0 ? -1.f : 1.f) * meshes.TrackOffsetX;
            // Each track has its own material: its tread scrolls by itself.
            auto tread = Solid("TankTrack", trackColor);
            engine::GameObject* track =
                MeshChild(root, side == 0 ? TrackLeftName : TrackRightName, meshes.Track, tread, {x, 0.f, 0.f});
            track->SetTag(Item::TrackTag);
            auto* trigger = track->AddComponent<engine::BoxCollider>(triggerSize);
            trigger->SetIsTrigger(true);
            const float outward = side == 0 ? -1.f : 1.f;
            trigger->SetCenter({outward * halfWidth * 0.5f - x, trackSize.y * 0.5f, 0.f});
            auto* animator = track->AddComponent<engine::Animator>(controller);
            animator->BindFloat(TreadOffset, [tread](float offset) { tread->TextureOffset = {0.f, offset}; });
            chains[side] = animator;

            // The pad rides at the track's rear; its TraceCreator lays a mark each time it dips onto the ground.
            engine::GameObject* padHolder = track->CreateChild("Rear");
            padHolder->GetTransform().SetLocalPosition({0.f, 0.f, -trackSize.z * 0.4f});
            engine::GameObject* pad = padHolder->CreateChild(PadName);
            pad->GetTransform().SetLocalPosition(glm::vec3(0.f));
            auto* padTrigger = pad->AddComponent<engine::SphereCollider>();
            padTrigger->SetRadius(PadRadius);
            padTrigger->SetIsTrigger(true);
            pad->AddComponent<TraceCreator>()->SetTraceTemplate(mark);

            engine::GameObject* painter = root.CreateChild(side == 0 ? "PainterLeft" : "PainterRight");
            painter->GetTransform().SetLocalPosition({x, 0.02f, 0.f});
            painters[side] = painter->AddComponent<Painter>();
        }

        auto* tank = root.AddComponent<bexmoor::Tank>();
        tank->SetChains(chains[0], chains[1]);
        root.AddComponent<MoveController>()->SetTank(tank);
        root.AddComponent<MoveByJoystickController>()->SetTank(tank);
        root.AddComponent<PaintController>()->SetPainters(painters[0], painters[1]);
        root.AddComponent<TankSkin>();  // the equipped skin's paint
        root.SetLayerRecursively(GameLayers::Tank);
    });
}

}  // namespace bexmoor
