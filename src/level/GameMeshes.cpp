/*
 * Generates the level's meshes in code: each builder lays out boxes, lathe profiles or extruded
 * outlines in a MeshBuilder and returns the built mesh. The crate, barrel, fence and figure stand
 * on y = 0, so placing them at floor height is enough. The tank comes as separate parts plus the
 * offsets needed to join them, all derived from one scale factor. AddBreakMorphs works afterwards
 * on a finished mesh, adding four collapse shapes computed from its bounds.
 */
#include "level/GameMeshes.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/gfx/MeshBuilder.h"

namespace bexmoor {

using engine::Bounds;
using engine::MeshBuilder;

std::shared_ptr<engine::Mesh> GameMeshes::Crate(float size, float bevel) {
    MeshBuilder b;
    b.UvScale = 1.f / size;
    // The bevel is a fraction of the edge, so it keeps its proportion: 0.05 on a crate of size 2
    // cuts 0.1.
    b.BevelledBox({-size / 2, 0, -size / 2}, {size / 2, size, size / 2}, bevel * size);
    return b.Build("Crate");
}

// The profile lists radius and height pairs from bottom to top. The middle swells to 1.06 r, so a
// barrel with r = 0.5 is really 0.53 at its widest, which matters when fitting a collider.
std::shared_ptr<engine::Mesh> GameMeshes::Barrel(float r, float h, int segments) {
    MeshBuilder b;
    // A bulging body with rims at both ends.
    b.Lathe({{r * 0.92f, 0.f},
             {r * 0.97f, h * 0.06f},
             {r, h * 0.25f},
             {r * 1.06f, h * 0.5f},
             {r, h * 0.75f},
             {r * 0.97f, h * 0.94f},
             {r * 0.92f, h}},
            segments);
    return b.Build("Barrel");
}

std::shared_ptr<engine::Mesh> GameMeshes::FenceSegment(float length, float height) {
    MeshBuilder b;
    const float post = 0.12f, rail = 0.08f;
    // Posts are inset by half their width so that their outer faces end exactly at the segment's
    // length: for length 2 the centres are at -0.94 and 0.94. The rails below fill the gap between
    // the inner faces, from -0.88 to 0.88.
    for (float x : {-length / 2 + post / 2, length / 2 - post / 2})
        b.Box({x - post / 2, 0, -post / 2}, {x + post / 2, height, post / 2});
    for (float y : {height * 0.35f, height * 0.8f})
        b.Box({-length / 2 + post, y - rail, -rail / 3}, {length / 2 - post, y + rail, rail / 3});
    return b.Build("Fence");
}

std::shared_ptr<engine::Mesh> GameMeshes::Figure(float height) {
    // The literals below are proportions for a figure 1.7 tall (the head ends at 1.53 + 0.16 =
    // 1.69); each position and size must be multiplied by k.
    const float k = height / 1.7f;
    MeshBuilder b;
    for (float x : {-0.12f, 0.12f})
        b.Box(glm::vec3(x - 0.08f, 0.f, -0.09f) * k, glm::vec3(x + 0.08f, 0.8f, 0.09f) * k);             // legs
    b.BevelledBox(glm::vec3(-0.24f, 0.78f, -0.14f) * k, glm::vec3(0.24f, 1.38f, 0.14f) * k, 0.04f * k);  // body
    for (float x : {-0.31f, 0.31f}) {                                                                    // arms
        glm::vec3 pivot = glm::vec3(x, 1.34f, 0.f) * k;
        // The arm hangs below its pivot, so a positive turn about +Z swings its lower end towards
        // +x; the opposite signs spread both arms outwards.
        glm::quat tilt = glm::angleAxis(glm::radians(x < 0 ? -12.f : 12.f), glm::vec3(0, 0, 1));
        b.Box(glm::vec3(x - 0.06f, 0.82f, -0.06f) * k, glm::vec3(x + 0.06f, 1.36f, 0.06f) * k, tilt, pivot);
    }
    b.Sphere(glm::vec3(0.f, 1.53f, 0.f) * k, 0.16f * k, 8, 12);  // head
    return b.Build("Figure");
}

TankMeshes GameMeshes::Tank(float length) {
    // Tank dimensions are written for a length of 2.4, where k is 1 and the hull outline runs from
    // -1.2 to 1.2.
    const float k = length / 2.4f;
    TankMeshes t;
    {
        // The hull seen from the side: sloped glacis at the front (+Z), a shorter slope at the back.
        MeshBuilder b;
        std::vector<glm::vec2> side = {{-1.1f, 0.25f}, {1.0f, 0.25f},  {1.2f, 0.5f},
                                       {0.8f, 0.75f},  {-1.0f, 0.75f}, {-1.2f, 0.55f}};
        for (auto& p : side) p *= k;
        // The outline is in (z, y); the prism extrudes it along x: swap axes with a rotation.
        glm::mat4 m = glm::rotate(glm::mat4(1.f), glm::radians(-90.f), glm::vec3(0, 1, 0));
        std::vector<glm::vec2> outline;
        for (auto p : side) outline.push_back({-p.x, p.y});
        b.Prism(outline, -0.7f * k, 0.7f * k, m);
        t.Hull = b.Build("TankHull");
        // Must equal the outline's highest y, 0.75, because the turret is placed at this height to
        // rest on the hull.
        t.HullTop = 0.75f * k;
    }
    {
        MeshBuilder b;
        std::vector<glm::vec2> outline;  // octagonal turret, wider at the back
        for (int i = 0; i < 8; ++i) {
            // The half step puts corners at 22.5, 67.5 degrees and so on, so flat sides rather
            // than corners face the axes.
            float a = 6.2831853f * (float(i) + 0.5f) / 8.f;
            outline.push_back({std::sin(a) * 0.55f * k, std::cos(a) * (std::cos(a) < 0 ? 0.7f : 0.55f) * k});
        }
        // Outline in the XZ plane as (x, z); the prism runs along the rotated axis (up).
        glm::mat4 m = glm::rotate(glm::mat4(1.f), glm::radians(-90.f), glm::vec3(1, 0, 0));
        b.Prism(outline, 0.f, 0.38f * k, m);
        t.Turret = b.Build("TankTurret");
        // The mount lies inside the turret, whose nearer end face is about 0.51 k from the centre,
        // so the gun's rear end stays hidden.
        t.BarrelMount = glm::vec3(0.f, 0.2f * k, 0.45f * k);
    }
    {
        MeshBuilder b;
        glm::mat4 m = glm::rotate(glm::mat4(1.f), glm::radians(90.f), glm::vec3(1, 0, 0));  // +Y turned onto +Z
        // Pairs are radius and distance along the gun; the step from 0.06 to 0.085 near the end
        // forms a thicker muzzle.
        b.Lathe({{0.09f * k, 0.f},
                 {0.07f * k, 0.15f * k},
                 {0.06f * k, 1.1f * k},
                 {0.085f * k, 1.12f * k},
                 {0.085f * k, 1.3f * k}},
                12, m);
        t.Barrel = b.Build("TankBarrel");
    }
    {
        MeshBuilder b;
        // Side view of a track: a long rounded band, extruded across its width.
        std::vector<glm::vec2> side;
        const float r = 0.28f * k, half = 1.0f * k;
        // Seven points trace a half circle from -90 to 90 degrees and the next loop continues from
        // 90 to 270, so the straight runs arise from joining the arcs. Adding r to the height puts
        // the lowest point at y = 0; at k = 1 the band is 2.56 long and 0.56 high.
        for (int i = 0; i <= 6; ++i) {
            float a = 3.14159265f * (-0.5f + float(i) / 6.f);
            side.push_back({half + std::cos(a) * r, r + std::sin(a) * r});
        }
        for (int i = 0; i <= 6; ++i) {
            float a = 3.14159265f * (0.5f + float(i) / 6.f);
            side.push_back({-half + std::cos(a) * r, r + std::sin(a) * r});
        }
        glm::mat4 m = glm::rotate(glm::mat4(1.f), glm::radians(-90.f), glm::vec3(0, 1, 0));
        std::vector<glm::vec2> outline;
        for (auto p : side) outline.push_back({-p.x, p.y});
        b.Prism(outline, -0.18f * k, 0.18f * k, m);
        t.Track = b.Build("TankTrack");
        // With a half width of 0.18 the track's inner face is at 0.64, inside the hull's side at
        // 0.7, so no gap shows between them.
        t.TrackOffsetX = 0.82f * k;
    }
    return t;
}

void GameMeshes::AddBreakMorphs(engine::Mesh& mesh) {
    Bounds bounds = mesh.GetBounds();
    // The lower bound keeps the division by height finite for a flat mesh.
    float height = std::max(1e-4f, bounds.Max.y - bounds.Min.y);
    float spread = std::max(bounds.Size().x, bounds.Size().z);
    // The order is part of the contract: the position here becomes the number in the shape's name,
    // "Break0" to "Break3".
    const glm::vec3 dirs[4] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}};
    for (int d = 0; d < 4; ++d) {
        std::vector<glm::vec3> delta;
        delta.reserve(mesh.VertexCount());
        for (const auto& v : mesh.Vertices()) {
            // Sideways motion scales with h, so the foot stays planted. For a unit crate centred
            // on x and z with d = 0, the top corner (0.5, 1, 0.5) ends at (0.675, 0.18, 1.1).
            float h = (v.y - bounds.Min.y) / height;  // 0 at the foot, 1 at the top
            glm::vec3 target = v;
            target.y = bounds.Min.y + (v.y - bounds.Min.y) * 0.18f;  // crushed flat
            target += dirs[d] * (h * 0.6f * spread);                 // toppled away from the hit
            glm::vec3 side(dirs[d].z, 0.f, -dirs[d].x);
            target += side * (glm::dot(v - bounds.Center(), side) * 0.35f * h);  // splayed sideways
            // The shape stores offsets from the rest position, not the target positions
            // themselves.
            delta.push_back(target - v);
        }
        mesh.AddBlendShape("Break" + std::to_string(d), std::move(delta));
    }
}

}  // namespace bexmoor
