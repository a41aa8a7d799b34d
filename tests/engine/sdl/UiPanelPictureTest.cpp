// A sample UI panel drawn by the real renderer through SDL's offscreen driver (EGL, no display),
// at two window sizes: sprites, a nine-sliced panel and buttons, and text, over a cleared 3D view.
// The pictures are written to the build folder (ui_panel_<w>x<h>.png) for people to look at.
#include <gtest/gtest.h>
#include "support/GlRequirement.h"

#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Screen.h"
#include "engine/platform/Resources.h"
#include "engine/sdl/GlRenderer.h"
#include "engine/sdl/Window.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteSet.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

// Builds a result dialog out of sprites and text, renders it at two window sizes and probes chosen
// pixels. Rect_ makes the placed child objects on which Picture and Label build, and its cast
// relies on CreateChild giving the child a RectTransform as its transform. BuildSamplePanel joins
// the pieces and returns pointers to them, and the test asks those for their laid-out rectangles
// to find where to sample. The screen size has to be set and the world stepped before rendering,
// because layout and the filling of the sprite batch happen in the step.
RectTransform* Rect_(GameObject& parent, const std::string& name, glm::vec2 size, glm::vec2 position = {0, 0}) {
    auto* rt = static_cast<RectTransform*>(&parent.CreateChild<RectTransform>(name)->GetTransform());
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(position);
    return rt;
}

Image* Picture(GameObject& parent, const std::string& name, const SpriteSet& sprites, const std::string& sprite,
               glm::vec2 size, glm::vec2 position = {0, 0}) {
    auto* image = Rect_(parent, name, size, position)->GetGameObject().AddComponent<Image>();
    image->Sprite = sprites.Get(sprite);
    // Only a sprite that exists and has a border is nine-sliced, which keeps its corners from
    // stretching; a missing sprite leaves the image with its default type.
    if (sprites.Get(sprite) && !sprites.Get(sprite)->Border().IsZero()) image->Type = ImageType::Sliced;
    return image;
}

Text* Label(GameObject& parent, const std::string& text, float size, Color color) {
    RectTransform* rt = Rect_(parent, "Label", {0, 0});
    // The zero size given above does not matter, because the label is stretched over its parent,
    // whatever size that gets.
    rt->Stretch();
    auto* label = rt->GetGameObject().AddComponent<Text>();
    label->SetText(text);
    label->FontSize = size;
    label->Color = color;
    label->Alignment = TextAnchor::MiddleCenter;
    // The label covers its parent, so it must not take the pointer from a button underneath.
    label->RaycastTarget = false;
    return label;
}

// The result dialog as the game would lay it out on its 1080 x 1920 reference canvas.
struct SamplePanel {
    // These pointers own nothing: the images belong to objects in the scene and are valid only
    // while it lives. The fields have no defaults, and BuildSamplePanel assigns all five before
    // returning.
    Image* Panel;
    Image* LitStar;
    Image* DarkStar;
    Image* Continue;
    Image* Coin;
};

SamplePanel BuildSamplePanel(Scene& scene, const SpriteSet& sprites) {
    Canvas* canvas = Canvas::Create(scene, "Canvas");
    canvas->GetGameObject().AddComponent<CanvasScaler>();  // 1080 x 1920, match width
    GameObject& root = canvas->GetGameObject();
    SamplePanel s;
    s.Panel = Picture(root, "Panel", sprites, "panel", {900, 1100});
    GameObject& panel = s.Panel->GetGameObject();
    RectTransform* title = Rect_(panel, "Title", {800, 120}, {0, 80});
    // Anchor and pivot both sit at the top centre and y grows downwards, so the position {0, 80}
    // puts the title's upper edge 80 units below the panel's.
    title->SetAnchors({0.5f, 0}, {0.5f, 0});
    title->SetPivot({0.5f, 0});
    Label(title->GetGameObject(), "Level complete!", 72, Color::FromHex(0x4E342E));

    RectTransform* stars = Rect_(panel, "Stars", {720, 220}, {0, -170});
    auto* row = stars->GetGameObject().AddComponent<HorizontalLayoutGroup>();
    row->ChildAlignment = TextAnchor::MiddleCenter;
    s.LitStar = Picture(stars->GetGameObject(), "Star1", sprites, "star_lit", {200, 200});
    Picture(stars->GetGameObject(), "Star2", sprites, "star_lit", {200, 200});
    s.DarkStar = Picture(stars->GetGameObject(), "Star3", sprites, "star_dark", {200, 200});

    s.Coin = Picture(panel, "Coin", sprites, "coin", {110, 110}, {-170, 50});
    RectTransform* amount = Rect_(panel, "Amount", {320, 110}, {60, 50});
    Text* coins = Label(amount->GetGameObject(), "1 500", 80, Color::FromHex(0x5D4037));
    coins->Alignment = TextAnchor::MiddleLeft;

    RectTransform* buttons = Rect_(panel, "Buttons", {800, 150}, {0, -60});
    // Here anchor and pivot are at the bottom centre, so the y of -60 lifts the row 60 units above
    // the panel's lower edge.
    buttons->SetAnchors({0.5f, 1}, {0.5f, 1});
    buttons->SetPivot({0.5f, 1});
    auto* pair = buttons->GetGameObject().AddComponent<HorizontalLayoutGroup>();
    pair->Spacing = 40;
    // The group sets the size of both buttons, which is why they are created with a size of zero.
    pair->ChildControlWidth = pair->ChildControlHeight = true;
    Image* retry = Picture(buttons->GetGameObject(), "TryAgain", sprites, "button_orange", {0, 0});
    retry->GetGameObject().AddComponent<Button>();
    Label(retry->GetGameObject(), "Try again", 56, Color::White());
    s.Continue = Picture(buttons->GetGameObject(), "Continue", sprites, "button_green", {0, 0});
    s.Continue->GetGameObject().AddComponent<Button>();
    Label(s.Continue->GetGameObject(), "Continue", 56, Color::White());
    return s;
}

