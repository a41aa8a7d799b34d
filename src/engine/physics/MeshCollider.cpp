/*
 * Turns a shared triangle mesh into a Bullet triangle shape and answers texture lookups for hits
 * on it. CreateShape copies scaled vertices and indices into members that Bullet reads in place,
 * so these must stay unchanged for as long as the shape is in use. TextureCoordAt reads the same
 * scaled vertices and therefore needs a CreateShape call for the current mesh first.
 */
#include "engine/physics/MeshCollider.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

namespace engine {

MeshCollider::MeshCollider() = default;

MeshCollider::MeshCollider(std::shared_ptr<const CollisionMesh> mesh) { SetMesh(std::move(mesh)); }

MeshCollider::~MeshCollider() = default;

void MeshCollider::SetMesh(std::shared_ptr<const CollisionMesh> mesh) {
    // Validation comes before the assignment, so a malformed mesh throws and leaves the old one in
    // place.
    if (mesh) mesh->Validate();
    _mesh = std::move(mesh);
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> MeshCollider::CreateShape(glm::vec3 scale) {
    if (!_mesh || _mesh->TriangleCount() == 0) return nullptr;
    // The scale is baked into a private copy of the vertices, so ray hits map straight back to
    // triangles of the mesh.
    _scaled.clear();
    _scaled.reserve(_mesh->Vertices.size());
    for (glm::vec3 v : _mesh->Vertices) _scaled.push_back(v * scale);
    _indices.assign(_mesh->Indices.begin(), _mesh->Indices.end());
    btIndexedMesh part;
    part.m_numTriangles = _mesh->TriangleCount();
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(_indices.data());
    part.m_triangleIndexStride = 3 * sizeof(int);
    part.m_numVertices = static_cast<int>(_scaled.size());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(_scaled.data());
    part.m_vertexStride = sizeof(glm::vec3);
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    auto arrays = std::make_unique<btTriangleIndexVertexArray>();
    arrays->addIndexedMesh(part, PHY_INTEGER);
    // The constructor builds its tree from the arrays at once, so they must be filled by now.
    auto shape = std::make_unique<btBvhTriangleMeshShape>(arrays.get(), true);
    // The shape keeps only a pointer to the arrays; this member owns them.
    _arrays = std::move(arrays);
    return shape;
}

bool MeshCollider::TextureCoordAt(int triangle, glm::vec3 p, glm::vec2& uv) const {
    if (!_mesh || _mesh->Uvs.empty() || triangle < 0 || triangle >= _mesh->TriangleCount()) return false;
    const auto* idx = &_mesh->Indices[std::size_t(triangle) * 3];
    glm::vec3 a = _scaled[idx[0]], b = _scaled[idx[1]], c = _scaled[idx[2]];
    // Barycentric coordinates of p in the triangle (p lies on its plane up to rounding).
    glm::vec3 v0 = b - a, v1 = c - a, v2 = p - a;
    float d00 = glm::dot(v0, v0), d01 = glm::dot(v0, v1), d11 = glm::dot(v1, v1);
    float d20 = glm::dot(v2, v0), d21 = glm::dot(v2, v1);
    float denom = d00 * d11 - d01 * d01;
    // A triangle without area has no barycentric coordinates, so uv is left untouched.
    if (denom == 0.f) return false;
    // For a = (0, 0, 0), b = (2, 0, 0), c = (0, 0, 2) and p = (1, 0, 0.5), denom is 16, w1 is 8 /
    // 16 = 0.5, w2 is 4 / 16 = 0.25 and w0 is the remaining 0.25.
    float w1 = (d11 * d20 - d01 * d21) / denom;
    float w2 = (d00 * d21 - d01 * d20) / denom;
    float w0 = 1.f - w1 - w2;
    uv = w0 * _mesh->Uvs[idx[0]] + w1 * _mesh->Uvs[idx[1]] + w2 * _mesh->Uvs[idx[2]];
    return true;
}

}  // namespace engine
