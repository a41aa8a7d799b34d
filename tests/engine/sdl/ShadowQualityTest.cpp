// Shadow quality through the real renderer and SDL's offscreen driver: a block on the ground lit
// from above at a slant, seen by a main camera and a second, picture-in-picture camera. The frame
// draws one shadow map whatever the number of cameras; the shadow darkens the ground at every
// quality but Off, and Low and High draw the same shadow (High only softer at its edge).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Light.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/ProceduralMeshes.h"
#include "engine/gfx/Screen.h"
#include "engine/gfx/SpriteBatch.h"
#include "engine/sdl/GlRenderer.h"
#include "engine/sdl/Window.h"
#include "support/GlRequirement.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

struct Picture {
    std::shared_ptr<Texture2D> Pixels;
    int ShadowMaps = 0;
    int Cameras = 0;
};

class ShadowQualityTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        Window::Options o;
        o.Width = 160;
        o.Height = 240;
        o.VSync = false;
        std::string why;
        _window = Window::Open(o, why);
        BEX_REQUIRE_GL(_window, why);
    }

    // The scene drawn once at `quality`; with `sideCamera` a second camera draws into a corner.
    // The ground only receives shadows (as the game's floor does); `blockCasts` false leaves the
    // block out of the shadow map too.
    // `sceneScale` below 1 draws the cameras at that share of the resolution, with a one-pixel
    // white 2D line at x = LineX on top.
    Picture Draw(ShadowQuality quality, bool sideCamera, bool blockCasts = true, float sceneScale = 1.f) {
        bextest::TestWorld world;
        Engine& engine = world.Engine();
        GlRenderer renderer(_window->IsGles());
        renderer.SetShadowQuality(quality);
        renderer.SetSceneScale(sceneScale);
        const glm::ivec2 size = _window->DrawableSize();
        Screen::Of(engine).SetSize(size.x, size.y);
        engine.CreateGameObject("ground")
            ->AddComponent<MeshRenderer>(ProceduralMeshes::GroundPlane(20, 20),
                                         Material::Create("g", Color(0.5f, 0.5f, 0.5f)))
            ->CastShadows = false;
        auto* block = engine.CreateGameObject("block");
        block->GetTransform().SetLocalScale({1.f, 3.f, 1.f});
        block->AddComponent<MeshRenderer>(ProceduralMeshes::Box({1.f, 1.f, 1.f}), Material::Create("b", Color::Red()))
            ->CastShadows = blockCasts;
        auto* sun = engine.CreateGameObject("sun");
        sun->GetTransform().SetEulerAngles({50, -30, 0});
        sun->AddComponent<Light>();
        auto* eye = engine.CreateGameObject("eye");
        eye->SetTag(Camera::MainCameraTag);
        eye->GetTransform().SetPosition({0, 10, -2});
        eye->GetTransform().LookAt({0, 0, 2});
        eye->AddComponent<Camera>();
        if (sideCamera) {
            auto* side = engine.CreateGameObject("side");
            side->GetTransform().SetPosition({6, 1, 0});
            side->GetTransform().LookAt({0, 1, 0});
            auto* cam = side->AddComponent<Camera>();
            cam->Depth = 1;
            cam->SetViewport({0.6f, 0.f, 0.4f, 0.3f});
        }
        world.Step();
        if (sceneScale < 1.f) SpriteBatch::Of(engine).DrawRect({float(LineX), 0.f, 1.f, float(size.y)}, Color::White());
        renderer.RenderFrame(engine, size);
        Picture out{renderer.ReadPixels(size), renderer.LastFrame().ShadowMaps, renderer.LastFrame().Cameras};
        // For people to look at: shadows_<quality>.png in the test's working folder.
        auto png = out.Pixels->EncodeToPNG();
        std::ofstream(std::string("shadows_") + ShadowQualityName(quality) + (sideCamera ? "_two_cameras" : "") +
                          (sceneScale < 1.f ? "_scaled" : "") + ".png",
                      std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        return out;
    }

    // Mean brightness of the ground where the block throws its shadow (up and to the left of it on
    // the screen) and of open ground to its right, seen by the main camera.
    static std::pair<float, float> ShadowAndLit(const Picture& p) {
        auto at = [&](float fx, float fy) {
            Color c = p.Pixels->GetPixel(int(fx * float(p.Pixels->Width())), int(fy * float(p.Pixels->Height())));
            return (c.R + c.G + c.B) / 3.f;
        };
        float shadow = 0.f, lit = 0.f;
        for (int i = -2; i <= 2; ++i) {
            shadow += at(0.36f + 0.01f * float(i), 0.5f);  // GetPixel counts rows from the bottom
            lit += at(0.85f + 0.01f * float(i), 0.45f);
        }
        return {shadow / 5.f, lit / 5.f};
    }

    static constexpr int LineX = 40;
    std::unique_ptr<Window> _window;
};

