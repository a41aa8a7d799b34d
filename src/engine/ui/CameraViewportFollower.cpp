#include "engine/ui/CameraViewportFollower.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine {

RectTransform* CameraViewportFollower::Panel() const {
    if (_panel) return _panel.Get();
    return dynamic_cast<RectTransform*>(&GetTransform());
}

Rect CameraViewportFollower::NormalizedViewport(const Rect& pixels, glm::ivec2 screen) {
    const float w = float(std::max(screen.x, 1)), h = float(std::max(screen.y, 1));
    return {pixels.X / w, pixels.Y / h, pixels.Width / w, pixels.Height / h};
}

bool CameraViewportFollower::IsOnScreen(const Rect& pixels, glm::ivec2 screen) {
    return pixels.Width > 0.f && pixels.Height > 0.f &&
           pixels.Overlaps(Rect(0.f, 0.f, float(screen.x), float(screen.y)));
}

void CameraViewportFollower::Follow() {
    Camera* camera = _camera.Get();
    if (!camera || camera->IsDestroyed()) return;
    RectTransform* panel = Panel();
    if (!panel || panel->GetGameObject().IsDestroyed() || !panel->GetGameObject().ActiveInHierarchy()) {
        camera->SetEnabled(false);
        return;
    }
    // The UI pass proper runs at render time, after this hook: lay out now so that the camera
    // follows this frame's panel, not last frame's (and fits on the very first frame).
    UiSystem::Of(GetEngine()).UpdateLayout();
    const Screen& screen = Screen::Of(GetEngine());
    const glm::ivec2 size{screen.Width(), screen.Height()};
    const Rect pixels = panel->WorldRect();
    const bool visible = IsOnScreen(pixels, size);
    // Partly off the screen stays as it is: the renderer cuts the picture at the edge instead of
    // squeezing it into the visible part.
    if (visible) camera->SetViewport(NormalizedViewport(pixels, size));
    camera->SetEnabled(visible);
}

void CameraViewportFollower::LateUpdate() { Follow(); }

void CameraViewportFollower::OnDisable() {
    // Nothing keeps the camera on the panel any more; a stray full-size picture would be worse.
    if (Camera* camera = _camera.Get(); camera && !camera->IsDestroyed()) camera->SetEnabled(false);
}

}  // namespace engine
