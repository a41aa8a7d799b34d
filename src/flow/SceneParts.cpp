/*
 * Adds the parts of a scene that depend on no game state: a tagged main camera with a light, and a
 * grass ground with its surroundings.
 */
#include "flow/internal/SceneParts.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Light.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/ProceduralMeshes.h"
#include "level/PropTextures.h"
#include "level/Surroundings.h"

namespace bexmoor {

engine::Camera* BuildView(engine::Scene& scene, glm::vec3 position, glm::vec3 target, engine::Color background) {
    engine::GameObject* eye = scene.CreateGameObject("Main Camera");
    eye->SetTag(engine::Camera::MainCameraTag);
    eye->GetTransform().SetPosition(position);
    // LookAt works from the current position, so the position has to be set first.
    eye->GetTransform().LookAt(target);
    auto* camera = eye->AddComponent<engine::Camera>();
    camera->BackgroundColor = background;
    camera->FieldOfView = 55.f;

    engine::GameObject* sun = scene.CreateGameObject("Sun");
    sun->GetTransform().SetEulerAngles({50.f, -30.f, 0.f});
    sun->AddComponent<engine::Light>();
    return camera;
}

void BuildField(engine::Scene& scene) {
    const engine::Color grass = engine::Color::FromHex(0x8DB35E);
    engine::GameObject* field = scene.CreateGameObject("Ground");
    field->AddComponent<engine::MeshRenderer>(engine::ProceduralMeshes::GroundPlane(30.f, 30.f, 1),
                                              PropTextures::Finish("Field", grass, PropTextures::Field(256), 2.f));
    // The size and grass colour repeat those of the ground plane above; change them together to
    // keep the two matched. glm::quat takes w first, so this is the identity rotation.
    Surroundings::Make({30.f, 30.f}, grass, WallTheme::Wood, 5u)
        .InstantiateIn(scene, glm::vec3(0.f), glm::quat(1.f, 0.f, 0.f, 0.f));
}

}  // namespace bexmoor
