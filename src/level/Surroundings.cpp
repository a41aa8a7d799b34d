#include "level/Surroundings.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/gfx/MeshBuilder.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/Texture2D.h"
#include "level/PropTextures.h"

namespace bexmoor {

namespace {

// The haze where the ground meets the sky; the far ground fades into it.
const engine::Color Haze = engine::Color::FromHex(0xDCE9F2);
const engine::Color Zenith = engine::Color::FromHex(0x5B9BD8);

engine::Color Mix(engine::Color a, engine::Color b, float t) {
    t = std::clamp(t, 0.f, 1.f);
    return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t, 1.f};
}

engine::Color Shade(engine::Color c, float k) { return {c.R * k, c.G * k, c.B * k, 1.f}; }

// Replaces a built mesh's vertex colours by `colorAt(vertex)`.
template <typename F>
void Recolour(engine::Mesh& mesh, F colorAt) {
    std::vector<engine::Color> colors;
    colors.reserve(mesh.VertexCount());
    for (const glm::vec3& v : mesh.Vertices()) colors.push_back(colorAt(v));
    mesh.SetGeometry(mesh.Vertices(), mesh.Triangles(), mesh.Normals(), mesh.Uv(), std::move(colors));
}

// The ground around the floor: rectangular bands from just under the floor's edge out to
// GroundReach, each band four flat trapezoids facing up.
std::shared_ptr<engine::Mesh> FarGround(glm::vec2 floor, engine::Color grass) {
    engine::MeshBuilder builder;
    builder.UvScale = 1.f / 6.f;  // the field's tiles repeat every six metres
    // Band edges as distances out from the floor's edge; the first reaches 0.2 m under the floor
    // so no crack opens along the seam.
    const float edges[] = {-0.2f, 3.f, 10.f, 30.f, 80.f, Surroundings::GroundReach};
    const glm::vec3 below(0.f, -1.f, 0.f);
    for (std::size_t i = 0; i + 1 < std::size(edges); ++i) {
        const glm::vec2 a = floor * 0.5f + edges[i], b = floor * 0.5f + edges[i + 1];
        const glm::vec3 ia[4] = {{-a.x, 0, -a.y}, {a.x, 0, -a.y}, {a.x, 0, a.y}, {-a.x, 0, a.y}};
        const glm::vec3 ob[4] = {{-b.x, 0, -b.y}, {b.x, 0, -b.y}, {b.x, 0, b.y}, {-b.x, 0, b.y}};
        for (int k = 0; k < 4; ++k) {
            const int n = (k + 1) % 4;
            builder.ConvexFace({ia[k], ia[n], ob[n], ob[k]}, (ia[k] + ob[n]) * 0.5f + below);
        }
    }
    auto mesh = builder.Build(Surroundings::GroundName);
    // A shade darker than the floor near it, so the play area reads; fading into the haze far out.
    const engine::Color near = Shade(grass, 0.86f);
    Recolour(*mesh, [&](glm::vec3 v) {
        const float s = Surroundings::DistanceOutside(floor, {v.x, v.z});
        return Mix(near, Haze, std::pow(std::clamp((s - 20.f) / 220.f, 0.f, 1.f), 0.6f) * 0.85f);
    });
    return mesh;
}

// A dome from a little below the horizon to the zenith, its faces turned inwards.
std::shared_ptr<engine::Mesh> SkyDome() {
    engine::MeshBuilder builder;
    constexpr int Segments = 24;
    const float rings[] = {-12.f, 0.f, 6.f, 15.f, 30.f, 50.f, 70.f, 90.f};  // elevation, degrees
    const float r = Surroundings::SkyRadius;
    auto point = [r](float elevation, float azimuth) {
        const float e = glm::radians(elevation), a = glm::radians(azimuth);
        return glm::vec3(r * std::cos(e) * std::sin(a), r * std::sin(e), r * std::cos(e) * std::cos(a));
    };
    for (std::size_t i = 0; i + 1 < std::size(rings); ++i)
        for (int s = 0; s < Segments; ++s) {
            const float a0 = 360.f * float(s) / Segments, a1 = 360.f * float(s + 1) / Segments;
            std::vector<glm::vec3> quad = {point(rings[i], a0), point(rings[i], a1), point(rings[i + 1], a1)};
            if (rings[i + 1] < 90.f) quad.push_back(point(rings[i + 1], a0));
            glm::vec3 mid(0.f);
            for (const auto& p : quad) mid += p / float(quad.size());
            builder.ConvexFace(quad, mid * 2.f);  // facing away from a point outside: inwards
        }
    auto mesh = builder.Build(Surroundings::SkyName);
    Recolour(*mesh, [r](glm::vec3 v) {
        return Surroundings::SkyColor(glm::degrees(std::asin(std::clamp(v.y / r, -1.f, 1.f))));
    });
    return mesh;
}

// ---- scenery pieces: each appended to one builder, standing on the ground at its place ----

glm::mat4 Placed(glm::vec2 at, float yaw, glm::vec3 scale) {
    return glm::scale(
        glm::rotate(glm::translate(glm::mat4(1.f), glm::vec3(at.x, 0.f, at.y)), glm::radians(yaw), glm::vec3(0, 1, 0)),
        scale);
}

void Bush(engine::MeshBuilder& out, glm::vec2 at, float height, float width, engine::Color color) {
    engine::MeshBuilder piece;
    piece.VertexColor = color;
    piece.Sphere({0.f, 0.45f, 0.f}, 0.5f, 5, 9);
    out.Append(piece, Placed(at, 0.f, {width, height, width * 0.9f}));
}

void Rock(engine::MeshBuilder& out, glm::vec2 at, float height, float width, float yaw, engine::Color color) {
    engine::MeshBuilder piece;
    piece.VertexColor = color;
    piece.BevelledBox({-0.5f, -0.1f, -0.5f}, {0.5f, 1.f, 0.5f}, 0.22f);
    out.Append(piece, Placed(at, yaw, {width, height, width * 0.7f}));
}

void Tree(engine::MeshBuilder& out, glm::vec2 at, float height, engine::Color leaves) {
    engine::MeshBuilder trunk, crown;
    trunk.VertexColor = engine::Color::FromHex(0x6B4A2E);
    trunk.Box({-0.12f, 0.f, -0.12f}, {0.12f, 0.35f, 0.12f});
    crown.VertexColor = leaves;
    crown.Lathe({{0.3f, 0.25f}, {0.22f, 0.3f}, {0.f, 1.f}}, 8);
    out.Append(trunk, Placed(at, 0.f, glm::vec3(height)));
    out.Append(crown, Placed(at, 0.f, glm::vec3(height * 0.9f, height, height * 0.9f)));
}

// A piece in the level's theme: a concrete barrier, a low brick wall, or a hay bale.
void ThemePiece(engine::MeshBuilder& out, WallTheme theme, glm::vec2 at, float height, float yaw) {
    engine::MeshBuilder piece;
    piece.VertexColor = WallLooks::Tint(theme);
    switch (theme) {
        case WallTheme::Concrete:
            piece.Prism({{-0.3f, 0.f}, {0.3f, 0.f}, {0.12f, 1.f}, {-0.12f, 1.f}}, -1.f, 1.f);
            break;
        case WallTheme::Brick:
            piece.Box({-1.2f, 0.f, -0.18f}, {1.2f, 1.f, 0.18f});
            break;
        case WallTheme::Wood:
            piece.VertexColor = engine::Color::FromHex(0xD8B860);
            piece.Lathe({{0.5f, -0.6f}, {0.5f, 0.6f}}, 10,
                        glm::translate(glm::mat4(1.f), {0.f, 0.5f, 0.f}) *
                            glm::rotate(glm::mat4(1.f), glm::radians(90.f), glm::vec3(0, 0, 1)));
            break;
    }
    out.Append(piece, Placed(at, yaw, {1.f, height, 1.f}));
}

std::shared_ptr<engine::Mesh> Scenery(glm::vec2 floor, engine::Color grass, WallTheme theme, unsigned seed) {
    engine::Random random(seed);
    engine::MeshBuilder builder;
    const engine::Color leaves = Shade(grass, 0.62f), bush = Shade(grass, 0.74f);
    const engine::Color stone = engine::Color::FromHex(0x9A958C);
    const float reach = 45.f;
    const glm::vec2 half = floor * 0.5f + reach;
    int placed = 0;
    for (int attempt = 0; attempt < 600 && placed < 90; ++attempt) {
        const glm::vec2 at(random.Range(-half.x, half.x), random.Range(-half.y, half.y));
        const float kind = random.Value();
        const float out = Surroundings::DistanceOutside(floor, at);
        if (out < 1.5f || out > reach) continue;
        // The piece's footprint reaches `radius` towards the floor; its height keeps below the
        // line of sight of a camera looking down over it.
        const float radius = 1.3f;
        const float allowed =
            std::min(Surroundings::MaxSceneryHeight, Surroundings::MaxHeightPerMetreOut * std::max(0.f, out - radius));
        if (allowed < 0.25f) continue;
        const float yaw = random.Range(0.f, 360.f);
        if (out >= 8.f && kind < 0.45f) {
            Tree(builder, at, std::min(allowed, random.Range(2.5f, 5.5f)), Shade(leaves, random.Range(0.85f, 1.1f)));
        } else if (kind < 0.7f) {
            Bush(builder, at, std::min(allowed, random.Range(0.4f, 0.9f)), random.Range(0.8f, 1.8f),
                 Shade(bush, random.Range(0.85f, 1.1f)));
        } else if (kind < 0.85f) {
            Rock(builder, at, std::min(allowed, random.Range(0.25f, 0.6f)), random.Range(0.5f, 1.1f), yaw,
                 Shade(stone, random.Range(0.85f, 1.1f)));
        } else {
            ThemePiece(builder, theme, at, std::min(allowed, 0.8f), yaw);
        }
        ++placed;
    }
    return builder.Build(Surroundings::SceneryName);
}

}  // namespace

