// Every shipped level's first frame, and a crate's break mid-burst (chips, dust, the popping
// number, the coins on their way), drawn by the real renderer through SDL's offscreen driver at
// three screen shapes - a 9:16 phone, a 9:19.5 phone below a simulated notch and a 3:4 tablet -
// and compared with the goldens in tests/flow/goldens (support/GoldenPicture.h: tolerance,
// failure pictures, BEXMOOR_UPDATE_GOLDENS=1 to refresh them on purpose).
#include <cstdio>

#include "EndToEndFixture.h"
#include "engine/gfx/Screen.h"
#include "engine/sdl/GlRenderer.h"
#include "engine/sdl/Window.h"
#include "support/GlRequirement.h"
#include "support/GoldenPicture.h"

using namespace bexmoor;

namespace e2e {
namespace {

struct LevelShape {
    std::string Name;
    glm::ivec2 Size;  // pixels
    bool Notch = false;
};

void PrintTo(const LevelShape& shape, std::ostream* os) { *os << shape.Name; }

class LevelGolden : public EndToEndTest, public ::testing::WithParamInterface<LevelShape> {
protected:
    static constexpr double FrameSeconds = 1.0 / 30.0;

    // Loads the game-level scene afresh and starts level `index` from the list.
    static void StartLevel(GameApp& app, std::size_t index) {
        app.Engine().LoadSceneNow("GameLevel");
        ASSERT_TRUE(app.Until([&] { return app.ChoiceShown(); }, 300));
        ASSERT_LT(index, app.LevelButtons().size());
        app.Tap(*app.LevelButtons()[index]);
        ASSERT_TRUE(app.Until([&] { return app.Game()->CurrentLevel() != nullptr; }, 60));
    }
    void Check(GameApp& app, engine::GlRenderer& renderer, const std::string& name) {
        const glm::ivec2 size = GetParam().Size;
        renderer.RenderFrame(app.Engine(), size);
        auto taken = renderer.ReadPixels(size);
        ASSERT_TRUE(taken);
        bextest::CheckGolden(*taken, bextest::SourceFolder("tests/flow/goldens"), name + "_" + GetParam().Name);
    }
};

TEST_P(LevelGolden, EveryLevelsFirstFrameAndAHitMidBurst) {
    const LevelShape& shape = GetParam();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string whyNot;
    engine::Window::Options options;
    options.Width = shape.Size.x;
    options.Height = shape.Size.y;
    options.VSync = false;
    auto window = engine::Window::Open(options, whyNot);
    BEX_REQUIRE_GL(window, whyNot);
    ASSERT_EQ(window->DrawableSize(), shape.Size);
    engine::GlRenderer renderer(window->IsGles());

    Endpoints endpoints = AllOpen(Live());  // every level's first frame, whatever the progress
    if (shape.Notch) endpoints.Settings.push_back("SimulatedSafeArea=notch");
    GameApp app(data, endpoints, T0(), "LobbyScene");
    engine::Screen::Of(app.Engine()).SetSize(shape.Size.x, shape.Size.y);
    app.world.SetFrameSeconds(FrameSeconds);
    ASSERT_TRUE(app.Until([&] { return app.Menu()->RefreshesEnded() == 1; }, 600));

    app.Engine().LoadSceneNow("GameLevel");
    ASSERT_TRUE(app.Until([&] { return app.ChoiceShown(); }, 300));
    const std::size_t levels = app.LevelButtons().size();
    ASSERT_GE(levels, 17u);
    for (std::size_t index = 0; index < levels; ++index) {
        StartLevel(app, index);
        app.Frames(2);
        const std::string number = std::to_string(index + 1);
        Check(app, renderer, "level" + std::string(number.size() < 2 ? "0" : "") + number);
    }

    // The first crate of the first level, a sixth of a second after it broke.
    StartLevel(app, 0);
    app.Frames(10);
    LevelLogic* level = app.Game()->CurrentLevel();
    app.DrawRoute(app.ItemsInWalkOrder());
    ASSERT_TRUE(app.Until([&] { return level->ItemsBroken() >= 1; }, 900));
    app.Frames(5);
    Check(app, renderer, "hit");
}

INSTANTIATE_TEST_SUITE_P(Shapes, LevelGolden,
                         ::testing::Values(LevelShape{"phone9x16", {180, 320}},
                                           LevelShape{"notch9x19", {180, 390}, true},
                                           LevelShape{"tablet3x4", {240, 320}}),
                         [](const ::testing::TestParamInfo<LevelShape>& info) { return info.param.Name; });

}  // namespace
}  // namespace e2e
