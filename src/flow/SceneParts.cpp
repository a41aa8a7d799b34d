#include "flow/internal/SceneParts.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Light.h"

namespace bexmoor {

engine::Camera* BuildView(engine::Scene& scene, glm::vec3 position, glm::vec3 target, engine::Color background) {
    engine::GameObject* eye = scene.CreateGameObject("Main Camera");
    eye->SetTag(engine::Camera::MainCameraTag);
    eye->GetTransform().SetPosition(position);
    eye->GetTransform().LookAt(target);
    auto* camera = eye->AddComponent<engine::Camera>();
    camera->BackgroundColor = background;
    camera->FieldOfView = 55.f;

    engine::GameObject* sun = scene.CreateGameObject("Sun");
    sun->GetTransform().SetEulerAngles({50.f, -30.f, 0.f});
    sun->AddComponent<engine::Light>();
    return camera;
}

}  // namespace bexmoor