float Surroundings::DistanceOutside(glm::vec2 floorSize, glm::vec2 point) {
    const glm::vec2 d = glm::max(glm::abs(point) - floorSize * 0.5f, glm::vec2(0.f));
    return glm::length(d);
}

engine::Color Surroundings::SkyColor(float elevation) {
    if (elevation <= 0.f) return Haze;
    return Mix(Haze, Zenith, std::pow(std::min(elevation, 90.f) / 90.f, 0.55f));
}

engine::Prefab Surroundings::Make(glm::vec2 floorSize, engine::Color groundColor, WallTheme theme, unsigned seed) {
    auto ground = FarGround(floorSize, groundColor);
    auto groundPaint = PropTextures::Finish("FarGround", engine::Color::White(), PropTextures::Field(128));
    auto sky = SkyDome();
    auto skyPaint = engine::Material::Create("Sky", engine::Color::White(), nullptr, false);
    skyPaint->DoubleSided = true;
    skyPaint->RenderQueue = 1000;  // after everything opaque: only the pixels left uncovered
    auto scenery = Scenery(floorSize, groundColor, theme, seed);
    auto sceneryPaint = engine::Material::Create("Scenery", engine::Color::White());
    return engine::Prefab("Surroundings", [=](engine::GameObject& root) {
        // A hair below the floor, so the floor wins where the two overlap at the seam.
        engine::GameObject* far = root.CreateChild(GroundName);
        far->GetTransform().SetLocalPosition({0.f, -0.02f, 0.f});
        far->AddComponent<engine::MeshRenderer>(ground, groundPaint)->CastShadows = false;
        engine::GameObject* dome = root.CreateChild(SkyName);
        dome->AddComponent<engine::MeshRenderer>(sky, skyPaint)->CastShadows = false;
        engine::GameObject* pieces = root.CreateChild(SceneryName);
        pieces->AddComponent<engine::MeshRenderer>(scenery, sceneryPaint);
    });
}

}  // namespace bexmoor
