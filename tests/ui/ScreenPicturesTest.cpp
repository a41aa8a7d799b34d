// Every screen drawn by the real renderer through SDL's offscreen driver (EGL, no display) at
// 540 x 960: the pictures (screen_<name>.png in the build folder) are for people to look at; the
// checks make sure each screen drew its panel and a dimmed backdrop where it has one.
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include "support/GlRequirement.h"

#include "ScreensFixture.h"
#include "engine/gfx/Camera.h"
#include "engine/sdl/GlRenderer.h"
#include "engine/sdl/Window.h"
#include "progress/ChestsModel.h"
#include "progress/CoinsModel.h"
#include "progress/PeriodicGiftModel.h"
#include "progress/SkinsModel.h"
#include "ui/ChestInChestsUI.h"
#include "ui/ChooseLevelUI.h"
#include "ui/CoinsCounterUI.h"
#include "ui/FPSCounter.h"
#include "ui/OpenChestsUI.h"
#include "ui/OpenPeriodicGiftUI.h"
#include "ui/PeriodicGiftUI.h"
#include "ui/RewardMultiplyerUI.h"
#include "ui/SettingsUI.h"
#include "ui/SkinsShopUI.h"
#include "ui/ThreeKeysTopUI.h"
#include "ui/WinUI.h"

using namespace bexmoor;

