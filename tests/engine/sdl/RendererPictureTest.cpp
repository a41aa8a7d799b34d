// Renders a fixed scene with the offscreen SDL driver (EGL, Mesa's llvmpipe; no display needed)
// and compares it with the committed reference picture. Set BEXMOOR_UPDATE_PICTURES=1 to
// rewrite the reference after a deliberate change - and look at the picture before committing.
#include <SDL.h>
#include <gtest/gtest.h>
#include "support/GlRequirement.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Decal.h"
#include "engine/gfx/Light.h"
#include "engine/gfx/MeshBuilder.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/ProceduralMeshes.h"
#include "engine/gfx/Screen.h"
#include "engine/gfx/SpriteBatch.h"
#include "engine/sdl/GlRenderer.h"
#include "engine/sdl/SdlInput.h"
#include "engine/sdl/Window.h"
#include "support/TestWorld.h"

namespace {

using namespace engine;

// Draws small scenes in a hidden GL window and judges them by the pixels read back, by the
// renderer's frame counters and, for input, by hand-built SDL events. A window comes first,
// because the renderer and the input adapter are both built from it; TestWorld then supplies the
// engine that the scene, the sprite batch and the renderer share. In the reference test the world
// is stepped before the frame is rendered, and pixels are read only after that. The reference
// folder is derived from this source file's own path, so rewriting a reference changes the source
// tree, not the build folder.
const std::filesystem::path ReferenceDir = std::filesystem::path(__FILE__).parent_path() / "reference";

// The driver variable has to be set before the window opens, and the final 1 replaces any value
// already in the environment. The reason for a failed open is dropped here, so callers pass the
// result to BEX_REQUIRE_GL with a text of their own before they use it.
std::unique_ptr<Window> OpenOffscreen(int w, int h) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Window::Options o;
    o.Width = w;
    o.Height = h;
    o.VSync = false;
    std::string why;
    return Window::Open(o, why);
}

// A barrel-like turned solid: a bulging body with rims at both ends.
std::shared_ptr<Mesh> BulgingBarrel() {
    const float r = 0.35f, h = 1.f;
    MeshBuilder b;
    // Each pair is a radius and a height, from bottom to top: the radius grows from 0.322 at the
    // ends to 0.371 at half height.
    b.Lathe({{r * 0.92f, 0.f},
             {r * 0.97f, h * 0.06f},
             {r, h * 0.25f},
             {r * 1.06f, h * 0.5f},
             {r, h * 0.75f},
             {r * 0.97f, h * 0.94f},
             {r * 0.92f, h}},
            16);
    return b.Build("Barrel");
}

