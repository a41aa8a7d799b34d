#pragma once
// What pointer receivers are told: where the pointer is, where it was pressed, how far it moved
// this frame, and what it is over (a UI graphic or a scene collider) with the world point it hit.
// Screen positions are pixels, top-left origin, y down.
#include <glm/glm.hpp>

#include "engine/core/Ref.h"

namespace engine {

class GameObject;

struct PointerRaycastResult {
    // The object hit (a UI graphic's object, or a collider's), null for nothing.
    Ref<engine::GameObject> GameObject;
    // The hit point: on the collider for scene hits; on the graphic's plane for UI hits.
    glm::vec3 WorldPosition{0.f};
    glm::vec3 WorldNormal{0.f};
    // Distance from the camera (scene hits); 0 for UI hits.
    float Distance = 0.f;
    glm::vec2 ScreenPosition{0.f};
    // Whether the UI ray caster produced it (UI hits stop the scene ray).
    bool FromUi = false;

    bool IsValid() const { return GameObject.Get() != nullptr; }
};

class PointerEventData {
public:
    // Fingers use their finger id; the mouse's primary button is MouseButtonId.
    static constexpr int MouseButtonId = -1;

    int PointerId = MouseButtonId;
    glm::vec2 Position{0.f};
    glm::vec2 PressPosition{0.f};
    // Movement since the last frame.
    glm::vec2 Delta{0.f};
    // What the pointer is over this frame, and what it was over when pressed.
    PointerRaycastResult PointerCurrentRaycast;
    PointerRaycastResult PointerPressRaycast;
    // The object that took the press (pointer down or click), the object first hit by the press,
    // and the object receiving drag events.
    Ref<engine::GameObject> PointerPress;
    Ref<engine::GameObject> RawPointerPress;
    Ref<engine::GameObject> PointerDrag;
    bool Dragging = false;
    bool EligibleForClick = false;
    // Whether the drag waits for the drag threshold (a potential-drag receiver may turn it off).
    bool UseDragThreshold = true;
    int ClickCount = 0;
    // Unscaled time of the last click.
    double ClickTime = 0.0;

    bool IsPointerMoving() const { return Delta.x != 0.f || Delta.y != 0.f; }
    // A receiver marks the event handled (informational: routing does not stop).
    void Use() { _used = true; }
    bool IsUsed() const { return _used; }
    void Reset() { _used = false; }

private:
    bool _used = false;
};

}  // namespace engine
