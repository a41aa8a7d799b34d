/*
 * Turns shape descriptions into parallel per-vertex arrays and a triangle index list, which grow
 * with each call. Flat pieces go through ConvexFace, which works out normal, order and winding
 * from the points and one point inside the solid, so its callers may list corners in any order.
 * Lathe writes its smooth side wall directly, relying on the direction of the profile, and uses
 * ConvexFace just for the end caps. Pieces add up until Build passes the arrays to a Mesh.
 */
#include "engine/gfx/MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Exceptions.h"

namespace engine {

namespace {
constexpr float Tau = 6.2831853f;
}

// The four per-vertex arrays must stay the same length, since one index addresses them all.
// VertexColor is read here, so changing it between calls colours later pieces and leaves earlier
// ones alone.
std::uint32_t MeshBuilder::Add(glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
    _vertices.push_back(p);
    _normals.push_back(n);
    _uv.push_back(uv);
    _colors.push_back(VertexColor);
    return std::uint32_t(_vertices.size() - 1);
}

// Gives the face its own vertices with a single normal, so neighbouring faces share none and edges
// look hard. Both argument checks run before the first Add, so a rejected face leaves the builder
// unchanged.
void MeshBuilder::ConvexFace(std::vector<glm::vec3> pts, glm::vec3 inside) {
    if (pts.size() < 3) throw ArgumentException("MeshBuilder::ConvexFace needs at least three points.", "points");
    glm::vec3 c(0.f);
    for (auto& p : pts) c += p;
    c /= float(pts.size());
    // The plane's normal: the largest cross product of two spokes (robust to any point order).
    glm::vec3 n(0.f);
    // The length of a cross product grows with the triangle's area, so the largest one comes from
    // the best-spread pair and near-collinear points do not spoil the direction.
    for (std::size_t i = 0; i < pts.size(); ++i)
        for (std::size_t j = i + 1; j < pts.size(); ++j) {
            glm::vec3 x = glm::cross(pts[i] - pts[0], pts[j] - pts[0]);
            if (glm::dot(x, x) > glm::dot(n, n)) n = x;
        }
    if (glm::dot(n, n) < 1e-20f)
        throw ArgumentException("MeshBuilder::ConvexFace: the points are collinear.", "points");
    n = glm::normalize(n);
    // With c the face's centroid, c - inside points out of the solid; a normal that disagrees with
    // it is turned round. This is what lets callers ignore point order.
    if (glm::dot(n, c - inside) < 0.f) n = -n;
    // Order the points around the centroid so that the fan winds with cross(b - a, c - a) along n.
    glm::vec3 axisU = glm::normalize(pts[0] - c);
    glm::vec3 axisV = glm::cross(n, axisU);
    // Sorts by falling angle in the plane's own axes: corners at 0, 90 and -90 degrees come out as
    // 90, 0, -90.
    std::sort(pts.begin(), pts.end(), [&](const glm::vec3& a, const glm::vec3& b) {
        return std::atan2(glm::dot(a - c, axisV), glm::dot(a - c, axisU)) >
               std::atan2(glm::dot(b - c, axisV), glm::dot(b - c, axisU));
    });
    // UVs: the face projected on its two most spread world axes.
    glm::vec3 an = glm::abs(n);
    // Drops the axis the normal leans on most, so the projection is squeezed least. A floor with
    // normal (0, 1, 0) gives drop = 1 and takes u from x and v from z; a wall facing X takes u
    // from z and v from y.
    int drop = an.x > an.y && an.x > an.z ? 0 : (an.y > an.z ? 1 : 2);
    int ua = drop == 0 ? 2 : 0, va = drop == 1 ? 2 : 1;
    std::uint32_t first = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        std::uint32_t idx = Add(pts[i], n, glm::vec2(pts[i][ua], pts[i][va]) * UvScale);
        if (i == 0) first = idx;
    }
    // A fan from the first corner gives n - 2 triangles: a quad makes (0, 1, 2) and (0, 2, 3),
    // offset by first.
    for (std::size_t i = 1; i + 1 < pts.size(); ++i) {
        _triangles.push_back(first);
        _triangles.push_back(first + std::uint32_t(i));
        _triangles.push_back(first + std::uint32_t(i + 1));
    }
    // The sort ran clockwise around n; check a triangle and flip the fan if it came out inward.
    glm::vec3 a = pts[0], b = pts[1], d = pts[2];
    if (glm::dot(glm::cross(b - a, d - a), n) < 0.f) {
        // Starts at this face's own indices, the last 3 * (n - 2) in the list (6 for a quad), so
        // earlier faces keep their winding. Swapping two corners reverses a triangle.
        for (std::size_t t = _triangles.size() - 3 * (pts.size() - 2); t < _triangles.size(); t += 3)
            std::swap(_triangles[t + 1], _triangles[t + 2]);
    }
}

void MeshBuilder::ConvexSolid(const std::vector<std::vector<glm::vec3>>& faces, glm::vec3 center) {
    for (const auto& f : faces) ConvexFace(f, center);
}

