// The breakable props and enemy figures, with their broken copies.
#include <array>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/gfx/SkinnedMeshRenderer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "level/BreakFeel.h"
#include "level/GameMeshes.h"
#include "level/Item.h"
#include "level/LevelPrefabs.h"
#include "level/PropTextures.h"
#include "level/internal/AnimationBreaker.h"
#include "level/internal/EnemyController.h"
#include "level/internal/Morph.h"
#include "level/internal/MorphBreaker.h"
#include "level/internal/PrefabParts.h"

namespace bexmoor {

using namespace prefab_parts;

namespace {

// A prop's mesh shapes topple towards +Z, +X, -Z, -X ("Break0".."Break3"). The breaker turns the
// item to a heading relative to the tank first; this is the shape that then falls the way the tank
// drives, for each direction index.
constexpr std::array<const char*, 4> ShapeForDirection = {"Break0", "Break2", "Break1", "Break3"};
// The same as directions of the item's own frame.
const std::array<glm::vec3, 4> FallForDirection = {glm::vec3(0, 0, 1), glm::vec3(0, 0, -1), glm::vec3(1, 0, 0),
                                                   glm::vec3(-1, 0, 0)};

// A darker shade of `color` that stays opaque (scaling a colour would scale its alpha too and send
// the broken copies to the transparent pass).
engine::Color Darker(engine::Color color, float k) { return {color.R * k, color.G * k, color.B * k, color.A}; }

// The centre is raised by half the height so that the box stands on the root's origin: a size of 1
// covers y = 0 to 1. Being a trigger, it detects the tank without blocking it.
engine::BoxCollider* TriggerBox(engine::GameObject& root, glm::vec3 size) {
    auto* box = root.AddComponent<engine::BoxCollider>(size);
    box->SetIsTrigger(true);
    box->SetCenter({0.f, size.y * 0.5f, 0.f});
    return box;
}

// Break clips of a part called "Body": for each direction, the part tips `tipDegrees` the way the
// tank drives and ends as `endScale` (upright again when `standUp`), in `seconds`.
std::shared_ptr<engine::AnimatorController> BreakController(float tipDegrees, float seconds, glm::vec3 endScale,
                                                            bool standUp) {
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->AddState("Idle", nullptr);
    for (int i = 0; i < 4; ++i) {
        // One name serves as clip, trigger and state. It comes from AnimationBreaker so that both
        // sides agree on what each direction index is called.
        const std::string name = AnimationBreaker::TriggerName(i);
        // ClampForever holds the last keys once the clip is over, so the part does not spring back
        // to its first pose.
        auto clip = std::make_shared<engine::AnimationClip>(name, engine::WrapMode::ClampForever);
        // Tipping towards d is a turn about up x d.
        const glm::vec3 axis = glm::cross(glm::vec3(0, 1, 0), FallForDirection[std::size_t(i)]);
        // For direction 0 (+Z) the axis is (0, 1, 0) x (0, 0, 1) = (1, 0, 0), and a positive turn
        // about +X carries the top towards +Z. Up and d are perpendicular unit vectors, so the
        // axis already has the unit length that angleAxis needs.
        const glm::quat tipped = glm::angleAxis(glm::radians(tipDegrees), axis);
        clip->AddRotationKey("Body", 0.f, glm::quat(1, 0, 0, 0));
        clip->AddRotationKey("Body", seconds * 0.4f, tipped);
        // The tip takes the first 40% of the time. The rest either brings the part upright or,
        // with the same key repeated, holds it where it fell.
        clip->AddRotationKey("Body", seconds, standUp ? glm::quat(1, 0, 0, 0) : tipped);
        clip->AddScaleKey("Body", 0.f, glm::vec3(1.f));
        // Repeating the unit scale here delays the change of shape until the tip is complete;
        // without this key the part would start to deform at time 0.
        clip->AddScaleKey("Body", seconds * 0.4f, glm::vec3(1.f));
        clip->AddScaleKey("Body", seconds, endScale);
        controller->AddTrigger(name).AddState(name, clip);
        // Leaving from AnyState lets the trigger start the break whichever state is current.
        controller->AddTransition(engine::AnimatorController::AnyState, name, engine::Transition().OnTrigger(name));
    }
    return controller;
}

// Root: trigger, Item, AnimationBreaker and Animator; "Body": the mesh the clips move.
void AnimatedProp(engine::GameObject& root, glm::vec3 triggerSize, const std::shared_ptr<engine::Mesh>& mesh,
                  const std::shared_ptr<engine::Material>& material,
                  const std::shared_ptr<const engine::AnimatorController>& controller, const engine::Prefab& broken) {
    TriggerBox(root, triggerSize);
    root.AddComponent<Item>();
    // The child has to be called "Body", because the keys of the break clips address their target
    // by that name.
    MeshChild(root, "Body", mesh, material);
    auto* animator = root.AddComponent<engine::Animator>(controller);
    auto* breaker = root.AddComponent<AnimationBreaker>();
    breaker->SetAnimator(animator);
    breaker->SetBrokenTemplate(broken);
}

}  // namespace

// What is prepared ahead of the builder is captured by value, so the prefab keeps the mesh,
// material and broken copy alive after this function returns, and the crates built from it share
// them.
engine::Prefab LevelPrefabs::Crate(float size, engine::Color color) {
    auto mesh = GameMeshes::Crate(size);
    // The break shapes must be in the mesh before the builder looks up their indices by name.
    GameMeshes::AddBreakMorphs(*mesh);
    auto material = PropTextures::Finish("Crate", color, PropTextures::Planks());
    engine::Prefab broken = BrokenCrate(size, color);
    return engine::Prefab("Crate", [=](engine::GameObject& root) {
        TriggerBox(root, glm::vec3(size));
        root.AddComponent<Item>();
        root.AddComponent<BreakFeel>()->Set("crate_crunch", engine::HapticPulse::Medium, 0.45f).Debris(color, 16);
        std::array<Morph*, 4> morphs{};
        // Four children share one mesh, each tied to a single break shape and stored under its
        // direction index. Child 1, for example, gets "Break2", which topples towards -Z just as
        // FallForDirection[1] does. Reordering one table without the other would make crates fall
        // the wrong way.
        for (int i = 0; i < 4; ++i) {
            engine::GameObject* child = root.CreateChild("Morph" + std::to_string(i));
            auto* smr = child->AddComponent<engine::SkinnedMeshRenderer>(mesh, material);
            morphs[std::size_t(i)] =
                child->AddComponent<Morph>(smr, mesh->GetBlendShapeIndex(ShapeForDirection[std::size_t(i)]));
            // The intact crate shows the first morph; a break shows the one it chose.
            child->SetActive(i == 0);
        }
        auto* breaker = root.AddComponent<MorphBreaker>();
        breaker->SetMorphs(morphs);
        breaker->SetBrokenTemplate(broken);
    });
}

// The board dimensions and their spread are fractions of the crate's size, so the wreck keeps its
// proportions at any size. The builder adds only the boards, without the Item and breaker of the
// intact crate.
engine::Prefab LevelPrefabs::BrokenCrate(float size, engine::Color color) {
    auto boards = Boards("CrateBoards", 7, glm::vec3(size * 0.9f, size * 0.08f, size * 0.22f), size * 0.45f, 17u);
    auto material = PropTextures::Finish("BrokenCrate", Darker(color, 0.85f), PropTextures::Wood(), 2.f);
    return engine::Prefab("BrokenCrate",
                          [=](engine::GameObject& root) { MeshChild(root, "Boards", boards, material); });
}

engine::Prefab LevelPrefabs::Barrel(float radius, float height, engine::Color color) {
    auto mesh = GameMeshes::Barrel(radius, height);
    auto material = PropTextures::Finish("Barrel", color, PropTextures::Staves());
    // The clip lasts as long as the breaker's replace delay, so the squash ends when the broken
    // copy is due. Standing up again and the end scale (1.3, 0.3, 1.3) match the pose of
    // BrokenBarrel; change one and the swap shows a jump. The float divisor keeps a delay of under
    // a second from being cut to 0.
    std::shared_ptr<const engine::AnimatorController> controller =
        BreakController(35.f, AnimationBreaker::ReplaceDelayMilliseconds / 1000.f, glm::vec3(1.3f, 0.3f, 1.3f), true);
    engine::Prefab broken = BrokenBarrel(radius, height, color);
    return engine::Prefab("Barrel", [=](engine::GameObject& root) {
        AnimatedProp(root, glm::vec3(radius * 2.f, height, radius * 2.f), mesh, material, controller, broken);
        root.AddComponent<BreakFeel>()
            ->Set("barrel_clang", engine::HapticPulse::Heavy, 0.75f)
            .Debris(Darker(color, 0.7f), 12);
    });
}

// Reuses the intact barrel's mesh with the same radius and height, so the copy differs from the
// last frame of the break only in its darker material.
engine::Prefab LevelPrefabs::BrokenBarrel(float radius, float height, engine::Color color) {
    auto mesh = GameMeshes::Barrel(radius, height);
    auto material = PropTextures::Finish("BrokenBarrel", Darker(color, 0.8f), PropTextures::Staves());
    return engine::Prefab("BrokenBarrel", [=](engine::GameObject& root) {
        engine::GameObject* body = MeshChild(root, "Body", mesh, material);
        // Must equal the end scale that Barrel passes to BreakController.
        body->GetTransform().SetLocalScale({1.3f, 0.3f, 1.3f});
    });
}

engine::Prefab LevelPrefabs::Fence(float length, float height, engine::Color color) {
    auto mesh = GameMeshes::FenceSegment(length, height);
    auto material = PropTextures::Finish("Fence", color, PropTextures::Wood());
    // The fence stays down at 80 degrees, close to flat, when the loose boards take its place.
    // With an end scale of 1 the scale keys are all alike, so only the rotation is seen.
    std::shared_ptr<const engine::AnimatorController> controller =
        BreakController(80.f, AnimationBreaker::ReplaceDelayMilliseconds / 1000.f, glm::vec3(1.f), false);
    engine::Prefab broken = BrokenFence(length, height, color);
    return engine::Prefab("Fence", [=](engine::GameObject& root) {
        // The trigger is 0.3 deep whatever the length and height, and runs along the item's X
        // axis.
        AnimatedProp(root, glm::vec3(length, height, 0.3f), mesh, material, controller, broken);
        root.AddComponent<BreakFeel>()->Set("fence_snap", engine::HapticPulse::Short, 0.3f).Debris(color, 10);
    });
}

engine::Prefab LevelPrefabs::BrokenFence(float length, float height, engine::Color color) {
    // The fence's height goes into z and the thin 0.04 into y, so the boards' long side is
    // horizontal rather than upright. The spread of half the length follows the fence's width.
    auto boards = Boards("FenceBoards", 6, glm::vec3(0.12f, 0.04f, height), length * 0.5f, 29u);
    auto material = PropTextures::Finish("BrokenFence", Darker(color, 0.85f), PropTextures::Wood(), 2.f);
    return engine::Prefab("BrokenFence",
                          [=](engine::GameObject& root) { MeshChild(root, "Boards", boards, material); });
}

// Unlike the props, an enemy has no broken template: the figure itself plays "Dead" and keeps its
// last pose, since the clip clamps.
engine::Prefab LevelPrefabs::Enemy(float height, engine::Color color) {
    auto mesh = GameMeshes::Figure(height);
    auto material = PropTextures::Finish("Enemy", color, PropTextures::Cloth());
    auto controller = std::make_shared<engine::AnimatorController>();
    auto dead = std::make_shared<engine::AnimationClip>("Dead", engine::WrapMode::ClampForever);
    // Falls on its back and flattens a little.
    dead->AddRotationKey("Body", 0.f, glm::quat(1, 0, 0, 0));
    // A negative turn about +X carries the head towards -Z. At 88 degrees a point 2 up ends about
    // 2 behind the feet and 0.07 above the floor.
    dead->AddRotationKey("Body", 0.5f, glm::angleAxis(glm::radians(-88.f), glm::vec3(1, 0, 0)));
    dead->AddScaleKey("Body", 0.f, glm::vec3(1.f));
    // Scaling acts in the body's own frame, where z is its depth; once the figure lies down that
    // is its thickness above the floor. There is no key in between, so it flattens while falling.
    dead->AddScaleKey("Body", 0.5f, glm::vec3(1.f, 1.f, 0.6f));
    controller->AddState("Idle", nullptr).AddState("Dead", dead).AddTrigger("Dead");
    controller->AddTransition(engine::AnimatorController::AnyState, "Dead", engine::Transition().OnTrigger("Dead"));
    // A pointer to const, so the enemies share one controller that the builder cannot alter.
    std::shared_ptr<const engine::AnimatorController> shared = controller;
    return engine::Prefab("Enemy", [=](engine::GameObject& root) {
        auto* capsule = root.AddComponent<engine::CapsuleCollider>();
        capsule->SetIsTrigger(true);
        capsule->SetDirection(1);
        capsule->SetRadius(height * 0.18f);
        capsule->SetHeight(height);
        // Half the height up, so that the capsule starts at the feet: for a height of 1.8 the
        // centre is at 0.9 and the radius is 0.324.
        capsule->SetCenter({0.f, height * 0.5f, 0.f});
        root.AddComponent<Item>();
        root.AddComponent<BreakFeel>()->Set("enemy_fall", engine::HapticPulse::Heavy, 1.f).Debris(color, 10);
        MeshChild(root, "Body", mesh, material);
        auto* animator = root.AddComponent<engine::Animator>(shared);
        root.AddComponent<EnemyController>()->SetAnimator(animator);
    });
}

}  // namespace bexmoor
