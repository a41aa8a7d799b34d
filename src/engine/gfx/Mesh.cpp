/*
 * Holds triangle geometry and keeps its per-vertex arrays the same length, which Append and the
 * normal calculation rely on when they index them together. SetGeometry checks its input and
 * replaces everything, while Append adds another mesh to the end. Both finish in Touch, which
 * raises the version and refits the bounds. Blend shape edits raise only the version, because the
 * bounds cover the unblended vertices.
 */
#include "engine/gfx/Mesh.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "engine/core/Exceptions.h"

namespace engine {

namespace {
// Atomic, so meshes constructed on different threads still draw different ids.
std::atomic<std::uint64_t> gNextMeshId{1};
}

Mesh::Mesh(std::string name) : Name(std::move(name)), _id(gNextMeshId++) {}

Bounds Bounds::Transformed(const glm::mat4& m) const {
    // Starts inside out so that the first corner replaces both limits.
    Bounds out{glm::vec3(1e30f), glm::vec3(-1e30f)};
    for (int i = 0; i < 8; ++i) {
        // The three bits of i pick the sides: i = 5 takes Max.x, Min.y and Max.z.
        glm::vec3 corner((i & 1) ? Max.x : Min.x, (i & 2) ? Max.y : Min.y, (i & 4) ? Max.z : Min.z);
        glm::vec3 p = glm::vec3(m * glm::vec4(corner, 1.f));
        out.Min = glm::min(out.Min, p);
        out.Max = glm::max(out.Max, p);
    }
    return out;
}

void Mesh::Touch() {
    ++_version;
    if (_vertices.empty()) {
        _bounds = {};
        return;
    }
    // Seeded from a real vertex; starting from a zero box would stretch the bounds to the origin.
    _bounds = {_vertices[0], _vertices[0]};
    for (const auto& v : _vertices) {
        _bounds.Min = glm::min(_bounds.Min, v);
        _bounds.Max = glm::max(_bounds.Max, v);
    }
}

// All checks run before the first member is assigned, so a throw leaves the mesh as it was.
void Mesh::SetGeometry(std::vector<glm::vec3> vertices, std::vector<std::uint32_t> triangles,
                       std::vector<glm::vec3> normals, std::vector<glm::vec2> uv, std::vector<Color> colors) {
    const std::size_t n = vertices.size();
    auto fits = [n](std::size_t count, const char* what) {
        // A count of zero passes as "not given" and is filled in below.
        if (count != 0 && count != n)
            throw ArgumentException(std::string("Mesh::SetGeometry: ") + what + " has " + std::to_string(count) +
                                        " entries for " + std::to_string(n) + " vertices.",
                                    what);
    };
    fits(normals.size(), "normals");
    fits(uv.size(), "uv");
    fits(colors.size(), "colors");
    if (triangles.size() % 3 != 0)
        throw ArgumentException(
            "Mesh::SetGeometry: the index count " + std::to_string(triangles.size()) + " is not a multiple of 3.",
            "triangles");
    for (auto i : triangles)
        if (i >= n)
            throw ArgumentException("Mesh::SetGeometry: index " + std::to_string(i) + " names no vertex (" +
                                        std::to_string(n) + " vertices).",
                                    "triangles");
    // Shapes survive a geometry change, so their offsets must still pair up with the vertices one
    // to one.
    for (const auto& s : _blendShapes)
        if (s.DeltaVertices.size() != n)
            throw InvalidOperationException("Mesh::SetGeometry: blend shape '" + s.Name +
                                            "' no longer fits the vertex count; clear the blend shapes first.");
    _vertices = std::move(vertices);
    _triangles = std::move(triangles);
    _uv = uv.empty() ? std::vector<glm::vec2>(n, glm::vec2(0.f)) : std::move(uv);
    _colors = colors.empty() ? std::vector<Color>(n, Color::White()) : std::move(colors);
    _normals = std::move(normals);
    // RecalculateNormals ends in Touch itself, so either branch raises the version once.
    if (_normals.empty())
        RecalculateNormals();
    else
        Touch();
}

void Mesh::RecalculateNormals() {
    _normals.assign(_vertices.size(), glm::vec3(0.f));
    for (std::size_t t = 0; t + 2 < _triangles.size(); t += 3) {
        auto a = _triangles[t], b = _triangles[t + 1], c = _triangles[t + 2];
        glm::vec3 face = glm::cross(_vertices[b] - _vertices[a], _vertices[c] - _vertices[a]);  // length = 2 x area
        // Left unnormalised on purpose: a triangle of area 2 pulls on the shared normal twice as
        // hard as one of area 1.
        _normals[a] += face;
        _normals[b] += face;
        _normals[c] += face;
    }
    for (auto& nrm : _normals) {
        float len = glm::length(nrm);
        // A vertex that no triangle uses, or whose faces cancel out, has a zero sum and gets
        // straight up instead of a division by zero.
        nrm = len > 0.f ? nrm / len : glm::vec3(0, 1, 0);
    }
    Touch();
}

int Mesh::AddBlendShape(std::string name, std::vector<glm::vec3> deltaVertices, std::vector<glm::vec3> deltaNormals) {
    // Normal offsets may be left out, but if given they need one per vertex as well.
    if (deltaVertices.size() != _vertices.size() || (!deltaNormals.empty() && deltaNormals.size() != _vertices.size()))
        throw ArgumentException("Mesh::AddBlendShape: shape '" + name + "' needs one offset per vertex (" +
                                    std::to_string(_vertices.size()) + ").",
                                "deltaVertices");
    _blendShapes.push_back({std::move(name), std::move(deltaVertices), std::move(deltaNormals)});
    ++_version;
    return int(_blendShapes.size()) - 1;
}

const BlendShape& Mesh::GetBlendShape(int index) const {
    if (index < 0 || index >= BlendShapeCount())
        throw ArgumentOutOfRangeException("index", "Mesh '" + Name + "' has " + std::to_string(BlendShapeCount()) +
                                                       " blend shapes; there is no index " + std::to_string(index) +
                                                       ".");
    return _blendShapes[std::size_t(index)];
}

int Mesh::GetBlendShapeIndex(const std::string& name) const {
    for (std::size_t i = 0; i < _blendShapes.size(); ++i)
        if (_blendShapes[i].Name == name) return int(i);
    return -1;
}

void Mesh::ClearBlendShapes() {
    _blendShapes.clear();
    ++_version;
}

// Settles the blend shapes first, while _vertices still holds only the old vertices, then adds the
// vertices and the shifted indices.
void Mesh::Append(const Mesh& other, const glm::mat4& m) {
    const std::size_t base = _vertices.size();
    // Normals need the inverse transpose to stay perpendicular under uneven scale: with x doubled,
    // (1, 1, 0) becomes (0.5, 1, 0) before normalising. The matrix must be invertible.
    glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
    // Shapes are matched by position in the list, so the same names in another order do not count
    // as equal.
    bool keepShapes = _blendShapes.size() == other._blendShapes.size() && (base == 0 || !_blendShapes.empty());
    for (std::size_t i = 0; keepShapes && i < _blendShapes.size(); ++i)
        keepShapes = _blendShapes[i].Name == other._blendShapes[i].Name;
    // An empty mesh takes over the other's shape names with empty offset lists, which the loop
    // below then fills.
    if (base == 0 && !other._blendShapes.empty()) {
        _blendShapes.clear();
        for (const auto& s : other._blendShapes) _blendShapes.push_back({s.Name, {}, {}});
        keepShapes = true;
    }
    if (keepShapes) {
        for (std::size_t s = 0; s < _blendShapes.size(); ++s) {
            const auto& src = other._blendShapes[s];
            auto& dst = _blendShapes[s];
            bool normals = !src.DeltaNormals.empty() || !dst.DeltaNormals.empty();
            // If only the other mesh has normal offsets, the vertices already here first get
            // zeros, so that the new ones line up with their own vertices.
            if (normals) dst.DeltaNormals.resize(base, glm::vec3(0.f));
            for (std::size_t i = 0; i < other._vertices.size(); ++i) {
                // Offsets are directions, so the 3 x 3 part is used and the translation is left
                // out.
                dst.DeltaVertices.push_back(glm::mat3(m) * src.DeltaVertices[i]);
                if (normals)
                    dst.DeltaNormals.push_back(src.DeltaNormals.empty() ? glm::vec3(0.f) : nm * src.DeltaNormals[i]);
            }
        }
    } else {
        // Kept shapes would have no offsets for the vertices about to be added.
        _blendShapes.clear();
    }
    for (std::size_t i = 0; i < other._vertices.size(); ++i) {
        _vertices.push_back(glm::vec3(m * glm::vec4(other._vertices[i], 1.f)));
        _normals.push_back(glm::normalize(nm * other._normals[i]));
        _uv.push_back(other._uv[i]);
        _colors.push_back(other._colors[i]);
    }
    // A mirroring transform turns the faces inside out unless the winding flips with it.
    bool mirrored = glm::determinant(glm::mat3(m)) < 0.f;
    for (std::size_t t = 0; t + 2 < other._triangles.size(); t += 3) {
        // Indices move past the vertices already here: with base 4, triangle 0 1 2 becomes 4 5 6,
        // or 4 6 5 when mirrored.
        _triangles.push_back(std::uint32_t(base + other._triangles[t]));
        _triangles.push_back(std::uint32_t(base + other._triangles[t + (mirrored ? 2 : 1)]));
        _triangles.push_back(std::uint32_t(base + other._triangles[t + (mirrored ? 1 : 2)]));
    }
    Touch();
}

}  // namespace engine