void MeshBuilder::Box(glm::vec3 mn, glm::vec3 mx, glm::quat rotation, glm::vec3 pivot) {
    // The bits of i pick the corner: bit 0 for max x, bit 1 for max y, bit 2 for max z. Corner 5
    // (binary 101) is max x, min y, max z.
    auto P = [&](int i) {
        glm::vec3 p((i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z);
        return pivot + rotation * (p - pivot);
    };
    glm::vec3 center = pivot + rotation * ((mn + mx) * 0.5f - pivot);
    // Each row holds the four corners that agree in one bit, in the order min x, max x, min y, max
    // y, min z, max z.
    const int faces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    for (const auto& f : faces) ConvexFace({P(f[0]), P(f[1]), P(f[2]), P(f[3])}, center);
}

void MeshBuilder::BevelledBox(glm::vec3 mn, glm::vec3 mx, float b) {
    glm::vec3 c = (mn + mx) * 0.5f, h = (mx - mn) * 0.5f;
    // With no bevel the three points of a corner chamfer would coincide, and ConvexFace would
    // throw on them as collinear, so a plain box is made instead.
    if (b <= 0.f) return Box(mn, mx);
    // Caps the bevel at 0.98 of the smallest half-size, so the flat faces keep some area. For
    // half-sizes of 0.5 the cap is 0.49, leaving 0.01 on either side of the centre.
    b = std::min(b, 0.49f * std::min({h.x, h.y, h.z}) * 2.f);
    glm::vec3 in = h - glm::vec3(b);
    // For every corner sign s, the three points where the corner's chamfer meets each axis face.
    auto pt = [&](glm::vec3 s, int axis) {
        glm::vec3 p = in * s;
        p[axis] = h[axis] * s[axis];
        return c + p;
    };
    std::vector<std::vector<glm::vec3>> faces;
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.f, 1.f}) {
            std::vector<glm::vec3> f;
            for (float s1 : {-1.f, 1.f})
                for (float s2 : {-1.f, 1.f}) {
                    glm::vec3 s(0.f);
                    s[axis] = sign;
                    s[(axis + 1) % 3] = s1;
                    s[(axis + 2) % 3] = s2;
                    f.push_back(pt(s, axis));
                }
            faces.push_back(f);
        }
    // Edge chamfers: between the faces of two axes, along the third.
    for (int a1 = 0; a1 < 3; ++a1) {
        int a2 = (a1 + 1) % 3, along = (a1 + 2) % 3;
        for (float s1 : {-1.f, 1.f})
            for (float s2 : {-1.f, 1.f}) {
                std::vector<glm::vec3> f;
                for (float s3 : {-1.f, 1.f}) {
                    glm::vec3 s(0.f);
                    s[a1] = s1;
                    s[a2] = s2;
                    s[along] = s3;
                    f.push_back(pt(s, a1));
                    f.push_back(pt(s, a2));
                }
                faces.push_back(f);
            }
    }
    // One triangle per corner closes the gap between three edge chamfers, bringing the total to 6
    // + 12 + 8 = 26 faces.
    for (int corner = 0; corner < 8; ++corner) {
        glm::vec3 s((corner & 1) ? 1.f : -1.f, (corner & 2) ? 1.f : -1.f, (corner & 4) ? 1.f : -1.f);
        faces.push_back({pt(s, 0), pt(s, 1), pt(s, 2)});
    }
    ConvexSolid(faces, c);
}

// The faces are built from points already placed by m and wound away from the placed centre, so a
// mirroring matrix still gives outward faces. An outline of fewer than three points throws in the
// first ConvexFace, before anything is added.
void MeshBuilder::Prism(const std::vector<glm::vec2>& outline, float z0, float z1, const glm::mat4& m) {
    auto P = [&](glm::vec2 p, float z) { return glm::vec3(m * glm::vec4(p, z, 1.f)); };
    glm::vec2 mid(0.f);
    for (auto p : outline) mid += p;
    mid /= float(outline.size());
    glm::vec3 center = P(mid, (z0 + z1) * 0.5f);
    std::vector<glm::vec3> front, back;
    for (auto p : outline) {
        front.push_back(P(p, z0));
        back.push_back(P(p, z1));
    }
    ConvexFace(front, center);
    ConvexFace(back, center);
    for (std::size_t i = 0; i < outline.size(); ++i) {
        // The modulo joins the last outline point back to the first, closing the side wall.
        auto a = outline[i], b = outline[(i + 1) % outline.size()];
        ConvexFace({P(a, z0), P(b, z0), P(b, z1), P(a, z1)}, center);
    }
}

