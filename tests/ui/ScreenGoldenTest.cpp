// Every screen and dialog drawn by the real renderer through SDL's offscreen driver (EGL, no
// display) at three screen shapes, compared with its golden picture in tests/ui/goldens: a pixel
// counts as different when a channel is off by more than PixelTolerance, and a picture fails
// when more than MaxDifferentShare of its pixels differ. On a failure the picture taken
// (golden_<name>_actual.png) and a diff (golden_<name>_diff.png: differing pixels red over a
// faded copy of the golden) are written to the build folder.
//
// The goldens change only on purpose:  BEXMOOR_UPDATE_GOLDENS=1 ./test.sh -R ScreenGolden
// writes the pictures taken into tests/ui/goldens (look at them before committing).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

#include "ScreenCatalogue.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Texture2D.h"
#include "engine/platform/Resources.h"
#include "engine/sdl/GlRenderer.h"
#include "engine/sdl/Window.h"
#include "support/GlRequirement.h"

namespace {

using screenstest::ScreenCase;
using screenstest::ScreenShape;

constexpr int PixelTolerance = 16;           // of 255, per channel
constexpr double MaxDifferentShare = 0.001;  // of all pixels

struct GoldenParam {
    ScreenShape Shape;
    ScreenCase Screen;
    std::string Name() const { return Screen.Name + "_" + Shape.Name; }
};

std::filesystem::path GoldenFolder() {
    // The build folder's content/ links to the source tree's; the goldens sit beside the tests.
    auto content = std::filesystem::canonical(engine::Resources::DefaultRoots().front()).parent_path();
    return content.parent_path() / "tests" / "ui" / "goldens";
}

void WritePng(const engine::Texture2D& picture, const std::filesystem::path& path) {
    auto png = picture.EncodeToPNG();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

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
    const std::filesystem::path golden = GoldenFolder() / (p.Name() + ".png");
    if (const char* update = std::getenv("BEXMOOR_UPDATE_GOLDENS"); update && std::string(update) == "1") {
        std::filesystem::create_directories(golden.parent_path());
        WritePng(*taken, golden);
        std::printf("wrote %s\n", golden.c_str());
        return;
    }
    std::ifstream in(golden, std::ios::binary);
    ASSERT_TRUE(in) << "no golden picture " << golden
                    << "; make it with BEXMOOR_UPDATE_GOLDENS=1 ./test.sh -R ScreenGolden";
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    engine::Texture2D expected(1, 1);
    ASSERT_TRUE(expected.LoadImage(bytes)) << golden << " is no picture";
    ASSERT_EQ(glm::ivec2(expected.Width(), expected.Height()), p.Shape.Size) << golden << " has another size";

    engine::Texture2D diff(expected.Width(), expected.Height());
    auto want = expected.Pixels(), got = taken->Pixels();
    std::vector<engine::Color32> marks(want.size());
    std::size_t different = 0;
    for (std::size_t i = 0; i < want.size(); ++i) {
        const engine::Color32 a = want[i], b = got[i];
        const bool off = std::abs(a.R - b.R) > PixelTolerance || std::abs(a.G - b.G) > PixelTolerance ||
                         std::abs(a.B - b.B) > PixelTolerance;
        different += off;
        marks[i] = off ? engine::Color32{255, 0, 0, 255}
                       : engine::Color32{std::uint8_t(a.R / 3 + 150), std::uint8_t(a.G / 3 + 150),
                                         std::uint8_t(a.B / 3 + 150), 255};
    }
    const double share = double(different) / double(want.size());
    if (share > MaxDifferentShare) {
        diff.SetPixels32(marks);
        WritePng(*taken, "golden_" + p.Name() + "_actual.png");
        WritePng(diff, "golden_" + p.Name() + "_diff.png");
        ADD_FAILURE() << p.Name() << ": " << different << " of " << want.size() << " pixels differ (" << share * 100.0
                      << "%) from " << golden << "; see golden_" << p.Name() << "_diff.png and golden_" << p.Name()
                      << "_actual.png in the build folder";
    }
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
