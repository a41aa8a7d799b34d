#pragma once
// MeshBuilder: accumulates the pieces procedural meshes are made of - convex faces, boxes,
// convex solids, lathed (turned) solids and spheres - with outward winding and flat or smooth
// normals, then builds a Mesh. All solids it makes are closed.
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/gfx/Mesh.h"

namespace engine {

class MeshBuilder {
public:
    // Texture coordinates of flat faces are the face's own position scaled by this (per unit).
    float UvScale = 1.f;
    Color VertexColor = Color::White();

    // One flat convex polygon (points in any order, coplanar); wound to face away from `inside`.
    void ConvexFace(std::vector<glm::vec3> points, glm::vec3 inside);
    // The convex solid spanned by faces given as point lists around `center`.
    void ConvexSolid(const std::vector<std::vector<glm::vec3>>& faces, glm::vec3 center);
    // An axis-aligned box by corners, optionally turned about `pivot` by `rotation`.
    void Box(glm::vec3 min, glm::vec3 max, glm::quat rotation = glm::quat(1, 0, 0, 0),
             glm::vec3 pivot = glm::vec3(0.f));
    // A box with its twelve edges chamfered by `bevel` (< half the smallest side).
    void BevelledBox(glm::vec3 min, glm::vec3 max, float bevel);
    // A prism: a convex outline in the XY plane (counter-clockwise seen from -Z), extruded along Z
    // between z0 and z1, then placed by `m`.
    void Prism(const std::vector<glm::vec2>& outline, float z0, float z1, const glm::mat4& m = glm::mat4(1.f));
    // A solid of revolution about +Y through (radius, y) points from bottom to top, capped at
    // both ends; smooth sides. `segments` around (at least 3); placed by `m`.
    void Lathe(const std::vector<glm::vec2>& profile, int segments, const glm::mat4& m = glm::mat4(1.f));
    void Sphere(glm::vec3 center, float radius, int rings, int segments);

    // The accumulated geometry as a mesh.
    std::shared_ptr<Mesh> Build(std::string name) const;
    // Appends what another builder holds (placed by `m`).
    void Append(const MeshBuilder& other, const glm::mat4& m = glm::mat4(1.f));

private:
    std::uint32_t Add(glm::vec3 p, glm::vec3 n, glm::vec2 uv);
    std::vector<glm::vec3> _vertices;
    std::vector<glm::vec3> _normals;
    std::vector<glm::vec2> _uv;
    std::vector<Color> _colors;
    std::vector<std::uint32_t> _triangles;
};

}  // namespace engine