// The reference picture depends on every number in here, so moving an object or changing a colour
// calls for a new reference.
void BuildFixedScene(Engine& engine) {
    auto checker = Texture2D::Create(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            checker->SetPixel(x, y, (x + y) % 2 ? Color(0.45f, 0.6f, 0.3f) : Color(0.5f, 0.66f, 0.35f));
    // Point filtering keeps the edges between the squares hard instead of blending neighbouring
    // texels.
    checker->SetFilter(FilterMode::Point);
    checker->Apply();
    auto groundMat = Material::Create("ground", Color::White(), checker);
    groundMat->TextureScale = {4.f, 4.f};
    engine.CreateGameObject("ground")->AddComponent<MeshRenderer>(ProceduralMeshes::GroundPlane(20, 20), groundMat);
    auto* crate = engine.CreateGameObject("crate");
    crate->GetTransform().SetPosition({-1.2f, 0, 0});
    crate->GetTransform().SetEulerAngles({0, 25, 0});
    crate->AddComponent<MeshRenderer>(ProceduralMeshes::BevelledBox(glm::vec3(1.2f), 1.2f * 0.06f),
                                      Material::Create("wood", Color::FromHex(0xC8903E)));
    auto* barrel = engine.CreateGameObject("barrel");
    barrel->GetTransform().SetPosition({1.2f, 0, 0.5f});
    barrel->AddComponent<MeshRenderer>(BulgingBarrel(), Material::Create("red", Color::FromHex(0xC0392B)));
    auto* mark = engine.CreateGameObject("mark");
    mark->GetTransform().SetPosition({0.2f, 0, -1.5f});
    auto* decal = mark->AddComponent<Decal>();
    decal->Size = {1.5f, 0.6f};
    decal->DecalColor = Color(0.1f, 0.1f, 0.1f);
    decal->Fade = 0.5f;
    auto* sun = engine.CreateGameObject("sun");
    sun->GetTransform().SetEulerAngles({50, -30, 0});
    sun->AddComponent<Light>();
    auto* cam = engine.CreateGameObject("camera");
    cam->GetTransform().SetPosition({0, 4, -6});
    // The view drops 3.5 units over a distance of 6, so the camera looks down at about 30 degrees.
    cam->GetTransform().LookAt({0, 0.5f, 0});
    cam->AddComponent<Camera>()->BackgroundColor = Color::FromHex(0x8FC3E8);
}

TEST(RendererPicture, FixedSceneMatchesTheReference) {
    auto window = OpenOffscreen(180, 320);
    BEX_REQUIRE_GL(window, "the offscreen driver made no GL context");
    bextest::TestWorld world;
    Engine& engine = world.Engine();
    GlRenderer renderer(window->IsGles());
    Screen::Of(engine).SetSize(window->DrawableSize().x, window->DrawableSize().y);
    BuildFixedScene(engine);
    world.Step();  // components start
    SpriteBatch& batch = SpriteBatch::Of(engine);
    batch.DrawRect({10, 10, 60, 20}, Color(0, 0, 0, 0.5f));
    // Without a default font the text is left out and only the rectangle is queued.
    if (Font* font = batch.DefaultFont()) batch.DrawTextLine(*font, "Bex", {14, 26}, 16, Color::White());
    renderer.RenderFrame(engine, window->DrawableSize());
    auto picture = renderer.ReadPixels(window->DrawableSize());
    EXPECT_GT(renderer.LastFrame().DrawCalls, 4);

    const auto reference = ReferenceDir / "fixed_scene.png";
    // Only the presence of the variable counts, so even a value of 0 rewrites the reference.
    if (std::getenv("BEXMOOR_UPDATE_PICTURES")) {
        auto png = picture->EncodeToPNG();
        std::ofstream(reference, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        // The skip leaves the test here, so the picture is not compared with the file it has just
        // written.
        GTEST_SKIP() << "reference rewritten: " << reference;
    }
    auto expected = Texture2D::FromFile(reference);
    ASSERT_TRUE(expected) << "missing reference picture " << reference << " (run with BEXMOOR_UPDATE_PICTURES=1)";
    // The loop below uses one index for both pixel arrays, so the sizes have to match before it
    // runs.
    ASSERT_EQ(expected->Width(), picture->Width());
    ASSERT_EQ(expected->Height(), picture->Height());
    // Small tolerance: drivers may round differently, but the picture must not change.
    auto a = picture->Pixels();
    auto b = expected->Pixels();
    std::size_t off = 0;
    double total = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // A pixel counts by its worst colour channel, and alpha is ignored. Differences of 10, 30
        // and 0 give 30, which is added to the total and, being above 24, also counted in off.
        int d = std::max({std::abs(a[i].R - b[i].R), std::abs(a[i].G - b[i].G), std::abs(a[i].B - b[i].B)});
        total += d;
        if (d > 24) ++off;
    }
    // Two limits catch different changes. At 180 x 320, or 57600 pixels, more than 288 clearly
    // different ones fail, which finds a small object that moved. A shift of 2 in every pixel
    // leaves off at 0 but gives a mean of 2, which fails the second limit. An earlier failed
    // expectation also leads here, so its picture is saved too.
    if (HasFailure() || off > a.size() / 200 || total / double(a.size()) > 1.5) {
        auto png = picture->EncodeToPNG();
        auto actualPath = std::filesystem::temp_directory_path() / "fixed_scene.actual.png";
        std::ofstream(actualPath, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        ADD_FAILURE() << off << " pixels differ clearly, mean difference " << total / double(a.size())
                      << "; actual picture in " << actualPath;
    }
}

// Draws the same texture in three frames and compares the bytes uploaded in each: the whole
// texture, then the changed rectangle, then nothing. The texture is queued again before each
// frame.
TEST(RendererPicture, ChangedTextureRectangleIsAllThatIsUploaded) {
    auto window = OpenOffscreen(64, 64);
    BEX_REQUIRE_GL(window, "the offscreen driver made no GL context");
    bextest::TestWorld world;
    GlRenderer renderer(window->IsGles());
    auto tex = Texture2D::Create(256, 256, Color::Black());
    SpriteBatch& batch = SpriteBatch::Of(world.Engine());
    batch.DrawTexture(tex, {0, 0, 64, 64});
    renderer.RenderFrame(world.Engine(), window->DrawableSize());
    EXPECT_EQ(renderer.LastFrame().TextureBytesUploaded, 256u * 256u * 4u);  // first sight: whole texture
    std::vector<Color> block(16 * 8, Color::White());
    tex->SetPixels(100, 50, 16, 8, block);
    tex->Apply();
    batch.DrawTexture(tex, {0, 0, 64, 64});
    renderer.RenderFrame(world.Engine(), window->DrawableSize());
    // The 16 x 8 block is 512 bytes, against 262144 for the whole texture.
    EXPECT_EQ(renderer.LastFrame().TextureBytesUploaded, 16u * 8u * 4u);
    batch.DrawTexture(tex, {0, 0, 64, 64});
    renderer.RenderFrame(world.Engine(), window->DrawableSize());
    EXPECT_EQ(renderer.LastFrame().TextureBytesUploaded, 0u);
    // The uploaded texels reach the screen: a white block drawn 1:1.
    auto small = Texture2D::Create(4, 4, Color::White());
    // The black rectangle is queued first, so the white block lies on top of it and the pixels
    // around the block have a known colour.
    batch.DrawRect({0, 0, 64, 64}, Color::Black());
    batch.DrawTexture(small, {8, 8, 4, 4});
    renderer.RenderFrame(world.Engine(), window->DrawableSize());
    auto pic = renderer.ReadPixels(window->DrawableSize());
    // The block covers columns and rows 8 to 11 from the top. Texture row 54 is screen row 9,
    // which is inside it.
    EXPECT_EQ(pic->GetPixel(9, 64 - 10), Color::White());  // screen y down, texture rows up
    EXPECT_EQ(pic->GetPixel(20, 20), Color::Black());
}

TEST(SdlInput, EventsReachTheEngine) {
    auto window = OpenOffscreen(100, 200);
    BEX_REQUIRE_GL(window, "the offscreen driver made no window");
    bextest::TestWorld world;
    Engine& engine = world.Engine();
    SdlInput input(engine, *window);
    // The test never sets the screen size itself; it expects the size to match the window once
    // SdlInput exists.
    EXPECT_EQ(Screen::Of(engine).Width(), window->DrawableSize().x);

    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    input.Handle(e);
    EXPECT_TRUE(engine.IsApplicationPaused());
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    input.Handle(e);
    EXPECT_FALSE(engine.IsApplicationPaused());
    e.window.event = SDL_WINDOWEVENT_MINIMIZED;
    input.Handle(e);
    EXPECT_TRUE(engine.IsApplicationPaused());

    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    f.tfinger.fingerId = 7;
    // SDL gives finger positions as fractions of the window, so 0.5 of 100 and 0.25 of 200 both
    // become 50 pixels.
    f.tfinger.x = 0.5f;
    f.tfinger.y = 0.25f;
    input.Handle(f);
    ASSERT_EQ(input.State().Touches.size(), 1u);
    EXPECT_EQ(input.State().Touches[0].Phase, TouchPhase::Began);
    EXPECT_EQ(input.State().Touches[0].Position, glm::vec2(50, 50));
    EXPECT_EQ(input.State().Touches[0].FingerId, 0);  // SDL's id 7 becomes the first free small id
    // A new frame turns a touch that has just begun into a stationary one, as no motion has
    // arrived since.
    input.BeginFrame();
    EXPECT_EQ(input.State().Touches[0].Phase, TouchPhase::Stationary);
    glm::vec2 dragged(0.f);
    input.Dragged.Subscribe([&](glm::vec2 d) { dragged += d; });
    f.type = SDL_FINGERMOTION;
    f.tfinger.x = 0.6f;
    input.Handle(f);
    EXPECT_EQ(input.State().Touches[0].Phase, TouchPhase::Moved);
    // The finger went from 0.5 to 0.6 of a 100-pixel width, which is 10 pixels.
    EXPECT_NEAR(dragged.x, 10.f, 1e-3f);
    f.type = SDL_FINGERUP;
    input.Handle(f);
    EXPECT_EQ(input.State().Touches[0].Phase, TouchPhase::Ended);
    // An ended touch stays in the list until the next BeginFrame, so its end can still be seen in
    // the frame where it happened.
    input.BeginFrame();
    EXPECT_TRUE(input.State().Touches.empty());

    SDL_Event m{};
    m.type = SDL_MOUSEBUTTONDOWN;
    m.button.button = SDL_BUTTON_LEFT;
    m.button.x = 10;
    m.button.y = 20;
    input.Handle(m);
    EXPECT_TRUE(input.State().MouseDown);
    EXPECT_TRUE(input.State().MouseHeld);
    m.button.which = SDL_TOUCH_MOUSEID;  // SDL's mouse copy of a touch is ignored
    m.type = SDL_MOUSEBUTTONUP;
    input.Handle(m);
    EXPECT_TRUE(input.State().MouseHeld);

    InputFrame frame;
    // No BeginFrame has run since the press, so the frame reports the button both as newly pressed
    // and as held.
    input.ReadFrame(frame);
    EXPECT_TRUE(frame.MouseButtonDown);
    EXPECT_TRUE(frame.MouseButton);
    EXPECT_EQ(frame.MousePosition, input.State().MousePosition);

    SDL_Event q{};
    q.type = SDL_QUIT;
    input.Handle(q);
    EXPECT_TRUE(engine.IsQuitRequested());
}

}  // namespace
