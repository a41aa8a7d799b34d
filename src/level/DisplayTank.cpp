/*
 * Assembles the tank as a small tree: hull, tracks and turret hang on one root, and the gun hangs
 * on the turret. Moving or turning the root therefore carries the whole model.
 */
#include "level/DisplayTank.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/MeshRenderer.h"
#include "level/GameMeshes.h"
#include "level/LevelPrefabs.h"
#include "level/TankSkin.h"
#include "level/internal/PrefabParts.h"

namespace bexmoor {

engine::GameObject* BuildDisplayTank(engine::Scene& scene, glm::vec3 position, float yawDegrees, float length) {
    using prefab_parts::MeshChild;
    const TankMeshes meshes = GameMeshes::Tank(length);
    const TankOptions plain;
    engine::GameObject* root = scene.CreateGameObject("Tank");
    root->GetTransform().SetPosition(position);
    root->GetTransform().SetEulerAngles({0.f, yawDegrees, 0.f});
    MeshChild(*root, TankSkin::HullName, meshes.Hull, prefab_parts::Solid("TankBody", plain.BodyColor));
    // Both tracks share one mesh: side -1 puts the left one at x = -TrackOffsetX, side 1 the right
    // one at +TrackOffsetX.
    for (float side : {-1.f, 1.f})
        MeshChild(*root, side < 0 ? LevelPrefabs::TrackLeftName : LevelPrefabs::TrackRightName, meshes.Track,
                  prefab_parts::Solid("TankTrack", plain.TrackColor), {side * meshes.TrackOffsetX, 0.f, 0.f});
    engine::GameObject* turret =
        MeshChild(*root, TankSkin::TurretName, meshes.Turret, prefab_parts::Solid("TankTurret", plain.BodyColor),
                  {0.f, meshes.HullTop, 0.f});
    // BarrelMount is measured from the turret's origin, hence the turret as parent. The colour is
    // 70% of the way from black to the body's.
    MeshChild(*turret, "Gun", meshes.Barrel,
              prefab_parts::Solid("TankGun", engine::Color::Lerp(engine::Color::Black(), plain.BodyColor, 0.7f)),
              meshes.BarrelMount);
    root->AddComponent<TankSkin>();
    return root;
}

}  // namespace bexmoor
