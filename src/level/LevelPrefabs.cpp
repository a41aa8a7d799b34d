// The level's fixtures: stacks, the finish, the floor, dust; and the helpers every recipe uses.
#include "level/LevelPrefabs.h"

#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/gfx/MeshBuilder.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/ParticleEffect.h"
#include "engine/gfx/ProceduralMeshes.h"
#include "engine/gfx/Texture2D.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CollisionMesh.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "level/ColliderHelper.h"
#include "level/CreateObjectOnCollision.h"
#include "level/GameLayers.h"
#include "level/GameMeshes.h"
#include "level/PropTextures.h"
#include "level/input/PointerDragListener.h"
#include "level/internal/PrefabParts.h"
#include "level/internal/RemoveIsKinematicByTrigger.h"
#include "level/internal/TumbleLimit.h"

namespace bexmoor {

namespace prefab_parts {

std::shared_ptr<engine::Material> Solid(const std::string& name, engine::Color color) {
    return engine::Material::Create(name, color);
}

// Parents the new object to `parent` and returns it, so a recipe can go on adding to it, as
// TopplingStack does with a collider and a body. Mesh and material are shared pointers: passing
// the same ones again adds another user of the same data, not a copy.
engine::GameObject* MeshChild(engine::GameObject& parent, std::string name, std::shared_ptr<engine::Mesh> mesh,
                              std::shared_ptr<engine::Material> material, glm::vec3 localPosition) {
    engine::GameObject* child = parent.CreateChild(std::move(name));
    child->GetTransform().SetLocalPosition(localPosition);
    child->AddComponent<engine::MeshRenderer>(std::move(mesh), std::move(material));
    return child;
}

// Builds a heap of boards as one mesh, so the whole heap needs a single renderer. The generator is
// local and seeded, so repeating a call with the same arguments gives the same heap. `radius`
// bounds the boards' centres along X and Z, not their ends, which can stick out further.
std::shared_ptr<engine::Mesh> Boards(const std::string& name, int count, glm::vec3 boardSize, float radius,
                                     unsigned seed) {
    engine::Random random(seed);
    engine::MeshBuilder builder;
    const glm::vec3 half = boardSize * 0.5f;
    for (int i = 0; i < count; ++i) {
        // Boards cycle through three heights. With a thickness of 0.1 the centres lie at 0.05,
        // 0.13 and 0.21, and the fourth board is back at 0.05. The step is 0.8 of a thickness, so
        // neighbouring levels sink into each other a little instead of floating apart.
        const glm::vec3 at(random.Range(-radius, radius), half.y + float(i % 3) * boardSize.y * 0.8f,
                           random.Range(-radius, radius));
        // The right-hand factor applies first: the board is tilted by up to 12 degrees about its
        // own X axis, then turned about the vertical. Half a circle of turn is enough, because a
        // box looks the same after 180 degrees and the tilt already covers both signs.
        const glm::quat turn = glm::angleAxis(glm::radians(random.Range(0.f, 180.f)), glm::vec3(0, 1, 0)) *
                               glm::angleAxis(glm::radians(random.Range(-12.f, 12.f)), glm::vec3(1, 0, 0));
        builder.Box(at - half, at + half, turn, at);
    }
    return builder.Build(name);
}

}  // namespace prefab_parts

using namespace prefab_parts;

// Emits for 0.1 seconds at 120 a second, about 12 particles, well under the limit of 40. The last
// of them is gone about a second after the start. Start and end colour differ only in alpha, so
// the puff fades without changing hue.
engine::Prefab LevelPrefabs::Dust() {
    return engine::Prefab("Dust", [](engine::GameObject& root) {
        auto* dust = root.AddComponent<engine::ParticleEffect>();
        dust->Loop = false;
        dust->Duration = 0.1f;
        dust->EmissionRate = 120.f;
        dust->LifetimeMin = 0.5f;
        dust->LifetimeMax = 0.9f;
        dust->SpeedMin = 0.4f;
        dust->SpeedMax = 1.2f;
        dust->ConeAngle = 70.f;
        dust->StartSize = 0.15f;
        dust->EndSize = 0.45f;
        dust->StartColor = engine::Color::FromHex(0xC9B79C, 0.8f);
        dust->EndColor = engine::Color::FromHex(0xC9B79C, 0.f);
        dust->GravityModifier = 0.1f;
        dust->MaxParticles = 40;
    });
}

engine::Prefab LevelPrefabs::Debris() {
    return engine::Prefab("Debris", [](engine::GameObject& root) {
        auto* chips = root.AddComponent<engine::ParticleEffect>();
        // Not playing on awake and the zero emission rate go together: the chips come from
        // explicit Emit calls alone. No colour is set here, since it depends on the thing that
        // breaks.
        chips->PlayOnAwake = false;
        chips->Loop = false;
        chips->EmissionRate = 0.f;
        chips->LifetimeMin = 0.55f;
        chips->LifetimeMax = 0.95f;
        chips->SpeedMin = 3.f;
        chips->SpeedMax = 6.5f;
        chips->ConeAngle = 55.f;
        chips->StartSize = 0.2f;
        chips->EndSize = 0.1f;
        chips->GravityModifier = 1.6f;  // thrown up, back down quickly: chips, not smoke
        chips->MaxParticles = 40;
    });
}

engine::Prefab LevelPrefabs::TopplingStack(int columns, int layers, float boxSize, engine::Color color) {
    // Written as a negated comparison so that a NaN size is rejected too.
    if (columns < 1 || layers < 1 || !(boxSize > 0.f))
        throw engine::ArgumentException(
            "A toppling stack needs at least one column and one layer of boxes of a positive size.", "columns");
    // Plain painted blocks, not crates: a stack's boxes are scenery and pay nothing, so they must
    // not look like the crates that do.
    auto mesh = engine::ProceduralMeshes::Box(glm::vec3(boxSize * 0.98f));
    auto material = Solid("StackBox", color);
    // One dust prefab is made here and captured by the recipe, so the boxes of every copy use the
    // same template.
    engine::Prefab dust = Dust();
    // The zone lies flat at the foot of the stack, reaching a box size around it; the boxes start
    // just above it, so their own (kinematic) bodies never set it off.
    const float zoneHeight = 0.05f, lift = 0.02f;
    // Captures by value, because the recipe runs on each instantiation, long after this function's
    // locals are gone.
    return engine::Prefab("TopplingStack", [=](engine::GameObject& root) {
        auto* stack = root.AddComponent<RemoveIsKinematicByTrigger>();
        engine::GameObject* zone = root.CreateChild("Zone");
        const float width = float(columns) * boxSize;
        // The zone is wider than the bottom row by one box on either side and three boxes deep,
        // while the stack itself is one box deep. With 2 columns of 0.6 that is 2.4 by 1.8.
        auto* zoneCollider =
            zone->AddComponent<engine::BoxCollider>(glm::vec3(width + 2.f * boxSize, zoneHeight, boxSize * 3.f));
        zoneCollider->SetIsTrigger(true);
        zoneCollider->SetCenter({0.f, zoneHeight * 0.5f, 0.f});
        auto* helper = zone->AddComponent<ColliderHelper>();

        // Collected per copy, so a zone releases only the boxes of its own stack.
        std::vector<engine::Rigidbody*> bodies;
        for (int layer = 0; layer < layers; ++layer) {
            // Every other layer is shifted by half a box, like a wall of bricks.
            const int count = columns - (layer % 2 == 1 && columns > 1 ? 1 : 0);
            // Centres each row on the stack's middle. With 3 columns of 0.6 an even layer has
            // boxes at -0.6, 0 and 0.6, and an odd layer has two at -0.3 and 0.3. A single column
            // keeps one box in each layer, all at 0.
            const float start = -0.5f * float(count - 1) * boxSize;
            for (int c = 0; c < count; ++c) {
                // With boxes of 0.6 the layers start at heights 0.07, 0.67 and 1.27. The spacing
                // is the full box size while the boxes measure 0.98 of it, which leaves a small
                // gap between neighbours.
                glm::vec3 at(start + float(c) * boxSize, zoneHeight + lift + float(layer) * boxSize, 0.f);
                engine::GameObject* box =
                    MeshChild(root, "Box" + std::to_string(layer) + "_" + std::to_string(c), mesh, material, at);
                auto* collider = box->AddComponent<engine::BoxCollider>(glm::vec3(boxSize * 0.98f));
                // Half of the 0.98 edge, so the collider's underside lies exactly at the box's
                // origin.
                collider->SetCenter({0.f, boxSize * 0.49f, 0.f});
                auto* body = box->AddComponent<engine::Rigidbody>();
                body->SetMass(2.f);
                // A dynamic box would start to fall at once, through the small gap below it and
                // into the zone, and the stack would set itself off.
                body->SetIsKinematic(true);
                // Shoved boxes tumble near the stack instead of sliding across the map.
                body->SetDrag(0.4f);  // a fraction of the speed lost per second (Bullet damping)
                body->SetAngularDrag(0.4f);
                box->AddComponent<TumbleLimit>();
                box->AddComponent<CreateObjectOnCollision>()->SetTemplate(dust);
                bodies.push_back(body);
            }
        }
        stack->SetRigidbodies(bodies);
        stack->SetColliderHelper(helper);
    });
}

engine::Prefab LevelPrefabs::Finish(glm::vec3 size) {
    // A chequered strip: alternating light and dark tiles in vertex colours.
    engine::MeshBuilder builder;
    // Aims at tiles of about half a unit, then stretches them to fill the width exactly: 4 gives 8
    // tiles of 0.5, and 2.7 gives 5 tiles of 0.54. The minimum of two keeps both colours in a very
    // narrow strip.
    const int tiles = std::max(2, int(size.x / 0.5f));
    const float tile = size.x / float(tiles);
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < tiles; ++i) {
            // Adding the row to the index swaps the colours in the second row, which makes the
            // chequer.
            builder.VertexColor = (i + row) % 2 ? engine::Color::FromHex(0x202020) : engine::Color::White();
            const float x0 = -size.x * 0.5f + float(i) * tile;
            // The two rows run from -tile to +tile, so the strip's depth follows the tile size and
            // not `size.z`, which shapes only the trigger.
            const float z0 = -tile + float(row) * tile;
            builder.Box({x0, 0.f, z0}, {x0 + tile, 0.01f, z0 + tile});
        }
    auto strip = builder.Build("FinishStrip");
    auto material = Solid("Finish", engine::Color::White());
    return engine::Prefab("Finish", [=](engine::GameObject& root) {
        auto* trigger = root.AddComponent<engine::BoxCollider>(size);
        trigger->SetIsTrigger(true);
        // Raised by half its height, the trigger reaches from the ground up to `size.y`.
        trigger->SetCenter({0.f, size.y * 0.5f, 0.f});
        root.AddComponent<ColliderHelper>();
        MeshChild(root, "Strip", strip, material);
    });
}

