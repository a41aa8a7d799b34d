// Every screen and dialog drawn by the real renderer through SDL's offscreen driver (EGL, no
// display) at three screen shapes, compared with its golden picture in tests/ui/goldens (see
// support/GoldenPicture.h for the tolerance and what a failure writes).
//
// The goldens change only on purpose:  BEXMOOR_UPDATE_GOLDENS=1 ./test.sh -R ScreenGolden
// writes the pictures taken into tests/ui/goldens (look at them before committing).
#include <gtest/gtest.h>

#include <ostream>

#include "ScreenCatalogue.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Texture2D.h"
#include "engine/sdl/GlRenderer.h"
#include "engine/sdl/Window.h"
#include "support/GlRequirement.h"
#include "support/GoldenPicture.h"

namespace {

using screenstest::ScreenCase;
using screenstest::ScreenShape;

struct GoldenParam {
    ScreenShape Shape;
    ScreenCase Screen;
    std::string Name() const { return Screen.Name + "_" + Shape.Name; }
};

// gtest names a case by its name, not by its bytes.
void PrintTo(const GoldenParam& p, std::ostream* os) { *os << p.Name(); }

class ScreenGolden : public screenstest::ScreensTest, public ::testing::WithParamInterface<GoldenParam> {};

TEST_P(ScreenGolden, MatchesItsGoldenPicture) {
    const GoldenParam& p = GetParam();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string whyNot;
    engine::Window::Options options;
    options.Width = p.Shape.Size.x;
    options.Height = p.Shape.Size.y;
    options.VSync = false;
    auto window = engine::Window::Open(options, whyNot);
    BEX_REQUIRE_GL(window, whyNot);
    ASSERT_EQ(window->DrawableSize(), p.Shape.Size);
    engine::GlRenderer renderer(window->IsGles());
    // A plain backdrop: the pictures show the 2D screens only, whatever the 3D scenes look like.
    Engine().CreateGameObject("Backdrop")->AddComponent<engine::Camera>()->BackgroundColor =
        engine::Color::FromHex(0x4F86C6);
    screenstest::BuildScreen(*this, p.Shape, p.Screen);

    renderer.RenderFrame(Engine(), p.Shape.Size);
    auto taken = renderer.ReadPixels(p.Shape.Size);
    ASSERT_TRUE(taken);
    bextest::CheckGolden(*taken, bextest::SourceFolder("tests/ui/goldens"), p.Name());
}

std::vector<GoldenParam> Params() {
    std::vector<GoldenParam> out;
    for (const auto& screen : screenstest::AllScreens())
        for (const auto& shape : screenstest::GoldenShapes()) out.push_back({shape, screen});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenGolden, ::testing::ValuesIn(Params()),
                         [](const ::testing::TestParamInfo<GoldenParam>& info) { return info.param.Name(); });

}  // namespace
