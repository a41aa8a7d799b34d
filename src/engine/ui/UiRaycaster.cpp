/*
 * Finds what lies under a screen point by walking the UI pass's list of visible graphics
 * backwards, since that list is recorded back to front. RaycastAll does the work, Raycast keeps
 * its first hit, and RaycastPointer repacks that hit for the input side.
 */
#include "engine/ui/UiRaycaster.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"

namespace engine {

std::vector<UiRaycastHit> UiRaycaster::RaycastAll(glm::vec2 point) {
    // The layout may have changed since the last pass (a screen just built, a panel moved).
    _ui.UpdateLayout();
    std::vector<UiRaycastHit> hits;
    const auto& visible = _ui.VisibleGraphics();
    for (auto it = visible.rbegin(); it != visible.rend(); ++it) {
        Graphic* g = it->Target.Get();
        // The recorded list also holds graphics with RaycastTarget off, because they are still
        // drawn; they are dropped here.
        if (!g || g->IsDestroyed() || !g->RaycastTarget || !g->IsActiveAndEnabled()) continue;
        if (!it->Groups.BlocksRaycasts) continue;
        if (!g->HitTest(point)) continue;
        UiRaycastHit hit;
        hit.Target = g;
        hit.Object = &g->GetGameObject();
        hit.OwnerCanvas = it->OwnerCanvas.Get();
        hit.ScreenPosition = point;
        hit.WorldPosition = {point, g->GetTransform().Position().z};
        // Counts the hits accepted so far, so graphics that were skipped leave no gap in the
        // depths.
        hit.Depth = static_cast<int>(hits.size());
        hits.push_back(hit);
    }
    return hits;
}

std::optional<UiRaycastHit> UiRaycaster::Raycast(glm::vec2 point) {
    auto hits = RaycastAll(point);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

}  // namespace engine

namespace engine {

std::optional<PointerRaycastResult> UiRaycaster::RaycastPointer(glm::vec2 screenPosition) {
    // Goes through the full RaycastAll, so a pointer query can itself run a layout pass.
    auto hit = Raycast(screenPosition);
    if (!hit) return std::nullopt;
    PointerRaycastResult result;
    result.GameObject = hit->Object;
    result.WorldPosition = hit->WorldPosition;
    result.WorldNormal = {0.f, 0.f, -1.f};  // the UI plane faces the viewer
    result.ScreenPosition = screenPosition;
    result.FromUi = true;
    return result;
}

}  // namespace engine
