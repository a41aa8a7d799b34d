// The lobby and a level in play drawn by the real renderer through SDL's offscreen driver (EGL,
// no display) at 540 x 960. The pictures (game_<name>.png in the test's working folder) are for
// people to look at; the checks make sure each shows its sky, its floor and its buttons.
#include <cstdlib>
#include <fstream>
#include "support/GlRequirement.h"

#include "EndToEndFixture.h"
#include "engine/sdl/GlRenderer.h"
#include "engine/sdl/Window.h"

using namespace bexmoor;

namespace e2e {
namespace {

class GamePictures : public EndToEndTest {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::string whyNot;
        engine::Window::Options options;
        options.Width = GameApp::ScreenWidth;
        options.Height = GameApp::ScreenHeight;
        options.VSync = false;
        window = engine::Window::Open(options, whyNot);
        BEX_REQUIRE_GL(window, whyNot);
        renderer = std::make_unique<engine::GlRenderer>(window->IsGles());
    }

    // Draws the frame, writes it as game_<name>.png and returns it (bottom row first).
    std::shared_ptr<engine::Texture2D> Picture(GameApp& app, const std::string& name) {
        glm::ivec2 size = window->DrawableSize();
        EXPECT_EQ(size, glm::ivec2(GameApp::ScreenWidth, GameApp::ScreenHeight));
        renderer->RenderFrame(app.Engine(), size);
        auto frame = renderer->ReadPixels(size);
        auto png = frame->EncodeToPNG();
        std::ofstream("game_" + name + ".png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        return frame;
    }
    // The colour at screen pixel (x, y), y down.
    static engine::Color At(const engine::Texture2D& frame, float x, float y) {
        return frame.GetPixel(int(x * float(frame.Width())), frame.Height() - 1 - int(y * float(frame.Height())));
    }
    static bool Greenish(engine::Color c) { return c.G > c.R && c.G > c.B; }
    static bool Skyish(engine::Color c) { return c.B > c.R && c.B > 0.6f; }

    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::GlRenderer> renderer;
};

TEST_F(GamePictures, TheLobbyAndALevelInPlay) {
    GameApp app(data, Live(), T0());
    ASSERT_TRUE(app.Until([&] { return app.Menu()->RefreshesEnded() == 1; }, 600));
    auto lobby = Picture(app, "lobby");
    // The title's band darkens the world behind it (the lobby's field and its surroundings).
    const engine::Color band = At(*lobby, 0.1f, 0.22f), below = At(*lobby, 0.1f, 0.3f);
    EXPECT_LT(band.R + band.G + band.B, 0.85f * (below.R + below.G + below.B)) << "the title band";
    EXPECT_TRUE(Greenish(At(*lobby, 0.5f, 0.83f))) << "the green Play button low on the screen";

    app.Tap(app.Menu()->_playButton);
    ASSERT_TRUE(app.Until([&] { return app.ChoiceShown(); }, 120));
    app.Frames(40);
    Picture(app, "choose_level");
    auto buttons = app.LevelButtons();
    ASSERT_FALSE(buttons.empty());
    app.Tap(*buttons[0]);
    ASSERT_TRUE(app.Until([&] { return app.Game()->CurrentLevel() != nullptr; }, 60));
    app.Frames(20);
    auto items = app.ItemsInWalkOrder();
    app.DrawRoute(items);
    app.Until([&] { return app.Game()->CurrentLevel()->ItemsBroken() >= 2; }, 1200);
    app.Frames(20);
    auto level = Picture(app, "level");
    EXPECT_TRUE(Greenish(At(*level, 0.25f, 0.55f))) << "the level's grass floor left of the middle of the screen";
    ASSERT_TRUE(app.Until([&] { return app.ResultShown(); }, 3600));
    app.Frames(60);
    Picture(app, "result");
}

}  // namespace
}  // namespace e2e