// Fractions are cut off, not rounded. In a frame 960 rows high, screen row 4 is read from texture
// row 955.
Color PixelAt(const Texture2D& frame, glm::vec2 screen) {
    // The framebuffer comes bottom row first; the UI counts from the top.
    return frame.GetPixel(int(screen.x), frame.Height() - 1 - int(screen.y));
}

// Compares the three colour channels one by one and leaves alpha out; a failure names the probed
// spot and lets the test go on.
void ExpectNear(Color actual, Color expected, float eps, const char* what) {
    EXPECT_NEAR(actual.R, expected.R, eps) << what;
    EXPECT_NEAR(actual.G, expected.G, eps) << what;
    EXPECT_NEAR(actual.B, expected.B, eps) << what;
}

class UiPanelPicture : public ::testing::TestWithParam<glm::ivec2> {};

TEST_P(UiPanelPicture, SamplePanelRendersAtTheWindowSize) {
    // The final 0 keeps a driver that is already set in the environment, so the test can be run
    // with another one.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    glm::ivec2 size = GetParam();
    std::string whyNot;
    Window::Options options;
    options.Width = size.x;
    options.Height = size.y;
    options.VSync = false;
    auto window = Window::Open(options, whyNot);
    BEX_REQUIRE_GL(window, whyNot);
    glm::ivec2 drawable = window->DrawableSize();
    GlRenderer renderer(window->IsGles());

    bextest::TestWorld world;
    Engine& engine = world.Engine();
    Screen::Of(engine).SetSize(drawable.x, drawable.y);
    UiSystem::Of(engine);
    auto* cam = engine.CreateGameObject("Camera")->AddComponent<Camera>();
    cam->BackgroundColor = Color::FromHex(0x314D79);
    SpriteSet sprites = SpriteSet::LoadFromResources(Resources(Resources::DefaultRoots()));
    // Without sprites the colour probes below would mean nothing, so the test stops here.
    ASSERT_GT(sprites.Size(), 0u);
    SamplePanel panel = BuildSamplePanel(engine.ActiveScene(), sprites);

    world.Step();  // the UI pass fills the sprite batch at the render step
    renderer.RenderFrame(engine, drawable);
    auto frame = renderer.ReadPixels(drawable);
    ASSERT_TRUE(frame);
    std::string file = "ui_panel_" + std::to_string(drawable.x) + "x" + std::to_string(drawable.y) + ".png";
    auto png = frame->EncodeToPNG();
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));

    // Pixels per canvas unit: 0.5 at a width of 540, where the 900-unit panel is 450 pixels wide,
    // and about 0.67 at 720, where it is 600. Offsets given in units are multiplied by it.
    float k = float(drawable.x) / 1080.f;
    EXPECT_NEAR(panel.Panel->GetRectTransform().WorldRect().Width, 900 * k, 0.5f);
    ExpectNear(PixelAt(*frame, {drawable.x * 0.5f, 4.f}), cam->BackgroundColor, 0.02f, "background above the panel");
    Rect p = panel.Panel->GetRectTransform().WorldRect();
    ExpectNear(PixelAt(*frame, {p.X + 40 * k, p.Center().y}), Color::FromHex(0xF5F1E8), 0.03f, "panel fill");
    // Two units are about one pixel at both sizes, so this sample sits right on the border and
    // gets a wider tolerance than the fill, which is read 40 units in.
    ExpectNear(PixelAt(*frame, {p.X + 2 * k, p.Center().y}), Color::FromHex(0x6D4C41), 0.06f, "panel edge");
    Color lit = PixelAt(*frame, panel.LitStar->GetRectTransform().WorldRect().Center());
    EXPECT_GT(lit.R, 0.9f);
    EXPECT_GT(lit.G, 0.6f);
    EXPECT_LT(lit.B, 0.45f);
    Color dark = PixelAt(*frame, panel.DarkStar->GetRectTransform().WorldRect().Center());
    EXPECT_NEAR(dark.R, dark.B, 0.12f);  // grey
    EXPECT_LT(dark.R, 0.6f);
    Rect go = panel.Continue->GetRectTransform().WorldRect();
    // Sampled 12 units in from the left, on the button's face and away from the centred label.
    Color green = PixelAt(*frame, {go.X + 12 * k, go.Center().y});
    EXPECT_GT(green.G, green.R + 0.2f);
    // The label draws white glyphs across the button's middle row.
    int white = 0;
    // Steps one pixel at a time across the button. All three channels must be above 0.9, so the
    // green face does not count, and at least four such pixels are needed.
    for (float x = go.X; x < go.XMax(); x += 1.f) {
        Color c = PixelAt(*frame, {x, go.Center().y});
        if (c.R > 0.9f && c.G > 0.9f && c.B > 0.9f) ++white;
    }
    EXPECT_GT(white, 3);
}

// Both sizes have the 9:16 shape of the reference canvas, so scaling by width fits the height too:
// 1920 units become 960 and 1280 pixels.
INSTANTIATE_TEST_SUITE_P(WindowSizes, UiPanelPicture, ::testing::Values(glm::ivec2(540, 960), glm::ivec2(720, 1280)));

}  // namespace
