/*
 * Mixes weighted shape offsets into a copy of the shared mesh and submits the result for drawing.
 * The setters mark the cached copy dirty, and Collect goes through BakedMesh, which brings it up
 * to date first. The render list receives the mesh and material by address, so both must stay
 * alive until the list has been used.
 */
#include "engine/gfx/SkinnedMeshRenderer.h"

#include <algorithm>
#include <string>

#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/RenderList.h"

namespace engine {

SkinnedMeshRenderer::SkinnedMeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material) {
    SetSharedMesh(std::move(mesh));
    SharedMaterial = std::move(material);
}

void SkinnedMeshRenderer::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
    _mesh = std::move(mesh);
    // One weight per shape, all starting at zero; weights set for the previous mesh are lost.
    _weights.assign(_mesh ? std::size_t(_mesh->BlendShapeCount()) : 0u, 0.f);
    _anyWeight = false;
    _dirty = true;
}

void SkinnedMeshRenderer::CheckIndex(int index, const char* what) const {
    int count = _mesh ? _mesh->BlendShapeCount() : 0;
    if (index < 0 || index >= count)
        throw ArgumentOutOfRangeException(
            "index", std::string("SkinnedMeshRenderer::") + what + ": '" + GetGameObject().Name() + "' has " +
                         std::to_string(count) + " blend shapes; there is no index " + std::to_string(index) + ".");
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    CheckIndex(index, "SetBlendShapeWeight");
    // The mesh may have gained shapes since it was set; the new ones start at 0.
    if (std::size_t(index) >= _weights.size()) _weights.resize(std::size_t(_mesh->BlendShapeCount()), 0.f);
    weight = std::clamp(weight, 0.f, 100.f);
    // Compared after clamping, so setting 120 twice stores 100 once and causes a single rebuild.
    if (_weights[std::size_t(index)] == weight) return;
    _weights[std::size_t(index)] = weight;
    _dirty = true;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    CheckIndex(index, "GetBlendShapeWeight");
    return std::size_t(index) < _weights.size() ? _weights[std::size_t(index)] : 0.f;
}

const Mesh& SkinnedMeshRenderer::BakedMesh() {
    if (!_mesh) throw InvalidOperationException("SkinnedMeshRenderer::BakedMesh: no mesh is set.");
    if (_weights.size() != std::size_t(_mesh->BlendShapeCount())) {
        _weights.resize(std::size_t(_mesh->BlendShapeCount()), 0.f);
        _dirty = true;
    }
    // A new mesh version forces a rebuild even when _dirty is false, since edits to the shared
    // mesh do not pass through this class.
    if (!_dirty && _bakedFromVersion == _mesh->Version()) return _anyWeight ? _baked : *_mesh;
    _dirty = false;
    _bakedFromVersion = _mesh->Version();
    _anyWeight = std::any_of(_weights.begin(), _weights.end(), [](float w) { return w > 0.f; });
    if (!_anyWeight) return *_mesh;
    // Starts from the unblended base each time, so offsets do not pile up from one bake to the
    // next.
    std::vector<glm::vec3> vertices = _mesh->Vertices();
    std::vector<glm::vec3> normals = _mesh->Normals();
    bool normalsMoved = false;
    for (int s = 0; s < _mesh->BlendShapeCount(); ++s) {
        // Weight 25 adds a quarter of each offset. Weights are not balanced against each other:
        // two shapes at 100 both apply in full.
        float k = _weights[std::size_t(s)] / 100.f;
        if (k <= 0.f) continue;
        const BlendShape& shape = _mesh->GetBlendShape(s);
        for (std::size_t i = 0; i < vertices.size(); ++i) vertices[i] += shape.DeltaVertices[i] * k;
        if (!shape.DeltaNormals.empty()) {
            normalsMoved = true;
            for (std::size_t i = 0; i < normals.size(); ++i) normals[i] += shape.DeltaNormals[i] * k;
        }
    }
    // Adding offsets changes the normals' length. One that cancels out to zero has no direction to
    // normalize, so it points up instead.
    if (normalsMoved)
        for (auto& n : normals) n = glm::length(n) > 0.f ? glm::normalize(n) : glm::vec3(0, 1, 0);
    _baked.Name = _mesh->Name + " (blended)";
    _baked.SetGeometry(std::move(vertices), _mesh->Triangles(), std::move(normals), _mesh->Uv(), _mesh->Colors());
    return _baked;
}

void SkinnedMeshRenderer::Collect(const Camera&, RenderList& list) {
    if (!_mesh || !SharedMaterial) return;
    list.Submit({&BakedMesh(), GetTransform().LocalToWorldMatrix(), SharedMaterial.get()}, RenderList::OpaquePass);
}

}  // namespace engine
