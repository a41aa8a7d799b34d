// A second camera drawing into a UI panel's rectangle (a picture-in-picture side view), through
// the real renderer and SDL's offscreen driver: the main camera fills the screen, the side camera
// shows a red block from the side inside a white frame in the bottom-right corner, the 2D layer
// lies over the whole screen. The picture is written to the build folder (camera_viewport.png)
// for people to look at.
#include <gtest/gtest.h>
#include "support/GlRequirement.h"

#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Light.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/ProceduralMeshes.h"
#include "engine/gfx/Screen.h"
#include "engine/sdl/GlRenderer.h"
#include "engine/sdl/Window.h"
#include "engine/ui/CameraViewportFollower.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

const Color Sky = Color::FromHex(0x8FC3E8);
const Color SideBackground = Color::FromHex(0x402050);
const Color Block = Color::FromHex(0xD02020);

RectTransform* Box(GameObject& parent, const std::string& name, glm::vec2 anchorMin, glm::vec2 anchorMax,
                   glm::vec2 size, Color color) {
    auto* rt = static_cast<RectTransform*>(&parent.CreateChild<RectTransform>(name)->GetTransform());
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetPivot({0, 0});
    rt->SetSizeDelta(size);
    auto* image = rt->GetGameObject().AddComponent<Image>();
    image->Color = color;
    return rt;
}

struct SideViewScene {
    RectTransform* Panel = nullptr;
    Camera* Main = nullptr;
    Camera* Side = nullptr;
};

// The ground with a red block standing on it; the main camera behind and above, the side camera
// level with the block, beside it. On a 1080 x 1920 reference canvas: a black label box at the
// top-left and a 420 x 300 panel at the bottom-right corner, framed by 8-unit white bars and
// transparent inside.
SideViewScene Build(Engine& engine) {
    SideViewScene s;
    auto ground = Material::Create("ground", Color::FromHex(0x5A9A40));
    engine.CreateGameObject("ground")->AddComponent<MeshRenderer>(ProceduralMeshes::GroundPlane(20, 20), ground);
    auto red = Material::Create("block", Block);
    red->Lit = false;
    engine.CreateGameObject("block")->AddComponent<MeshRenderer>(ProceduralMeshes::Box({1.4f, 1.f, 2.4f}), red);
    auto* sun = engine.CreateGameObject("sun");
    sun->GetTransform().SetEulerAngles({50, -30, 0});
    sun->AddComponent<Light>();

    auto* mainGo = engine.CreateGameObject("Main Camera");
    mainGo->SetTag(Camera::MainCameraTag);
    mainGo->GetTransform().SetPosition({0, 10, -10});
    mainGo->GetTransform().LookAt({0, 0, 0});
    s.Main = mainGo->AddComponent<Camera>();
    s.Main->BackgroundColor = Sky;

    auto* sideGo = engine.CreateGameObject("Side Camera");
    sideGo->GetTransform().SetPosition({4, 0.5f, 0});
    sideGo->GetTransform().LookAt({0, 0.5f, 0});
    s.Side = sideGo->AddComponent<Camera>();
    s.Side->BackgroundColor = SideBackground;
    s.Side->Depth = 1.f;

    Canvas* canvas = Canvas::Create(engine.ActiveScene(), "Canvas");
    GameObject& root = canvas->GetGameObject();
    root.AddComponent<CanvasScaler>();  // 1080 x 1920, match width
    Box(root, "Label", {0, 0}, {0, 0}, {200, 80}, Color::Black())->SetAnchoredPosition({40, 40});
    s.Panel = static_cast<RectTransform*>(&root.CreateChild<RectTransform>("SideView")->GetTransform());
    s.Panel->SetAnchors({1, 1}, {1, 1});
    s.Panel->SetPivot({1, 1});
    s.Panel->SetSizeDelta({420, 300});
    s.Panel->SetAnchoredPosition({-30, -40});
    GameObject& panel = s.Panel->GetGameObject();
    const float t = 8.f;
    Box(panel, "Top", {0, 0}, {1, 0}, {0, t}, Color::White());
    Box(panel, "Bottom", {0, 1}, {1, 1}, {0, t}, Color::White())->SetAnchoredPosition({0, -t});
    Box(panel, "Left", {0, 0}, {0, 1}, {t, 0}, Color::White());
    Box(panel, "Right", {1, 0}, {1, 1}, {t, 0}, Color::White())->SetAnchoredPosition({-t, 0});

    auto* follower = root.AddComponent<CameraViewportFollower>();
    follower->SetCamera(s.Side);
    follower->SetPanel(s.Panel);
    return s;
}

