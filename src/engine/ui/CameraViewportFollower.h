#pragma once
// CameraViewportFollower: makes a camera draw into the screen rectangle of a UI panel - a
// picture-in-picture view that moves, slides and resizes with the panel. Every LateUpdate (after
// the tweens of the frame moved the panel) it lays the UI out, takes the panel's world rectangle
// (screen pixels under an overlay canvas) and sets it as the camera's viewport. The camera is
// switched off while the panel is inactive, entirely off the screen or empty, and while the
// follower itself is disabled; it is switched on again as soon as the panel shows.
//
// The camera picture is drawn before the UI, so the panel's own graphics lie on top of it: give
// the panel a frame (a sliced sprite with a transparent centre, or no image at all) and keep
// captions small.
//
//   auto* follower = hud->AddComponent<engine::CameraViewportFollower>();
//   follower->SetCamera(sideCamera);
//   follower->SetPanel(&panel->GetRectTransform());
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Rect.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Camera;
class RectTransform;

class CameraViewportFollower : public Component {
public:
    // The camera that draws into the panel; the follower owns its enabled switch from now on.
    void SetCamera(Camera* camera) { _camera = camera; }
    Camera* TargetCamera() const { return _camera.Get(); }
    // The panel to follow; without one, the RectTransform of this object (if it has one).
    void SetPanel(RectTransform* panel) { _panel = panel; }
    RectTransform* Panel() const;

    // Lays the UI out and fits the camera to the panel now (LateUpdate does this every frame).
    void Follow();
    // A rectangle of screen pixels as a viewport in fractions of a `screen`-sized screen.
    static Rect NormalizedViewport(const Rect& pixels, glm::ivec2 screen);
    // Whether a panel at `pixels` shows any part of itself on a `screen`-sized screen.
    static bool IsOnScreen(const Rect& pixels, glm::ivec2 screen);

    void LateUpdate() override;
    void OnDisable() override;

private:
    Ref<Camera> _camera;
    Ref<RectTransform> _panel;
};

}  // namespace engine
