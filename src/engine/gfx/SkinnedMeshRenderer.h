#pragma once
// SkinnedMeshRenderer: draws a mesh with blend shapes mixed in on the CPU. Each shape has a
// weight from 0 (absent) to 100 (fully applied); the drawn vertices are the base plus every
// shape's offsets times weight / 100. The blended copy is rebuilt only when a weight changed.
#include <memory>
#include <vector>

#include "engine/gfx/Mesh.h"
#include "engine/gfx/Renderer.h"

namespace engine {

class SkinnedMeshRenderer : public Renderer {
public:
    SkinnedMeshRenderer() = default;
    SkinnedMeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material);

    const std::shared_ptr<Mesh>& SharedMesh() const { return _mesh; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh);

    // Sets shape `index` to `weight` (clamped to 0..100). An index the mesh does not have throws.
    void SetBlendShapeWeight(int index, float weight);
    float GetBlendShapeWeight(int index) const;
    // The mesh as drawn now (blended; the shared mesh itself when every weight is 0).
    const Mesh& BakedMesh();

    void Collect(const Camera& camera, RenderList& list) override;

private:
    void CheckIndex(int index, const char* what) const;
    std::shared_ptr<Mesh> _mesh;
    std::vector<float> _weights;
    Mesh _baked{"Baked"};
    bool _dirty = true;
    bool _anyWeight = false;
    std::uint64_t _bakedFromVersion = ~0ull;
};

}  // namespace engine
