/*
 * Builds a display scene entirely in code, with textures painted pixel by pixel and meshes from
 * the procedural builders. BuildShowroom creates the objects once; after that the components
 * attached to them do the work each frame. One of those cycles a crate's break shapes, another
 * draws the caption, and the orbit camera circles the tank. Materials and meshes are shared
 * between props, so changing one changes every prop that uses it.
 */
#include "Showroom.h"

#include <cmath>
#include <cstdio>

#include "OrbitCamera.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Decal.h"
#include "engine/gfx/Light.h"
#include "engine/gfx/LineRenderer.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/ParticleEffect.h"
#include "engine/gfx/ProceduralMeshes.h"
#include "engine/gfx/Screen.h"
#include "engine/gfx/SkinnedMeshRenderer.h"
#include "engine/gfx/SpriteBatch.h"
#include "level/GameMeshes.h"

namespace bexmoor {

using namespace engine;

namespace {

std::shared_ptr<Texture2D> GroundTexture(int size) {
    auto tex = Texture2D::Create(size, size);
    // The fixed seed gives the same speckle on every run.
    Random random(7);
    std::vector<Color32> px(std::size_t(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Soft tiles with speckle, like a trodden field.
            bool tile = ((x / 32) + (y / 32)) % 2 == 0;
            // One offset is added to all three channels, so a pixel gets lighter or darker by up
            // to 0.04 with little change of hue.
            float n = random.Range(-0.04f, 0.04f);
            Color c = tile ? Color(0.47f, 0.62f, 0.33f) : Color(0.44f, 0.59f, 0.31f);
            px[std::size_t(y) * size + x] = Color32::From(Color(c.R + n, c.G + n, c.B + n));
        }
    tex->SetPixels32(px);
    tex->Apply();
    return tex;
}

std::shared_ptr<Texture2D> PlankTexture() {
    const int size = 64;
    auto tex = Texture2D::Create(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // A frame five pixels wide: 0 to 4 and 59 to 63 on both axes. It is tested before the
            // seams, so it covers them at the edges.
            bool border = x < 5 || x >= size - 5 || y < 5 || y >= size - 5;
            // Planks repeat every 18 rows, the first two of them dark: rows 18 and 19, 36 and 37,
            // 54 and 55. Rows 0 and 1 fall under the frame.
            bool seam = (y % 18) < 2;
            // Using the row within the plank makes the grain start afresh on each one.
            float grain = 0.04f * std::sin(float(x) * 0.7f + float(y % 18) * 0.3f);
            Color c = border ? Color(0.55f, 0.36f, 0.18f)
                      : seam ? Color(0.5f, 0.33f, 0.16f)
                             : Color(0.78f + grain, 0.58f + grain, 0.32f);
            tex->SetPixel(x, y, c);
        }
    tex->Apply();
    return tex;
}

std::shared_ptr<Texture2D> TrackMarkTexture() {
    auto tex = Texture2D::Create(32, 32);
    // The alpha makes the tread: five strong rows, then three faint ones, four times over the 32
    // rows.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) tex->SetPixel(x, y, Color(0.2f, 0.16f, 0.1f, (y % 8) < 5 ? 0.7f : 0.2f));
    tex->Apply();
    return tex;
}

// Yaw is in degrees about the vertical axis. The object is returned so that the caller can hang
// children on it, as the tank does.
GameObject* Place(Scene& scene, const char* name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material,
                  glm::vec3 at, float yaw = 0.f) {
    GameObject* go = scene.CreateGameObject(name);
    go->GetTransform().SetPosition(at);
    go->GetTransform().SetEulerAngles({0.f, yaw, 0.f});
    go->AddComponent<MeshRenderer>(std::move(mesh), std::move(material));
    return go;
}

// Plays a crate's break morphs one after another, over and over.
class MorphLoop : public Component {
public:
    void Update() override {
        // Needs a SkinnedMeshRenderer with four blend shapes on the same object; the pointer is
        // used without a check, so the two components must be added together.
        auto* smr = GetComponent<SkinnedMeshRenderer>();
        _t += GetEngine().GetTime().DeltaTime();
        // Each shape has two seconds, a full round eight. At 5 seconds the shape is 2 and the
        // phase 1, which gives the full weight of 100; at 5.5 seconds the weight is back to 50.
        int shape = int(_t / 2.f) % 4;
        float phase = std::fmod(_t, 2.f);
        // The other three are set to 0 every time, otherwise a shape would keep its last weight
        // when the next one takes over.
        for (int i = 0; i < 4; ++i)
            smr->SetBlendShapeWeight(i, i == shape ? std::min(phase, 2.f - phase) * 100.f : 0.f);
    }

private:
    float _t = 0.f;
};

// The caption over the scene, drawn through the 2D batch.
class Caption : public Component {
public:
    void LateUpdate() override {
        SpriteBatch& batch = SpriteBatch::Of(GetEngine());
        Font* font = batch.DefaultFont();
        Screen& screen = Screen::Of(GetEngine());
        Rect safe = screen.SafeArea();
        // Sizes are given for a screen 960 pixels high and scaled from there: at 1920 the factor
        // is 2 and the bar is 128 pixels high.
        float k = float(screen.Height()) / 960.f;
        batch.DrawRect({safe.X, safe.Y, float(screen.Width()), 64.f * k}, Color(0.f, 0.f, 0.f, 0.35f));
        // Without a default font the bar is still drawn, only the texts are left out.
        if (!font) return;
        batch.DrawText(*font, "Bexmoor showroom", {safe.X + 16 * k, safe.Y, safe.Width - 32 * k, 64.f * k}, 30.f * k,
                       Color::White(), TextAnchor::MiddleLeft);
        batch.DrawText(*font, "drag to orbit", {safe.X, safe.YMax() - 48 * k, safe.Width, 40 * k}, 20.f * k,
                       Color(1, 1, 1, 0.8f), TextAnchor::MiddleCenter);
    }
};

}  // namespace

void BuildShowroom(Scene& scene) {
    auto ground = Material::Create("Ground", Color::White(), GroundTexture(256));
    // The 256 pixel texture holds eight tiles of 32 a side; being an even number, the checker
    // pattern carries on unbroken where the texture repeats.
    ground->TextureScale = {6.f, 6.f};
    GameObject* floor = scene.CreateGameObject("Ground");
    floor->AddComponent<MeshRenderer>(ProceduralMeshes::GroundPlane(40.f, 40.f, 1), ground);

    // The tank: hull with two tracks, a turret on top and its barrel.
    TankMeshes parts = GameMeshes::Tank();
    auto hullPaint = Material::Create("TankBody", Color::FromHex(0x4F7A3A));
    auto trackPaint = Material::Create("TankTrack", Color::FromHex(0x2B2B2E));
    auto turretPaint = Material::Create("TankTurret", Color::FromHex(0x5E8C45));
    GameObject* tank = Place(scene, "Tank", parts.Hull, hullPaint, {0, 0, 0}, 30.f);
    // The two sides mirror one offset. As children of the tank, the tracks take on its 30 degree
    // heading without any turning of their own.
    for (float side : {-1.f, 1.f}) {
        GameObject* track = tank->CreateChild(side < 0 ? "TrackLeft" : "TrackRight");
        track->GetTransform().SetLocalPosition({side * parts.TrackOffsetX, 0, 0});
        track->AddComponent<MeshRenderer>(parts.Track, trackPaint);
    }
    GameObject* turret = tank->CreateChild("Turret");
    turret->GetTransform().SetLocalPosition({0, parts.HullTop, -0.1f});
    turret->AddComponent<MeshRenderer>(parts.Turret, turretPaint);
    // Hung on the turret and not on the hull, so turning the turret takes the barrel along.
    GameObject* barrel = turret->CreateChild("Barrel");
    barrel->GetTransform().SetLocalPosition(parts.BarrelMount);
    barrel->AddComponent<MeshRenderer>(parts.Barrel, trackPaint);

    // Props around it.
    auto planks = Material::Create("Crate", Color::White(), PlankTexture());
    auto crate = GameMeshes::Crate(1.f);
    Place(scene, "Crate", crate, planks, {3.f, 0, 2.f}, 15.f);
    Place(scene, "Crate", crate, planks, {3.6f, 0, 3.3f}, -20.f);
    // Raised by 1, the size given to the crate mesh, to lie on top of the other two.
    Place(scene, "Crate", crate, planks, {3.3f, 1.f, 2.6f}, 40.f);
    auto barrelMesh = GameMeshes::Barrel();
    auto red = Material::Create("BarrelRed", Color::FromHex(0xC0392B));
    auto blue = Material::Create("BarrelBlue", Color::FromHex(0x2E6DB4));
    Place(scene, "Barrel", barrelMesh, red, {-3.f, 0, 2.5f});
    Place(scene, "Barrel", barrelMesh, blue, {-3.8f, 0, 1.8f});
    Place(scene, "Barrel", barrelMesh, red, {-2.6f, 0, 1.6f});
    auto wood = Material::Create("Fence", Color::FromHex(0xA47148));
    auto fence = GameMeshes::FenceSegment();
    // Segments stand 2 apart, at x = -3, -1, 1 and 3.
    for (int i = 0; i < 4; ++i) Place(scene, "Fence", fence, wood, {-3.f + 2.f * float(i), 0, 6.f});
    Place(scene, "Ramp", ProceduralMeshes::Ramp(), Material::Create("Ramp", Color::FromHex(0x9A9A90)), {0.f, 0, -5.f},
          180.f);
    auto enemy = Material::Create("Enemy", Color::FromHex(0xD35400));
    auto figure = GameMeshes::Figure();
    Place(scene, "Figure", figure, enemy, {-1.5f, 0, 4.f}, 190.f);
    Place(scene, "Figure", figure, enemy, {1.2f, 0, 4.5f}, 160.f);

    // A crate crumpling through its four break morphs.
    auto morphing = GameMeshes::Crate(1.f);
    GameMeshes::AddBreakMorphs(*morphing);
    GameObject* breaking = scene.CreateGameObject("BreakingCrate");
    breaking->GetTransform().SetPosition({-4.5f, 0, -2.f});
    breaking->AddComponent<SkinnedMeshRenderer>(morphing, planks);
    breaking->AddComponent<MorphLoop>();

    // A drawn route ahead of the tank, track marks behind it, dust at the tracks.
    GameObject* route = scene.CreateGameObject("Route");
    auto* line = route->AddComponent<LineRenderer>();
    std::vector<glm::vec3> points;
    // 25 points make 24 pieces. The route starts at x 1, z 1.5, passes about x 3.5, z 1 halfway
    // and ends near x 6, z -4.4, slightly above the ground at 0.05.
    for (int i = 0; i <= 24; ++i) {
        float t = float(i) / 24.f;
        points.push_back({1.f + 5.f * t, 0.05f, 1.5f + 2.5f * std::sin(t * 3.1f) - 6.f * t});
    }
    line->SetPositions(points);
    line->SetWidth(0.25f);
    line->SetColor(Color(1.f, 1.f, 1.f, 0.85f));
    auto marks = TrackMarkTexture();
    for (int i = 1; i <= 6; ++i) {
        for (float side : {-1.f, 1.f}) {
            GameObject* mark = scene.CreateGameObject("TrackMark");
            // The opposite of the tank's heading of 30 degrees. The tank stands at the origin, so
            // this is already a world position; the marks run from 1.35 to 3.6 behind it. Turning
            // the tank means changing the 30 here too.
            glm::vec3 back =
                glm::vec3(-std::sin(glm::radians(30.f)), 0, -std::cos(glm::radians(30.f))) * (0.9f + 0.45f * float(i));
            // At right angles to the heading, by the same offset as the tracks, so the marks line
            // up with them.
            glm::vec3 across =
                glm::vec3(std::cos(glm::radians(30.f)), 0, -std::sin(glm::radians(30.f))) * (side * parts.TrackOffsetX);
            mark->GetTransform().SetPosition(back + across);
            mark->GetTransform().SetEulerAngles({0, 30.f, 0});
            auto* decal = mark->AddComponent<Decal>();
            decal->DecalTexture = marks;
            decal->Size = {0.38f, 0.45f};
            // Fades with distance from 6/7 at the nearest pair to 1/7 at the last, so even that
            // one stays faintly visible.
            decal->Fade = 1.f - float(i) / 7.f;
        }
    }
    GameObject* dust = scene.CreateGameObject("Dust");
    dust->GetTransform().SetPosition({-0.5f, 0.1f, -1.3f});
    auto* fx = dust->AddComponent<ParticleEffect>();
    fx->EmissionRate = 14.f;
    fx->StartSize = 0.25f;
    fx->EndSize = 0.8f;
    fx->SpeedMin = 0.3f;
    fx->SpeedMax = 0.8f;
    fx->ConeAngle = 50.f;
    fx->StartColor = Color(0.8f, 0.72f, 0.55f, 0.6f);
    // The start colour with alpha 0: the dust thins out without changing its tint.
    fx->EndColor = Color(0.8f, 0.72f, 0.55f, 0.f);

    GameObject* sun = scene.CreateGameObject("Sun");
    sun->GetTransform().SetEulerAngles({50.f, -35.f, 0.f});
    sun->AddComponent<Light>();

    GameObject* cam = scene.CreateGameObject("MainCamera");
    cam->SetTag(Camera::MainCameraTag);
    auto* camera = cam->AddComponent<Camera>();
    camera->FieldOfView = 50.f;
    camera->BackgroundColor = Color::FromHex(0x8FC3E8);
    // No position is set for the camera, because OrbitCamera places it on start from its own
    // default target and distance.
    cam->AddComponent<OrbitCamera>();
    cam->AddComponent<Caption>();
}

}  // namespace bexmoor