TEST(ShadowQualityNames, ParseAndName) {
    struct Case {
        const char* Text;
        std::optional<ShadowQuality> Expected;
    } cases[] = {{"off", ShadowQuality::Off}, {"LOW", ShadowQuality::Low}, {"High", ShadowQuality::High},
                 {"", std::nullopt},          {"medium", std::nullopt},    {"low ", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(ParseShadowQuality(c.Text), c.Expected) << "'" << c.Text << "'";
    for (ShadowQuality q : {ShadowQuality::Off, ShadowQuality::Low, ShadowQuality::High})
        EXPECT_EQ(ParseShadowQuality(ShadowQualityName(q)), q);
    EXPECT_EQ(GlRenderer::ShadowMapSizeFor(ShadowQuality::Off), 0);
    EXPECT_LE(GlRenderer::ShadowMapSizeFor(ShadowQuality::Low), 1024);
    EXPECT_GT(GlRenderer::ShadowMapSizeFor(ShadowQuality::High), GlRenderer::ShadowMapSizeFor(ShadowQuality::Low));
}

TEST_F(ShadowQualityTest, OneShadowMapForEveryCameraAndTheShadowAtEachQuality) {
    GlRenderer probe(_window->IsGles());
    EXPECT_EQ(probe.DefaultShadowQuality(), probe.IsSoftwareRenderer() ? ShadowQuality::Low : ShadowQuality::High);
    EXPECT_EQ(probe.GetShadowQuality(), probe.DefaultShadowQuality());

    const Picture off = Draw(ShadowQuality::Off, true);
    EXPECT_EQ(off.ShadowMaps, 0);
    EXPECT_EQ(off.Cameras, 2);
    const auto [offShadow, offLit] = ShadowAndLit(off);
    EXPECT_NEAR(offShadow, offLit, 0.05f) << "without shadows the ground behind the block is lit like the rest";

    float shadows[2] = {};
    int i = 0;
    for (ShadowQuality q : {ShadowQuality::Low, ShadowQuality::High}) {
        const Picture p = Draw(q, true);
        EXPECT_EQ(p.ShadowMaps, 1) << ShadowQualityName(q) << ": one shadow map, shared by both cameras";
        EXPECT_EQ(p.Cameras, 2);
        const auto [shadow, lit] = ShadowAndLit(p);
        EXPECT_NEAR(lit, offLit, 0.03f) << ShadowQualityName(q) << ": the open ground is not darkened";
        EXPECT_LT(shadow, lit - 0.15f) << ShadowQualityName(q) << ": the block throws its shadow";
        shadows[i++] = shadow;
    }
    EXPECT_NEAR(shadows[0], shadows[1], 0.05f) << "low and high draw the same shadow";
    const Picture single = Draw(ShadowQuality::Low, false);
    EXPECT_EQ(single.ShadowMaps, 1);
    EXPECT_EQ(single.Cameras, 1);
    const auto [noCasterShadow, noCasterLit] = ShadowAndLit(Draw(ShadowQuality::Low, false, false));
    EXPECT_NEAR(noCasterShadow, noCasterLit, 0.05f) << "a renderer that casts no shadow leaves the ground lit";
}

TEST_F(ShadowQualityTest, AScaledSceneLooksTheSameAndTheUiKeepsItsFullResolution) {
    const Picture full = Draw(ShadowQuality::Low, true);
    const Picture half = Draw(ShadowQuality::Low, true, true, 0.5f);
    EXPECT_EQ(half.Cameras, 2);
    EXPECT_EQ(half.ShadowMaps, 1);
    const auto [fullShadow, fullLit] = ShadowAndLit(full);
    const auto [halfShadow, halfLit] = ShadowAndLit(half);
    EXPECT_NEAR(halfLit, fullLit, 0.03f) << "the scene is stretched over the whole screen";
    EXPECT_NEAR(halfShadow, fullShadow, 0.05f);
    // The side camera's corner shows the same at both resolutions (its viewport scales too).
    const Color sideFull = full.Pixels->GetPixel(int(0.8f * 160), int(0.15f * 240));
    const Color sideHalf = half.Pixels->GetPixel(int(0.8f * 160), int(0.15f * 240));
    EXPECT_NEAR(sideHalf.R + sideHalf.G + sideHalf.B, sideFull.R + sideFull.G + sideFull.B, 0.3f);
    // The 2D line is one sharp pixel wide, drawn after the stretch.
    const int y = half.Pixels->Height() / 2;
    EXPECT_EQ(half.Pixels->GetPixel(LineX, y), Color::White());
    EXPECT_NE(half.Pixels->GetPixel(LineX - 1, y), Color::White());
    EXPECT_NE(half.Pixels->GetPixel(LineX + 1, y), Color::White());

    GlRenderer renderer(_window->IsGles());
    for (float bad : {0.f, -1.f, 2.f, std::numeric_limits<float>::quiet_NaN()}) {
        renderer.SetSceneScale(bad);
        EXPECT_GE(renderer.SceneScale(), 0.1f) << bad;
        EXPECT_LE(renderer.SceneScale(), 1.f) << bad;
    }
}

}  // namespace
