#pragma once
// MeshRenderer: draws a mesh with a material at its object's transform.
#include <memory>

#include "engine/gfx/Mesh.h"
#include "engine/gfx/Renderer.h"

namespace engine {

class MeshRenderer : public Renderer {
public:
    MeshRenderer() = default;
    MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material) : SharedMesh(std::move(mesh)) {
        SharedMaterial = std::move(material);
    }
    std::shared_ptr<Mesh> SharedMesh;

    void Collect(const Camera& camera, RenderList& list) override;
};

}  // namespace engine