void MeshBuilder::Lathe(const std::vector<glm::vec2>& profile, int segments, const glm::mat4& m) {
    if (profile.size() < 2 || segments < 3)
        throw ArgumentException("MeshBuilder::Lathe needs two profile points and three segments.");
    // The inverse transpose keeps normals perpendicular to the surface when m scales the axes
    // unequally.
    glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
    auto place = [&](glm::vec3 p) { return glm::vec3(m * glm::vec4(p, 1.f)); };
    const std::size_t rows = profile.size();
    std::uint32_t base = std::uint32_t(_vertices.size());
    for (std::size_t r = 0; r < rows; ++r) {
        // The side normal at a profile point: perpendicular to the neighbouring profile segment(s).
        glm::vec2 prev = profile[r == 0 ? 0 : r - 1], next = profile[r + 1 < rows ? r + 1 : r];
        glm::vec2 t = glm::normalize(next - prev);
        glm::vec2 n2(t.y, -t.x);  // outward for a bottom-to-top profile
        // Runs to segments inclusive: the seam's vertices are doubled so that u can reach 1 there
        // instead of jumping back to 0.
        for (int s = 0; s <= segments; ++s) {
            float a = Tau * float(s) / float(segments);
            glm::vec3 dir(std::sin(a), 0.f, std::cos(a));
            glm::vec3 p = dir * profile[r].x + glm::vec3(0, profile[r].y, 0);
            glm::vec3 n = dir * n2.x + glm::vec3(0, n2.y, 0);
            Add(place(p), glm::normalize(nm * n), {float(s) / float(segments), float(r) / float(rows - 1)});
        }
    }
    const std::uint32_t ring = std::uint32_t(segments + 1);
    for (std::uint32_t r = 0; r + 1 < rows; ++r)
        for (std::uint32_t s = 0; s < std::uint32_t(segments); ++s) {
            // The rings lie one after another. With 8 segments a ring has 9 vertices, so r = 1, s
            // = 2 gives a = base + 11, b = base + 12, c = base + 20, d = base + 21.
            std::uint32_t a = base + r * ring + s, b = a + 1, c = a + ring, d = c + 1;
            // Seen from outside with +Y up and the angle growing towards +X from +Z, this winds
            // outward. Rows on the axis (a sphere's poles) would give zero-area triangles.
            if (profile[r].x > 1e-6f) _triangles.insert(_triangles.end(), {a, b, c});
            if (profile[r + 1].x > 1e-6f) _triangles.insert(_triangles.end(), {b, d, c});
        }
    // Caps: flat discs at both ends (skipped where the profile closes on the axis).
    for (bool top : {false, true}) {
        glm::vec2 pr = top ? profile.back() : profile.front();
        if (pr.x <= 1e-6f) continue;
        std::vector<glm::vec3> disc;
        // Stops before segments because a cap needs no seam copy. The cap gets its own vertices,
        // so its flat normal does not blend with the smooth side.
        for (int s = 0; s < segments; ++s) {
            float a = Tau * float(s) / float(segments);
            disc.push_back(place(glm::vec3(std::sin(a) * pr.x, pr.y, std::cos(a) * pr.x)));
        }
        // The inside point lies one unit below the top cap or above the bottom one, which turns
        // each cap away from the body.
        ConvexFace(disc, place(glm::vec3(0, top ? pr.y - 1.f : pr.y + 1.f, 0)));
    }
}

// Sweeps a half circle from the bottom pole to the top, the direction Lathe needs for outward
// normals. Two rings give (0, -radius), (radius, 0), (0, radius).
void MeshBuilder::Sphere(glm::vec3 center, float radius, int rings, int segments) {
    std::vector<glm::vec2> profile;
    for (int r = 0; r <= rings; ++r) {
        float a = 3.14159265f * float(r) / float(rings);
        profile.push_back({std::sin(a) * radius, -std::cos(a) * radius});
    }
    // The sine of a rounded pi is not exactly zero; setting the poles to 0 makes Lathe skip their
    // caps and zero-area triangles at any radius.
    profile.front().x = 0.f;
    profile.back().x = 0.f;
    Lathe(profile, segments, glm::translate(glm::mat4(1.f), center));
}

// The builder is not changed, so more pieces can be added and Build called again.
std::shared_ptr<Mesh> MeshBuilder::Build(std::string name) const {
    auto mesh = Mesh::Create(std::move(name));
    mesh->SetGeometry(_vertices, _triangles, _normals, _uv, _colors);
    return mesh;
}

void MeshBuilder::Append(const MeshBuilder& other, const glm::mat4& m) {
    glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
    // Taken before any vertex is copied: with 24 vertices already here, the other builder's index
    // 0 becomes 24.
    std::uint32_t base = std::uint32_t(_vertices.size());
    for (std::size_t i = 0; i < other._vertices.size(); ++i) {
        _vertices.push_back(glm::vec3(m * glm::vec4(other._vertices[i], 1.f)));
        _normals.push_back(glm::normalize(nm * other._normals[i]));
        _uv.push_back(other._uv[i]);
        _colors.push_back(other._colors[i]);
    }
    for (auto i : other._triangles) _triangles.push_back(base + i);
}

}  // namespace engine
