// The game-level scene.
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Texture2D.h"
#include "engine/platform/PlatformServices.h"
#include "engine/ui/Button.h"
#include "engine/ui/CameraViewportFollower.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "flow/GameLogic.h"
#include "flow/LevelLoader.h"
#include "flow/SceneBuilders.h"
#include "flow/SceneParts.h"
#include "flow/ScenesEnum.h"
#include "flow/SideViewCamera.h"
#include "level/FuelUI.h"
#include "level/JoystickController.h"
#include "level/JoystickUI.h"
#include "level/PropTextures.h"
#include "level/TankSideView.h"
#include "level/input/TouchHandler.h"
#include "ui/ChooseLevelUI.h"
#include "ui/CoinsCounterUI.h"
#include "ui/ScreenBuilders.h"
#include "ui/UiKit.h"
#include "ui/UiSprites.h"
#include "ui/WinUI.h"

namespace bexmoor {

namespace {

constexpr int FuelCells = 10;
constexpr int GroundTextureSize = 512;
constexpr int BrushSize = 16;

// A light field of soft tiles, speckle and tufts that each level tints with its own colour; the
// painters darken it along the tank's way.
std::shared_ptr<engine::Texture2D> MakeGroundTexture() { return PropTextures::Field(GroundTextureSize); }

// A soft round brush: its alpha is the coverage.
std::shared_ptr<engine::Texture2D> MakeBrushTexture() {
    auto tex = engine::Texture2D::Create(BrushSize, BrushSize);
    const float r = BrushSize * 0.5f;
    for (int y = 0; y < BrushSize; ++y)
        for (int x = 0; x < BrushSize; ++x) {
            float d = std::hypot(float(x) + 0.5f - r, float(y) + 0.5f - r) / r;
            tex->SetPixel(x, y, engine::Color(1.f, 1.f, 1.f, std::clamp(1.f - d, 0.f, 1.f)));
        }
    tex->Apply();
    return tex;
}

FuelUI* BuildFuelGauge(const UiKit& kit, engine::Transform& safe) {
    engine::RectTransform* row = kit.Rect(safe, "FuelUI", {FuelCells * 70.f, 70.f}, {0, 200}, {0.5f, 0.f});
    auto* fuel = row->GetGameObject().AddComponent<FuelUI>();
    std::vector<engine::Image*> cells;
    for (int i = 0; i < FuelCells; ++i)
        cells.push_back(kit.Picture(*row, "Cell" + std::to_string(i), "fuel_full", {60, 60},
                                    {35.f + 70.f * float(i), 0.f}, {0.f, 0.5f}));
    fuel->SetImages(cells);
    UiSprites& sprites = kit.Sprites();
    fuel->SetSprites(sprites.Get("fuel_used"), sprites.Get("fuel_preview"), sprites.Get("fuel_full"));
    return fuel;
}

JoystickController* BuildJoystick(const UiKit& kit, engine::Transform& safe) {
    // The whole lower half takes the finger; the base appears where it lands.
    engine::RectTransform* area = kit.Rect(safe, "Joystick", {1080, 1000}, {0, -520}, {0.5f, 1.f});
    engine::GameObject& go = area->GetGameObject();
    go.AddComponent<TouchHandler>();
    auto* joystick = go.AddComponent<JoystickController>();
    auto* ui = go.AddComponent<JoystickUI>();
    engine::Image* base = kit.Picture(*area, "Base", "joystick_base", {400, 400});
    engine::Image* knob = kit.Picture(*area, "Knob", "joystick_knob", {180, 180});
    ui->SetImages(base, knob);
    go.SetActive(false);
    return joystick;
}

// The side-view panel: a frame with a see-through middle where the side camera draws, captioned
// above. The camera follows the panel's rectangle, so the level's slides move the picture too.
TankSideView* BuildSideView(engine::Scene& scene, const UiKit& kit, engine::Transform& safe) {
    const glm::vec2 size{420, 300};
    engine::Image* panel = kit.Picture(safe, "SideView", "panel_dark", size, {-230, -380}, {1.f, 1.f});
    panel->Color = panel->Color.WithAlpha(0.f);
    const float edge = 10.f;
    kit.Picture(panel->GetTransform(), "Top", "panel_dark", {size.x, edge}, {0, -(size.y - edge) / 2});
    kit.Picture(panel->GetTransform(), "Bottom", "panel_dark", {size.x, edge}, {0, (size.y - edge) / 2});
    kit.Picture(panel->GetTransform(), "Left", "panel_dark", {edge, size.y}, {-(size.x - edge) / 2, 0});
    kit.Picture(panel->GetTransform(), "Right", "panel_dark", {edge, size.y}, {(size.x - edge) / 2, 0});
    kit.Label(panel->GetTransform(), "Caption", "Side view", 36.f, palette::Light, {380, 60}, {0, -(size.y / 2 + 34)});

    engine::GameObject* cameraObject = scene.CreateGameObject("SideCamera");  // not the main camera
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->Depth = 1.f;
    camera->FieldOfView = 40.f;
    camera->BackgroundColor = engine::Color::FromHex(0x9CC8E8);
    cameraObject->AddComponent<SideViewCamera>();
    auto* follower = panel->GetGameObject().Parent()->AddComponent<engine::CameraViewportFollower>();
    follower->SetCamera(camera);
    follower->SetPanel(static_cast<engine::RectTransform*>(&panel->GetTransform()));
    return panel->GetGameObject().AddComponent<TankSideView>();
}

}  // namespace

void BuildGameLevelScene(engine::Scene& scene, const SceneOptions& options) {
    engine::Engine& engine = scene.GetEngine();
    BuildView(scene, {0.f, 24.f, -16.f}, {0.f, 0.f, 1.f});

    auto groundTex = MakeGroundTexture();
    LevelLoader loader(groundTex);
    auto& resources = engine::PlatformServices::Of(engine).GetResources();
    auto folder = options.LevelsFolder ? options.LevelsFolder : LevelLoader::FindLevelsFolder(resources);
    std::vector<LevelFile> files = folder ? LevelLoader::ReadFolder(*folder) : std::vector<LevelFile>{};

    GameCanvas canvas = BuildGameCanvas(scene, "GameCanvas");
    UiKit kit(UiSprites::Of(engine));
    engine::Transform& safe = *canvas.SafeArea;

    JoystickController* joystick = BuildJoystick(kit, safe);
    TankSideView* sideView = BuildSideView(scene, kit, safe);
    FuelUI* fuel = BuildFuelGauge(kit, safe);
    CoinsCounterUI* coins = BuildCoinsCounterUI(safe);
    UiButton replay =
        kit.MakeButton(safe, "ReplayButton", "button_blue", "Replay", {300, 120}, {170, 330}, {0.f, 0.f}, 52.f);
    UiButton back =
        kit.MakeButton(safe, "BackButton", "button_grey", "Back", {300, 120}, {-170, 330}, {1.f, 0.f}, 52.f);
    ChooseLevelUI* choose = BuildChooseLevelUI(safe);
    WinUI* win = BuildWinUI(safe);

    engine::GameObject* logicObject = scene.CreateGameObject("GameLogic");
    auto* logic = logicObject->AddComponent<GameLogic>();
    logic->_replayButton = replay.Button;
    logic->_backButton = back.Button;
    for (const auto& file : files) logic->_levels.push_back(loader.MakePrefab(file));
    logic->_sideView = sideView;
    logic->groundTex = groundTex;
    logic->brushTex = MakeBrushTexture();
    logic->_ChooseLevelUI = choose;
    logic->_joystickController = joystick;
    logic->_coinsCounterUI = coins;
    logic->_winUI = win;
    logic->_fuelUI = fuel;
}

void RegisterGameScenes(engine::Engine& engine, const SceneOptions& options) {
    engine.RegisterScene("LobbyScene", BuildLobbyScene);
    engine.RegisterScene("GameLevel", [options](engine::Scene& scene) { BuildGameLevelScene(scene, options); });
    engine.RegisterScene(std::string(BasicFeaturesDemoSceneName), BuildBasicFeaturesDemoScene);
}

}  // namespace bexmoor