namespace {

// Draws one screen per parameter and judges the picture read back from the framebuffer. Each Shot
// carries a name, whether the game behind should look darkened, and a function that builds the
// screen on the canvas. The one test body sets up window, camera, services and the two top
// counters, runs that function, steps the world until animations have settled, then renders once,
// saves the picture and samples a point near the top and the whole middle row. Builders therefore
// run before any frame is stepped, and whatever they press plays out in the steps that follow.
struct Shot {
    // Goes into the picture's file name and is also the parameter name given to GoogleTest, so it
    // must be unique and hold only letters, digits and underscores.
    std::string Name;
    bool Dimmed;  // a dialog over the game: the top of the screen is the darkened background
    std::function<void(screenstest::ScreensTest&, engine::Transform&, PlayerModelService&, RemoteConfigsService&)>
        Build;
};

// GoogleTest makes a new fixture for each Shot, so coins, keys and opened skins from one screen do
// not reach the next.
class ScreenPictures : public screenstest::ScreensTest, public ::testing::WithParamInterface<Shot> {
public:
    using ScreensTest::Engine;
    using ScreensTest::World;
};

// Blue is 0xC6 = 198, or 0.776 of full, which the backdrop checks compare with. Red is 0x4F = 79,
// or 0.31, far below the 0.85 a panel pixel needs, so bare sky does not count as panel.
const engine::Color Sky = engine::Color::FromHex(0x4F86C6);

TEST_P(ScreenPictures, Renders) {
    // SDL picks its video driver when video starts, so this has to come before the window opens.
    // The final 0 keeps a driver that the environment already names.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string whyNot;
    engine::Window::Options options;
    options.Width = 540;
    options.Height = 960;
    options.VSync = false;
    auto window = engine::Window::Open(options, whyNot);
    BEX_REQUIRE_GL(window, whyNot);
    glm::ivec2 drawable = window->DrawableSize();
    engine::GlRenderer renderer(window->IsGles());
    // Replaces the fixture's 1080 x 1920 before Canvas() builds the game canvas below, so the
    // layout works from the size that is really drawn.
    engine::Screen::Of(Engine()).SetSize(drawable.x, drawable.y);
    auto* cam = Engine().CreateGameObject("Camera")->AddComponent<engine::Camera>();
    cam->BackgroundColor = Sky;

    MakeServices();
    Players->CoinsModel->AddCoins(12450);
    Players->ChestsModel->AddKey(2);
    engine::Transform& canvas = Canvas();
    BuildCoinsCounterUI(canvas)->Show(*Players);
    BuildThreeKeysTopUI(canvas)->Show(*Players);
    GetParam().Build(*this, canvas, *Players, *Configs);
    World.StepSeconds(1.2);  // icons load, counters and fades settle
    // Only a shot that builds a frame counter gets in here. The flag is set once frames have run,
    // so the counter's own start cannot undo it, and the extra second gives the label frames in
    // which to appear.
    if (auto* fps = Engine().FindObjectOfType<FPSCounter>()) {
        fps->isShowFPS = true;  // started off: this is no development build
        World.StepSeconds(1.0);
    }

    renderer.RenderFrame(Engine(), drawable);
    auto frame = renderer.ReadPixels(drawable);
    ASSERT_TRUE(frame);
    // Saved before the checks, so a screen that fails them still leaves its picture to look at.
    auto png = frame->EncodeToPNG();
    std::ofstream("screen_" + GetParam().Name + ".png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));

    // The framebuffer comes bottom row first: row height - 1 - y is screen row y.
    engine::Color top = frame->GetPixel(drawable.x / 2, drawable.y - 1 - 8);
    // Counts the pixels of the middle row whose three channels are all light. In a 540 x 960 frame
    // that is row 480, with at most 540 to count.
    int panelPixels = 0;
    for (int x = 0; x < drawable.x; ++x) {
        engine::Color c = frame->GetPixel(x, drawable.y / 2);
        panelPixels += c.R > 0.85f && c.G > 0.85f && c.B > 0.8f;
    }
    if (GetParam().Dimmed) {
        // With Sky's blue at 0.776 the top must stay under 0.466. In a 540 x 960 frame the point
        // read is x 270, y 951.
        EXPECT_LT(top.B, Sky.B * 0.6f) << "the backdrop dims the game behind the dialog";
        EXPECT_GT(panelPixels, 20) << "a light panel across the middle";
    } else {
        // Blue may lie between 0.746 and 0.806. This holds only while no widget covers the top
        // centre, and the next check needs the middle row free of light widgets.
        EXPECT_NEAR(top.B, Sky.B, 0.03f) << "no backdrop over the game";
        EXPECT_EQ(panelPixels, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenPictures,
    ::testing::Values(Shot{"hud", false,
                           [](auto&, engine::Transform& c, PlayerModelService& p, RemoteConfigsService& r) {
                               // Shows the gift widget but never presses it, so no dialog comes up
                               // and the shot is marked as not dimmed.
                               BuildPeriodicGiftScreens(c).Widget->Show(p, r);
                               BuildFPSCounter(c)->isShowFPS = true;
                           }},
                      Shot{"choose_level", true,
                           [](auto&, engine::Transform& c, PlayerModelService&, RemoteConfigsService&) {
                               BuildChooseLevelUI(c)->Show(
                                   std::vector<std::string>{"Crate Yard", "Barrel Hill", "Fence Run", "Night Raid"});
                           }},
                      Shot{"win", true,
                           [](auto&, engine::Transform& c, PlayerModelService&, RemoteConfigsService&) {
                               BuildWinUI(c)->Show(0.75f);
                           }},
                      Shot{"reward", true,
                           [](auto&, engine::Transform& c, PlayerModelService&, RemoteConfigsService&) {
                               BuildRewardMultiplyerUI(c)->Show(1500, 3, nullptr, nullptr);
                           }},
                      Shot{"shop", true,
                           [](auto&, engine::Transform& c, PlayerModelService& p, RemoteConfigsService& r) {
                               // Two skins are opened and one of them chosen before the shop is
                               // shown, so the picture has both a chosen skin and one that is
                               // merely owned.
                               p.SkinsModel->OpenNewSkin("desert");
                               p.SkinsModel->OpenNewSkin("tiger");
                               p.SkinsModel->ChangeSkin("desert");
                               BuildSkinsShopUI(c)->Show(p, r);
                           }},
                      Shot{"chests", true,
                           [](screenstest::ScreensTest& t, engine::Transform& c, PlayerModelService& p,
                              RemoteConfigsService& r) {
                               // Makes three keys with the two from the test body.
                               p.ChestsModel->AddKey(1);
                               OpenChestsUI* ui = BuildOpenChestsUI(c);
                               ui->Show(p, r, [] {});
                               (void)t;
                               ui->Chests()[0]->button->Press();
                           }},
                      Shot{"gift_waiting", true,
                           [](auto&, engine::Transform& c, PlayerModelService& p, RemoteConfigsService& r) {
                               GiftScreens g = BuildPeriodicGiftScreens(c);
                               g.Widget->Show(p, r);
                               // The last collection time is left alone here, unlike in
                               // gift_opened, so the window comes up with the gift still to wait
                               // for.
                               g.Widget->_openGiftButton->Press();
                           }},
                      Shot{"gift_opened", true,
                           [](auto&, engine::Transform& c, PlayerModelService& p, RemoteConfigsService& r) {
                               // The model is changed before the widget is shown: the last
                               // collection moves back 7200 s, two hours, to put the wait behind
                               // it.
                               p.PeriodicGiftModel->NextGiftBoxId = "gift_3";
                               p.PeriodicGiftModel->LastGiftCollectTime =
                                   p.PeriodicGiftModel->LastGiftCollectTime.AddSeconds(-7200);
                               GiftScreens g = BuildPeriodicGiftScreens(c);
                               g.Widget->Show(p, r);
                               // The order matters: the widget's button brings up the window, and
                               // only then is the window's own button pressed to open the gift.
                               g.Widget->_openGiftButton->Press();
                               g.Window->_openButton->Press();
                           }},
                      Shot{"settings", true,
                           [](auto&, engine::Transform& c, PlayerModelService& p, RemoteConfigsService&) {
                               BuildSettingsUI(c)->Show(p);
                           }}),
    [](const ::testing::TestParamInfo<Shot>& info) { return info.param.Name; });

}  // namespace
