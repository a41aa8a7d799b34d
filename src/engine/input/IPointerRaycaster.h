#pragma once
// The hook through which the UI toolkit takes part in pointer routing: pointers are ray-cast
// against the UI first, and only a pointer the UI does not stop goes on into the scene.
#include <glm/glm.hpp>
#include <optional>

#include "engine/input/PointerEventData.h"

namespace engine {

class IPointerRaycaster {
public:
    virtual ~IPointerRaycaster() = default;
    // The topmost UI element under `screenPosition` (pixels, top-left origin) that takes ray
    // casts, or none to let the pointer through. Set FromUi on the result.
    virtual std::optional<PointerRaycastResult> RaycastPointer(glm::vec2 screenPosition) = 0;
};

}  // namespace engine