engine::Prefab LevelPrefabs::Floor(float width, float depth, std::shared_ptr<engine::Texture2D> groundTex) {
    if (!(width > 0.f) || !(depth > 0.f))
        throw engine::ArgumentException("The floor needs a positive width and depth.", "width");
    auto mesh = engine::ProceduralMeshes::GroundPlane(width, depth, 8);
    // The physics shape takes its vertices, texture coordinates and triangles from the visible
    // mesh, so a point hit on the floor has the same texture coordinates as the point drawn there.
    // Change one and the other must follow.
    auto collision = std::make_shared<engine::CollisionMesh>();
    collision->Vertices = mesh->Vertices();
    collision->Uvs = mesh->Uv();
    collision->Indices = mesh->Triangles();
    // Shared as const: all floor copies use this one shape, so none may alter it.
    std::shared_ptr<const engine::CollisionMesh> shape = collision;
    return engine::Prefab("Floor", [=](engine::GameObject& root) {
        root.SetLayer(GameLayers::Ground);
        // Its own material: the scene's ground texture goes onto this copy only.
        auto material = engine::Material::Create("Ground", engine::Color::White(), groundTex);
        // Nothing stands under the floor: it only receives shadows.
        root.AddComponent<engine::MeshRenderer>(mesh, material)->CastShadows = false;
        root.AddComponent<engine::MeshCollider>(shape);
        root.AddComponent<PointerDragListener>();
    });
}

}  // namespace bexmoor
