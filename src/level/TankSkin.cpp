/*
 * Dresses the tank in the active skin at start and again each time the skin changes. Start applies
 * the id from the player's skins model, or the default without one, then subscribes to the change
 * event. Apply finds the parts by name and skips those that are absent; OnDestroy drops the
 * subscription.
 */
#include "level/TankSkin.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/MeshRenderer.h"
#include "level/SkinLooks.h"
#include "progress/PlayerModelService.h"
#include "progress/SkinsModel.h"

namespace bexmoor {

namespace {

// The first renderer on the object named `name` at or below `root`.
engine::MeshRenderer* Part(engine::GameObject& root, std::string_view name) {
    for (auto* renderer : root.GetComponentsInChildren<engine::MeshRenderer>(true))
        if (renderer->GetGameObject().Name() == name) return renderer;
    return nullptr;
}

}  // namespace

void TankSkin::Apply(const std::string& skinId) {
    const SkinLook& look = SkinLooks::Of(GetEngine()).Look(skinId);
    _skinId = skinId;
    engine::GameObject& root = GetGameObject();
    if (auto* hull = Part(root, HullName)) hull->SharedMaterial = look.Hull;
    if (auto* turret = Part(root, TurretName)) turret->SharedMaterial = look.Turret;
    for (const char* gun : {"Gun", "Barrel"})
        if (auto* part = Part(root, gun)) part->SharedMaterial = look.Gun;
    for (const char* side : {"TrackLeft", "TrackRight"})
        if (auto* track = Part(root, side); track && track->SharedMaterial) {
            // The tracks' materials are edited, not replaced: the prefab gives each track its own,
            // and its animator scrolls that very instance, so a swapped one would stand still.
            track->SharedMaterial->MainColor = look.TrackColor;
            track->SharedMaterial->Lit = !look.Glow;
        }
}

void TankSkin::Start() {
    auto* players = GetEngine().FindObjectOfType<PlayerModelService>(true);
    SkinsModel* skins = players ? players->SkinsModel.get() : nullptr;
    Apply(skins ? skins->ActiveSkinId : SkinLooks::DefaultSkinId);
    // A non-zero id means already subscribed; a second subscription would apply each change twice
    // and leave one id lost.
    if (!skins || _subscription) return;
    _players = players;
    // Lets the handler do nothing if the event fires after this component is gone.
    engine::Ref<TankSkin> self(this);
    _subscription = skins->SkinChangedEvent.Subscribe([self](const std::string& id) {
        if (auto* skin = self.Get()) skin->Apply(id);
    });
}

void TankSkin::OnDestroy() {
    // The service's memory outlives every destroy hook of its frame, so this is safe in a scene
    // teardown too.
    if (auto* players = _players.Get(); players && players->SkinsModel && _subscription)
        players->SkinsModel->SkinChangedEvent.Unsubscribe(_subscription);
    _subscription = 0;
}

}  // namespace bexmoor
