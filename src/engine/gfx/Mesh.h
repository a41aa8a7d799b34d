#pragma once
// Mesh: triangles with per-vertex positions, normals, texture coordinates and optional colours,
// plus blend shapes (per-vertex position and normal offsets that a renderer mixes in by weight).
// Triangles wind so that cross(b - a, c - a) points out of the surface. Meshes are shared things
// (std::shared_ptr); a change bumps Version() so the renderer re-uploads.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/gfx/Color.h"

namespace engine {

struct Bounds {
    glm::vec3 Min{0.f};
    glm::vec3 Max{0.f};
    glm::vec3 Center() const { return (Min + Max) * 0.5f; }
    glm::vec3 Size() const { return Max - Min; }
    // The box of this box's eight corners under `m`.
    Bounds Transformed(const glm::mat4& m) const;
};

struct BlendShape {
    std::string Name;
    std::vector<glm::vec3> DeltaVertices;
    std::vector<glm::vec3> DeltaNormals;  // empty: normals unchanged
};

class Mesh {
public:
    explicit Mesh(std::string name = "Mesh");
    static std::shared_ptr<Mesh> Create(std::string name = "Mesh") { return std::make_shared<Mesh>(std::move(name)); }

    std::string Name;

    const std::vector<glm::vec3>& Vertices() const { return _vertices; }
    const std::vector<glm::vec3>& Normals() const { return _normals; }
    const std::vector<glm::vec2>& Uv() const { return _uv; }
    const std::vector<Color>& Colors() const { return _colors; }
    const std::vector<std::uint32_t>& Triangles() const { return _triangles; }
    std::size_t VertexCount() const { return _vertices.size(); }

    // Sets the whole geometry at once. Normals, UVs and colours may be empty (normals are then
    // computed; UVs default to 0; colours to white) or must match the vertex count; indices come
    // in threes and must name existing vertices. Existing blend shapes must still fit.
    void SetGeometry(std::vector<glm::vec3> vertices, std::vector<std::uint32_t> triangles,
                     std::vector<glm::vec3> normals = {}, std::vector<glm::vec2> uv = {},
                     std::vector<Color> colors = {});
    // Per-vertex normals as the area-weighted average of the faces around each vertex.
    void RecalculateNormals();
    Bounds GetBounds() const { return _bounds; }

    // Adds a blend shape whose offsets match the vertex count; returns its index.
    int AddBlendShape(std::string name, std::vector<glm::vec3> deltaVertices, std::vector<glm::vec3> deltaNormals = {});
    int BlendShapeCount() const { return int(_blendShapes.size()); }
    const BlendShape& GetBlendShape(int index) const;
    // The index of the shape with this name, or -1.
    int GetBlendShapeIndex(const std::string& name) const;
    void ClearBlendShapes();

    // Appends `other` transformed by `m` (normals by its inverse transpose); blend shapes of
    // either are dropped unless both have the same shapes by name.
    void Append(const Mesh& other, const glm::mat4& m = glm::mat4(1.f));

    std::uint64_t Version() const { return _version; }
    // Unique among all meshes of the process; never reused (the renderer's cache key).
    std::uint64_t Id() const { return _id; }

private:
    void Touch();
    std::vector<glm::vec3> _vertices;
    std::vector<glm::vec3> _normals;
    std::vector<glm::vec2> _uv;
    std::vector<Color> _colors;
    std::vector<std::uint32_t> _triangles;
    std::vector<BlendShape> _blendShapes;
    Bounds _bounds;
    std::uint64_t _version = 0;
    std::uint64_t _id;
};

}  // namespace engine
