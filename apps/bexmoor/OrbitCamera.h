#pragma once
// OrbitCamera: keeps its object on a sphere around a target point, looking at it, turning slowly
// by itself; a drag turns it by hand (horizontal: around, vertical: up and down).
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace bexmoor {

class OrbitCamera : public engine::Component {
public:
    glm::vec3 Target{0.f, 0.6f, 0.f};
    float Distance = 15.f;
    float Yaw = 200.f;      // degrees about +Y; 0 = the camera south of the target looking north (+Z)
    float Pitch = 36.f;     // degrees above the horizon
    float AutoSpeed = 6.f;  // degrees per second while nobody drags
    float DragDegreesPerPixel = 0.3f;

    // Turns by a drag of `pixels` (screen pixels, y down) and pauses the automatic turn briefly.
    void Drag(glm::vec2 pixels);
    void Start() override { Place(); }
    void LateUpdate() override;

private:
    void Place();
    float _idle = 10.f;  // seconds since the last drag
};

}  // namespace bexmoor
