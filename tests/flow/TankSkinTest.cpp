// The equipped skin on the tank: pictures of the lobby's tank in two skins (drawn by the real
// renderer through SDL's offscreen driver, written as skin_<id>.png) differ on the tank and
// nowhere else; equipping a skin by tapping its tile in the shop repaints the shop's preview at
// once and the tank of the next level; a skin without a look falls back to the default.
#include <cstdlib>
#include <fstream>

#include "EndToEndFixture.h"
#include "GameWindow.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/sdl/GlRenderer.h"
#include "engine/sdl/Window.h"
#include "flow/BasicFeaturesDemoSceneLogic.h"
#include "flow/internal/ScenesEnum.h"
#include "level/SkinLooks.h"
#include "level/TankSkin.h"
#include "progress/SkinsModel.h"
#include "support/GlRequirement.h"
#include "ui/SkinsShopElementUI.h"
#include "ui/SkinsShopUI.h"

namespace e2e {
namespace {

// The material drawing part `name` of the tank whose root holds `skin`.
std::shared_ptr<engine::Material> PartMaterial(bexmoor::TankSkin& skin, const std::string& name) {
    for (auto* r : skin.GetGameObject().GetComponentsInChildren<engine::MeshRenderer>(true))
        if (r->GetGameObject().Name() == name) return r->SharedMaterial;
    return nullptr;
}

class TankSkinTest : public EndToEndTest {
protected:
    bexmoor::SkinsModel& Skins(GameApp& app) { return *app.Find<bexmoor::PlayerModelService>()->SkinsModel; }
};

TEST_F(TankSkinTest, HelloTheLobbysTankWearsTheSkinAndPicturesDifferOnlyOnTheTank) {
    std::string whyNot;
    auto window = OpenGameWindow(whyNot);
    BEX_REQUIRE_GL(window, whyNot);
    engine::GlRenderer renderer(window->IsGles());

    GameApp app(data, Live(), T0());
    ASSERT_TRUE(app.Until([&] { return app.Menu()->RefreshesEnded() == 1; }, 600));
    auto* tank = app.Find<bexmoor::TankSkin>();
    ASSERT_NE(tank, nullptr);
    EXPECT_EQ(tank->SkinId(), "default");
    auto picture = [&](const std::string& id) {
        Skins(app).ChangeSkin(id);  // the tank follows at once, before the frame is drawn
        app.Frame();
        EXPECT_EQ(tank->SkinId(), id);
        renderer.RenderFrame(app.Engine(), window->DrawableSize());
        auto frame = renderer.ReadPixels(window->DrawableSize());
        auto png = frame->EncodeToPNG();
        std::ofstream("skin_" + id + ".png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        return frame;
    };
    auto plain = picture("default");
    auto tiger = picture("tiger");
    picture("gift_neon");  // for people to look at: the gift skins' special finish

    // Where the hull and the turret are on the screen.
    engine::Camera* camera = engine::Camera::Main(app.Engine());
    ASSERT_NE(camera, nullptr);
    glm::vec3 hull = camera->WorldToScreenPoint(tank->GetTransform().TransformPoint({0.f, 0.6f, -0.5f}));
    glm::vec3 turret = camera->WorldToScreenPoint(tank->GetTransform().TransformPoint({0.f, 0.95f, 0.f}));
    auto at = [](const engine::Texture2D& f, glm::vec3 p) { return f.GetPixel(int(p.x), f.Height() - 1 - int(p.y)); };
    auto differs = [](engine::Color a, engine::Color b) {
        return std::abs(a.R - b.R) + std::abs(a.G - b.G) + std::abs(a.B - b.B) > 0.25f;
    };
    // Over a small patch (the tiger's stripes are dark in places): the colour changed.
    int changed = 0;
    for (int dy = -6; dy <= 6; dy += 3)
        for (int dx = -12; dx <= 12; dx += 4) {
            changed += differs(at(*plain, hull + glm::vec3(dx, dy, 0)), at(*tiger, hull + glm::vec3(dx, dy, 0)));
            changed += differs(at(*plain, turret + glm::vec3(dx, dy, 0)), at(*tiger, turret + glm::vec3(dx, dy, 0)));
        }
    EXPECT_GT(changed, 40) << "of 90 samples on the hull and the turret";
    // The tiger is orange where the default is olive: the hull patch's mean moves to red.
    engine::Color tigerHull = at(*tiger, hull), plainHull = at(*plain, hull);
    EXPECT_GT(tigerHull.R - tigerHull.G, plainHull.R - plainHull.G);
    // Away from the tank nothing changed: sky, floor, buttons.
    for (glm::vec2 p : {glm::vec2(0.5f, 0.02f), glm::vec2(0.1f, 0.6f), glm::vec2(0.9f, 0.7f), glm::vec2(0.5f, 0.83f)})
        EXPECT_FALSE(differs(plain->GetPixel(int(p.x * 540), 959 - int(p.y * 960)),
                             tiger->GetPixel(int(p.x * 540), 959 - int(p.y * 960))))
            << p.x << ", " << p.y;
}

TEST_F(TankSkinTest, ATileTappedInTheShopRepaintsThePreviewAtOnceAndTheNextLevelsTank) {
    GameApp app(data, Live(), T0(), std::string(bexmoor::BasicFeaturesDemoSceneName));
    app.Frames(3);
    Skins(app).OpenNewSkin("gift_golden");  // a gift skin: only a gift box gives it
    auto* logic = app.Find<bexmoor::BasicFeaturesDemoSceneLogic>();
    ASSERT_NE(logic, nullptr);
    app.Tap(logic->_skinsShopUIButton);
    bexmoor::SkinsShopUI* shop = logic->_skinsShopUi.Get();
    ASSERT_TRUE(shop && shop->IsShown());
    bexmoor::SkinsShopElementUI* golden = nullptr;
    for (const auto& tile : shop->Tiles())
        if (tile && tile->SkinId() == "gift_golden") golden = tile.Get();
    ASSERT_NE(golden, nullptr);

    auto* preview = app.Find<bexmoor::TankSkin>();
    ASSERT_NE(preview, nullptr);
    const bexmoor::SkinLook& look = bexmoor::SkinLooks::Of(app.Engine()).Look("gift_golden");
    EXPECT_NE(PartMaterial(*preview, "Hull"), look.Hull);
    app.Tap(golden->button);  // through the pointer routing, as a finger would
    EXPECT_EQ(Skins(app).ActiveSkinId, "gift_golden");
    EXPECT_EQ(PartMaterial(*preview, "Hull"), look.Hull) << "the preview follows the moment it is equipped";
    EXPECT_EQ(PartMaterial(*preview, "Turret"), look.Turret);
    ASSERT_TRUE(look.Paint);
    EXPECT_EQ(PartMaterial(*preview, "Hull")->MainTexture, look.Paint);

    app.Engine().LoadScene("GameLevel");
    ASSERT_TRUE(app.Until([&] { return app.ChoiceShown(); }, 120));
    app.Tap(*app.LevelButtons().front());
    ASSERT_TRUE(app.Until([&] { return app.Game()->CurrentLevel() != nullptr; }, 60));
    auto* levelTank = app.Game()->CurrentLevel()->GetGameObject().GetComponentInChildren<bexmoor::TankSkin>(true);
    ASSERT_NE(levelTank, nullptr);
    app.Frame();
    EXPECT_EQ(levelTank->SkinId(), "gift_golden");
    EXPECT_EQ(PartMaterial(*levelTank, "Hull"), bexmoor::SkinLooks::Of(app.Engine()).Look("gift_golden").Hull);
    EXPECT_EQ(PartMaterial(*levelTank, "TrackLeft")->MainColor, look.TrackColor);
}

TEST_F(TankSkinTest, EveryConfiguredSkinHasALookAndAnUnknownOneFallsBackWithOneWarning) {
    GameApp app(data, Live(), T0());
    app.Frames(2);
    auto& looks = bexmoor::SkinLooks::Of(app.Engine());
    auto* configs = app.Find<bexmoor::RemoteConfigsService>();
    ASSERT_TRUE(configs && configs->SkinCollection);
    for (const auto& skin : configs->SkinCollection->Skins) {
        EXPECT_TRUE(looks.Has(skin.Id)) << skin.Id;
        if (skin.ExcludeFromRandomSkin) {  // gift-only: a finish of its own, not a recolour of the default
            EXPECT_NE(looks.Look(skin.Id).Paint, looks.Look("default").Paint) << skin.Id;
        }
    }
    EXPECT_TRUE(looks.Look("gift_neon").Glow);
    int warnings = 0;
    engine::Console::Global().LogMessageReceived.Subscribe(
        [&](const std::string& m, const std::string&, engine::LogType type) {
            warnings += type == engine::LogType::Warning && m.find("no_such_skin") != std::string::npos;
        });
    auto* tank = app.Find<bexmoor::TankSkin>();
    ASSERT_NE(tank, nullptr);
    Skins(app).ChangeSkin("no_such_skin");
    Skins(app).ChangeSkin("no_such_skin");
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(PartMaterial(*tank, "Hull"), looks.Look("default").Hull);
}

}  // namespace
}  // namespace e2e
