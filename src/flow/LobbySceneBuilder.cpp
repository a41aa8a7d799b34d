// The lobby scene.
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/ProceduralMeshes.h"
#include "engine/platform/PlatformServices.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "flow/MainMenuLogic.h"
#include "flow/MetaScreens.h"
#include "flow/SceneBuilders.h"
#include "flow/internal/SceneParts.h"
#include "level/DisplayTank.h"
#include "level/GameMeshes.h"
#include "level/PropTextures.h"
#include "ui/LeaveQuestionUI.h"
#include "ui/ScreenBuilders.h"
#include "ui/UiKit.h"
#include "ui/UiSprites.h"

namespace bexmoor {

namespace {

// A few props on a field behind the menu, so the lobby shows what the game is about.
void BuildBackdrop(engine::Scene& scene) {
    BuildView(scene, {0.f, 7.f, -10.f}, {0.f, 0.f, 2.f});
    BuildField(scene);                              // the same finish as a level's floor and its world
    BuildDisplayTank(scene, glm::vec3(0.f), 25.f);  // in the equipped skin
    auto crate = PropTextures::Finish("Crate", engine::Color::FromHex(0xB9884F), PropTextures::Planks());
    for (glm::vec3 at : {glm::vec3(2.5f, 0, 3.f), glm::vec3(3.3f, 0, 4.2f), glm::vec3(-2.8f, 0, 3.5f)}) {
        engine::GameObject* box = scene.CreateGameObject("Crate");
        box->GetTransform().SetPosition(at);
        box->AddComponent<engine::MeshRenderer>(GameMeshes::Crate(1.f), crate);
    }
}

}  // namespace

void BuildLobbyScene(engine::Scene& scene) {
    BuildBackdrop(scene);
    GameCanvas canvas = BuildGameCanvas(scene, "LobbyCanvas");
    UiKit kit(UiSprites::Of(scene.GetEngine()));
    engine::Transform& safe = *canvas.SafeArea;
    const bool development = engine::PlatformServices::Of(scene.GetEngine()).App().IsDevelopmentBuild();

    // The keys and the gift stand top left, the coins top right (the hub's counters).
    // A band behind the title and its line, inside the safe area: they read on any sky or ground
    // and move down together below a notch; the band starts below the gift's timer.
    engine::Image* band = kit.Picture(safe, "TitleBand", "panel_dark", {1080, 340}, {0, 650}, {0.5f, 0.f});
    band->Color = band->Color.WithAlpha(0.35f);
    kit.Label(safe, "Title", "Bexmoor", 150.f, palette::Light, {1000, 220}, {0, 610}, engine::TextAnchor::MiddleCenter,
              {0.5f, 0.f});
    kit.Label(safe, "Subtitle", "Draw a route. Crush everything.", 56.f, palette::Light, {1000, 90}, {0, 750},
              engine::TextAnchor::MiddleCenter, {0.5f, 0.f});
    UiButton play =
        kit.MakeButton(safe, "PlayButton", "button_green", "Play", {640, 190}, {0, -580}, {0.5f, 1.f}, 84.f);
    UiButton skins =
        kit.MakeButton(safe, "SkinsButton", "button_orange", "Skins", {320, 140}, {-350, -370}, {0.5f, 1.f});
    UiButton chests =
        kit.MakeButton(safe, "ChestsButton", "button_green", "Chests", {320, 140}, {0, -370}, {0.5f, 1.f});
    UiButton settings =
        kit.MakeButton(safe, "SettingsButton", "button_blue", "Settings", {320, 140}, {350, -370}, {0.5f, 1.f});
    UiButton refresh = kit.MakeButton(safe, "RefreshButton", "button_blue", "Refresh", {420, 140},
                                      {development ? -230.f : 0.f, -190}, {0.5f, 1.f});
    engine::Image* strobber = kit.Picture(safe, "Strobber", "coin", {110, 110}, {-110, 240}, {1.f, 0.f});

    engine::GameObject* logicObject = scene.CreateGameObject("MainMenuLogic");
    logicObject->SetActive(false);  // its fields are set before its creation step runs
    auto* logic = logicObject->AddComponent<MainMenuLogic>();
    // The free coins and keys of the demonstration are a developer's tool.
    if (development)
        logic->_featuresButton =
            kit.MakeButton(safe, "FeaturesButton", "button_grey", "Features", {420, 140}, {230, -190}, {0.5f, 1.f})
                .Button;
    logic->_screens = BuildMetaScreens(safe);

    // The blocker covers everything and swallows the pointer while a refresh runs.
    engine::Image* blocker = kit.Backdrop(safe);
    blocker->GetGameObject().SetName("InputBlocker");
    blocker->Color = engine::Color(0.f, 0.f, 0.f, 0.25f);
    blocker->GetGameObject().SetActive(false);
    // The indicator stays above the blocker.
    strobber->GetTransform().SetAsLastSibling();
    LeaveQuestionUI* leave = BuildLeaveQuestionUI(safe);

    logic->_playButton = play.Button;
    logic->_refreshConfigsButton = refresh.Button;
    logic->_skinsButton = skins.Button;
    logic->_chestsButton = chests.Button;
    logic->_settingsButton = settings.Button;
    logic->_inputBloker = &blocker->GetGameObject();
    logic->_strobber = strobber;
    logicObject->SetActive(true);
    logic->_leaveQuestion = leave;
}

}  // namespace bexmoor