bool Near(Color a, Color b, float eps = 0.06f) {
    return std::abs(a.R - b.R) < eps && std::abs(a.G - b.G) < eps && std::abs(a.B - b.B) < eps;
}

// The first and last row (from the top) in column x, between rows y0 and y1, where `c` shows.
glm::ivec2 RowsOf(const Texture2D& frame, int x, int y0, int y1, Color c) {
    glm::ivec2 rows{-1, -1};
    for (int y = y0; y < y1; ++y)
        if (Near(frame.GetPixel(x, frame.Height() - 1 - y), c)) {
            if (rows.x < 0) rows.x = y;
            rows.y = y;
        }
    return rows;
}

TEST(CameraViewportPicture, SideCameraDrawsInsideTheFramedPanelOverTheMainView) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string whyNot;
    Window::Options options;
    options.Width = 270;
    options.Height = 480;
    options.VSync = false;
    auto window = Window::Open(options, whyNot);
    BEX_REQUIRE_GL(window, whyNot);
    const glm::ivec2 drawable = window->DrawableSize();
    ASSERT_EQ(drawable, glm::ivec2(270, 480));
    GlRenderer renderer(window->IsGles());

    bextest::TestWorld world;
    Engine& engine = world.Engine();
    Screen::Of(engine).SetSize(drawable.x, drawable.y);
    UiSystem::Of(engine);
    SideViewScene scene = Build(engine);

    world.Step();
    renderer.RenderFrame(engine, drawable);
    EXPECT_EQ(renderer.LastFrame().Cameras, 2);
    auto frame = renderer.ReadPixels(drawable);
    auto png = frame->EncodeToPNG();
    std::ofstream("camera_viewport.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    // Screen pixels, y down.
    auto at = [&](int x, int y) { return frame->GetPixel(x, drawable.y - 1 - y); };

    // The panel: 0.25 pixels per unit, so x 157.5-262.5, y 395-470, a 2-pixel frame.
    EXPECT_TRUE(Near(at(210, 432), Block)) << "the side view shows the block in the middle";
    EXPECT_TRUE(Near(at(170, 402), SideBackground)) << "above the block, the side camera's own background";
    EXPECT_TRUE(Near(at(158, 432), Color::White())) << "the frame lies over the picture";
    EXPECT_TRUE(Near(at(210, 396), Color::White()));
    EXPECT_FALSE(Near(at(155, 432), SideBackground)) << "the side camera draws nothing outside its panel";
    EXPECT_FALSE(Near(at(210, 392), SideBackground));
    // The main view is whole around the panel: sky at the top, the block in the middle.
    EXPECT_TRUE(Near(at(200, 3), Sky));
    EXPECT_TRUE(Near(at(135, 240), Block));
    // The 2D layer is drawn over the whole screen, not squeezed into the last camera's viewport.
    EXPECT_TRUE(Near(at(12, 12), Color::Black()));
    EXPECT_TRUE(Near(at(58, 28), Color::Black()));
    EXPECT_TRUE(Near(at(62, 32), Sky));

    // The block seen from the side: level with the camera, so in the middle rows of the panel.
    const glm::ivec2 shown = RowsOf(*frame, 210, 398, 468, Block);
    ASSERT_GE(shown.x, 0);
    EXPECT_NEAR(float(shown.x + shown.y) * 0.5f, 432.5f, 1.5f);

    // Slid 60 units (15 pixels) down, past the bottom edge: the picture moves with the panel and
    // is cut at the edge, not squeezed into the part that is left.
    scene.Panel->SetAnchoredPosition({-30, 20});
    world.Step();
    renderer.RenderFrame(engine, drawable);
    auto slid = renderer.ReadPixels(drawable);
    const glm::ivec2 moved = RowsOf(*slid, 210, 413, 480, Block);
    EXPECT_NEAR(moved.x - shown.x, 15, 1);
    EXPECT_NEAR(moved.y - moved.x, shown.y - shown.x, 1);

    // Hidden below the screen: one camera left, and nothing of the side view anywhere.
    scene.Panel->SetAnchoredPosition({-30, 1040});
    world.Step();
    renderer.RenderFrame(engine, drawable);
    EXPECT_EQ(renderer.LastFrame().Cameras, 1);
    auto hidden = renderer.ReadPixels(drawable);
    EXPECT_FALSE(Near(hidden->GetPixel(170, drawable.y - 1 - 420), SideBackground));
}

}  // namespace
