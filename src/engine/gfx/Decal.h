#pragma once
// Decal: a texture laid onto the ground below its object (track marks, scorch marks). It covers
// Size.x by Size.y world units centred on the object, turned with the object's heading, and is
// drawn over opaque surfaces with its alpha scaled by Fade (1 = fully visible, 0 = invisible).
#include <memory>

#include <glm/glm.hpp>

#include "engine/gfx/Mesh.h"
#include "engine/gfx/Renderer.h"

namespace engine {

class Decal : public Renderer {
public:
    Decal();

    std::shared_ptr<Texture2D> DecalTexture;
    glm::vec2 Size{0.5f, 0.5f};
    Color DecalColor = Color::White();
    float Fade = 1.f;
    // Height above the object's position where the mark is laid (a hair above the ground).
    float Lift = 0.01f;

    void Collect(const Camera& camera, RenderList& list) override;

private:
    std::shared_ptr<Mesh> _quad;
};

}  // namespace engine
