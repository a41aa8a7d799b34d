#pragma once
// Checks of procedural solids shared by the engine's and the game's mesh tests: closed and
// consistently wound, positive volume, normals agreeing with their faces.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "engine/gfx/Mesh.h"

namespace bextest {

// Welds vertices by position so that flat-shaded corners count as one point.
inline std::vector<int> Weld(const engine::Mesh& mesh) {
    std::map<std::tuple<long, long, long>, int> ids;
    std::vector<int> out;
    for (const auto& v : mesh.Vertices()) {
        auto key = std::make_tuple(std::lround(v.x * 1e4), std::lround(v.y * 1e4), std::lround(v.z * 1e4));
        auto it = ids.emplace(key, int(ids.size())).first;
        out.push_back(it->second);
    }
    return out;
}

// Closed and consistently wound: every directed edge is matched by exactly one opposite edge.
inline ::testing::AssertionResult IsClosed(const engine::Mesh& mesh) {
    auto id = Weld(mesh);
    std::map<std::pair<int, int>, int> edges;
    const auto& t = mesh.Triangles();
    for (std::size_t i = 0; i < t.size(); i += 3)
        for (int e = 0; e < 3; ++e) ++edges[{id[t[i + e]], id[t[i + (e + 1) % 3]]}];
    for (const auto& [edge, count] : edges) {
        auto back = edges.find({edge.second, edge.first});
        if (count != 1 || back == edges.end() || back->second != 1)
            return ::testing::AssertionFailure()
                   << mesh.Name << ": edge " << edge.first << "-" << edge.second << " used " << count
                   << " times, opposite " << (back == edges.end() ? 0 : back->second);
    }
    return ::testing::AssertionSuccess();
}

// Signed volume (positive when faces wind outward) and vertex normals agreeing with their faces.
inline float SignedVolume(const engine::Mesh& mesh) {
    const auto& v = mesh.Vertices();
    const auto& t = mesh.Triangles();
    double vol = 0;
    for (std::size_t i = 0; i < t.size(); i += 3) vol += glm::dot(v[t[i]], glm::cross(v[t[i + 1]], v[t[i + 2]])) / 6.0;
    return float(vol);
}

inline void ExpectNormalsAlongFaces(const engine::Mesh& mesh) {
    const auto& v = mesh.Vertices();
    const auto& n = mesh.Normals();
    const auto& t = mesh.Triangles();
    int against = 0;
    for (std::size_t i = 0; i < t.size(); i += 3) {
        glm::vec3 face = glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
        if (glm::length(face) < 1e-9f) continue;
        for (int k = 0; k < 3; ++k)
            if (glm::dot(face, n[t[i + k]]) <= 0.f) ++against;
    }
    EXPECT_EQ(against, 0) << mesh.Name;
}

}  // namespace bextest
