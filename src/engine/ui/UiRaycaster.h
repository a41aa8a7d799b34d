#pragma once
// UiRaycaster: what the pointer touches on the UI - the topmost graphic that takes ray casts under
// a screen point. Canvases are met front to back (overlay above camera canvases, higher sorting
// order first) and, inside a canvas, the last-drawn graphic first. A graphic counts when it is
// enabled, its object active, RaycastTarget on, the point inside its rectangle, and every canvas
// group above it blocks ray casts; anything else lets the pointer through to what lies below.
#include <glm/glm.hpp>
#include <optional>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/input/IPointerRaycaster.h"

namespace engine {

class Canvas;
class GameObject;
class Graphic;
class UiSystem;

struct UiRaycastHit {
    Graphic* Target = nullptr;
    GameObject* Object = nullptr;
    Canvas* OwnerCanvas = nullptr;
    glm::vec2 ScreenPosition{0.f};
    // World (screen-pixel) position of the point on the graphic's plane.
    glm::vec3 WorldPosition{0.f};
    // 0 for the topmost hit, 1 for the one below it, ...
    int Depth = 0;
};

class UiRaycaster : public IPointerRaycaster {
public:
    explicit UiRaycaster(UiSystem& ui) : _ui(ui) {}
    // The pointer routing's hook: the topmost hit as a pointer ray-cast result.
    std::optional<PointerRaycastResult> RaycastPointer(glm::vec2 screenPosition) override;
    // The topmost hit at a screen point (pixels, top-left origin), or none.
    std::optional<UiRaycastHit> Raycast(glm::vec2 screenPoint);
    // Every hit at the point, topmost first.
    std::vector<UiRaycastHit> RaycastAll(glm::vec2 screenPoint);

private:
    UiSystem& _ui;
};

}  // namespace engine
