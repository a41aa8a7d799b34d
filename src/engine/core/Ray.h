#pragma once
// Ray: an origin and a unit direction in world space. Shared by cameras (screen point to ray),
// physics ray casts and pointer routing, so it lives beside the transform.
#include <glm/glm.hpp>

namespace engine {

struct Ray {
    glm::vec3 Origin{0.f};
    glm::vec3 Direction{0.f, 0.f, 1.f};

    Ray() = default;
    // A ray from `origin` along `direction` (normalized here; a zero direction keeps +Z).
    Ray(glm::vec3 origin, glm::vec3 direction) : Origin(origin) {
        float len = glm::length(direction);
        if (len > 0.f) Direction = direction / len;
    }
    // The point `distance` along the ray.
    glm::vec3 GetPoint(float distance) const { return Origin + Direction * distance; }
};

}  // namespace engine
