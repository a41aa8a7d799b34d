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
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "flow/GameLogic.h"
#include "flow/LevelLoader.h"
#include "flow/SceneBuilders.h"
#include "flow/internal/RouteHint.h"
#include "flow/internal/SceneParts.h"
#include "flow/internal/ScenesEnum.h"
#include "flow/internal/SideViewCamera.h"
#include "level/FuelUI.h"
#include "level/GameLayers.h"
#include "level/JoystickController.h"
#include "level/JoystickUI.h"
#include "level/PropTextures.h"
#include "level/TankSideView.h"
#include "level/input/TouchHandler.h"
#include "levelfiles/LevelFolder.h"
#include "ui/ChooseLevelUI.h"
#include "ui/CoinsCounterUI.h"
#include "ui/RewardMultiplyerUI.h"
#include "ui/ScreenBuilders.h"
#include "ui/UiKit.h"
#include "ui/UiSprites.h"
#include "ui/WinUI.h"

namespace bexmoor {

namespace {

constexpr int FuelCells = 10;
constexpr float FuelCellPitch = 58.f;
// The HUD band at the top of the safe area (canvas units): the side view on the left; the coins,
// Replay and Back, and the fuel gauge on the right. The level's camera draws only below it, so no
// HUD element ever hides a part of the play field, on any screen.
constexpr float HudBandHeight = 400.f;
const glm::vec2 SideViewSize{420.f, 300.f};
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
    engine::RectTransform* row = kit.Rect(safe, "FuelUI", {FuelCells * FuelCellPitch, FuelCellPitch},
                                          {-30.f - FuelCells * FuelCellPitch / 2, 350}, {1.f, 0.f});
    auto* fuel = row->GetGameObject().AddComponent<FuelUI>();
    std::vector<engine::Image*> cells;
    for (int i = 0; i < FuelCells; ++i)
        cells.push_back(kit.Picture(*row, "Cell" + std::to_string(i), "fuel_full",
                                    {FuelCellPitch - 8, FuelCellPitch - 8}, {FuelCellPitch * (0.5f + float(i)), 0.f},
                                    {0.f, 0.5f}));
    fuel->SetImages(cells);
    UiSprites& sprites = kit.Sprites();
    fuel->SetSprites(sprites.Get("fuel_used"), sprites.Get("fuel_preview"), sprites.Get("fuel_full"));
    return fuel;
}

// The joystick reads the finger in screen pixels times the canvas units per pixel, from the
// screen's top-left corner, and places its base at that point: so its object covers the whole
// canvas (not the safe area), the base is anchored at the top-left corner, and the knob is the
// base's child, offset from the base's centre by the push.
JoystickController* BuildJoystick(const UiKit& kit, engine::Transform& canvas) {
    engine::RectTransform* area = kit.Fill(canvas, "Joystick");
    engine::GameObject& go = area->GetGameObject();
    go.AddComponent<TouchHandler>();
    auto* joystick = go.AddComponent<JoystickController>();
    auto* ui = go.AddComponent<JoystickUI>();
    engine::Image* base = kit.Picture(*area, "Base", "joystick_base", {400, 400}, {0, 0}, {0.f, 0.f});
    engine::Image* knob = kit.Picture(base->GetTransform(), "Knob", "joystick_knob", {180, 180});
    ui->SetImages(base, knob);
    go.SetActive(false);
    return joystick;
}

// The first level's lesson: a hand over the whole canvas (it takes no presses), its pivot at the
// tip of the index finger (the sprite's (44, 8) of 128).
RouteHint* BuildRouteHint(const UiKit& kit, engine::Transform& canvas) {
    engine::RectTransform* area = kit.Fill(canvas, "RouteHint");
    auto* hint = area->GetGameObject().AddComponent<RouteHint>();
    engine::Image* hand = kit.Picture(*area, "Hand", "hand", {170, 170}, {0, 0}, {0.f, 0.f});
    hand->GetRectTransform().SetPivot({44.f / 128.f, 8.f / 128.f});
    hint->_hand = hand;
    area->GetGameObject().SetActive(false);
    return hint;
}

// The side-view panel: a frame with a see-through middle where the side camera draws, captioned
// above. The camera follows the panel's rectangle, so the level's slides move the picture too.
TankSideView* BuildSideView(engine::Scene& scene, const UiKit& kit, engine::Transform& safe) {
    const glm::vec2 size = SideViewSize;
    // The slot holds the panel's shown place; the panel slides out of it and back.
    engine::RectTransform* slot = kit.Rect(safe, "SideViewSlot", size, {20.f + size.x / 2, 20.f + size.y / 2}, {0, 0});
    engine::Image* panel = kit.Picture(*slot, "SideView", "panel_dark", size);
    panel->Color = panel->Color.WithAlpha(0.f);
    const float edge = 12.f, caption = 58.f;
    // The caption on a dark bar across the frame's top: legible over any sky.
    kit.Picture(panel->GetTransform(), "Top", "panel_dark", {size.x, caption}, {0, -(size.y - caption) / 2});
    kit.Picture(panel->GetTransform(), "Bottom", "panel_dark", {size.x, edge}, {0, (size.y - edge) / 2});
    kit.Picture(panel->GetTransform(), "Left", "panel_dark", {edge, size.y}, {-(size.x - edge) / 2, 0});
    kit.Picture(panel->GetTransform(), "Right", "panel_dark", {edge, size.y}, {(size.x - edge) / 2, 0});
    kit.FittedLabel(panel->GetTransform(), "Caption", "Side view", 40.f, palette::Light, {size.x - 40, caption - 8},
                    {0, -(size.y - caption) / 2});

    engine::GameObject* cameraObject = scene.CreateGameObject("SideCamera");  // not the main camera
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->Depth = 1.f;
    camera->FieldOfView = 40.f;
    camera->BackgroundColor = engine::Color::FromHex(0x9CC8E8);
    cameraObject->AddComponent<SideViewCamera>();
    auto* follower = slot->GetGameObject().AddComponent<engine::CameraViewportFollower>();
    follower->SetCamera(camera);
    follower->SetPanel(static_cast<engine::RectTransform*>(&panel->GetTransform()));
    auto* side = panel->GetGameObject().AddComponent<TankSideView>();
    panel->GetGameObject().SetActive(false);  // shown while a level is played
    return side;
}

// The play area: the safe area below the HUD band, where the main camera draws.
void BuildPlayArea(engine::Camera* main, const UiKit& kit, engine::Transform& safe) {
    // A darker edge where the play area starts, under the HUD band's blue (HudBackdrop).
    engine::RectTransform* edge = kit.Rect(safe, "HudEdge", {4000.f, 8.f}, {0.f, HudBandHeight - 4.f}, {0.5f, 0.f});
    auto* line = edge->GetGameObject().AddComponent<engine::Image>();
    line->Color = engine::Color::FromHex(0x1F3B5C);
    line->RaycastTarget = false;
    engine::RectTransform* area = kit.Fill(safe, "PlayArea");
    area->SetPivot({0.5f, 1.f});
    area->SetSizeDelta({0.f, -HudBandHeight});
    area->SetAnchoredPosition({0.f, 0.f});
    if (main) {
        auto* follower = area->GetGameObject().AddComponent<engine::CameraViewportFollower>();
        follower->SetCamera(main);
        follower->SetPanel(area);
    }
}

}  // namespace

void BuildGameLevelScene(engine::Scene& scene, const SceneOptions& options) {
    engine::Engine& engine = scene.GetEngine();
    engine::Camera* view = BuildView(scene, {0.f, 24.f, -16.f}, {0.f, 0.f, 1.f});
    // The HUD band's ground, in the sky's deep blue, under a notch and out to the screen's sides: a
    // camera that draws nothing but clears the whole screen before the level's and the side
    // view's cameras draw their parts.
    auto* backdrop = scene.CreateGameObject("HudBackdrop")->AddComponent<engine::Camera>();
    backdrop->Depth = -10.f;
    backdrop->CullingMask = 0u;
    backdrop->BackgroundColor = engine::Color::FromHex(0x35618F);

    auto groundTex = MakeGroundTexture();
    LevelLoader loader(groundTex);
    auto& resources = engine::PlatformServices::Of(engine).GetResources();
    auto folder = options.LevelsFolder ? options.LevelsFolder : LevelFolder::Find(resources);
    std::vector<LevelFile> files = folder ? LevelFolder::Read(*folder) : std::vector<LevelFile>{};

    GameCanvas canvas = BuildGameCanvas(scene, "GameCanvas");
    UiKit kit(UiSprites::Of(engine));
    engine::Transform& safe = *canvas.SafeArea;

    JoystickController* joystick = BuildJoystick(kit, canvas.Canvas->GetGameObject().GetTransform());
    RouteHint* hint = BuildRouteHint(kit, canvas.Canvas->GetGameObject().GetTransform());
    BuildPlayArea(view, kit, safe);
    TankSideView* sideView = BuildSideView(scene, kit, safe);
    FuelUI* fuel = BuildFuelGauge(kit, safe);
    CoinsCounterUI* coins = BuildCoinsCounterUI(safe);
    UiButton replay =
        kit.MakeButton(safe, "ReplayButton", "button_blue", "Replay", {290, 120}, {-475, 250}, {1.f, 0.f}, 50.f);
    UiButton back =
        kit.MakeButton(safe, "BackButton", "button_grey", "Back", {290, 120}, {-165, 250}, {1.f, 0.f}, 50.f);
    ChooseLevelUI* choose = BuildChooseLevelUI(safe);
    WinUI* win = BuildWinUI(safe);
    RewardMultiplyerUI* multiplier = BuildRewardMultiplyerUI(safe);  // over the result

    engine::GameObject* logicObject = scene.CreateGameObject("GameLogic");
    auto* logic = logicObject->AddComponent<GameLogic>();
    logic->_replayButton = replay.Button;
    logic->_backButton = back.Button;
    for (const auto& file : files) {
        logic->_levels.push_back(loader.MakePrefab(file));
        logic->_levelConfigKeys.push_back(file.ConfigIndex);
        logic->_levelSources.push_back(file.Name + ".json");
    }
    logic->_sideView = sideView;
    logic->groundTex = groundTex;
    logic->brushTex = MakeBrushTexture();
    logic->_chooseLevelUI = choose;
    logic->_joystickController = joystick;
    logic->_coinsCounterUI = coins;
    logic->_winUI = win;
    logic->_rewardMultiplyerUI = multiplier;
    logic->_routeHint = hint;
    logic->_fuelUI = fuel;
}

void RegisterGameScenes(engine::Engine& engine, const SceneOptions& options) {
    GameLayers::Register();
    engine.RegisterScene("LobbyScene", BuildLobbyScene);
    engine.RegisterScene("GameLevel", [options](engine::Scene& scene) { BuildGameLevelScene(scene, options); });
    engine.RegisterScene(std::string(BasicFeaturesDemoSceneName), BuildBasicFeaturesDemoScene);
}

}  // namespace bexmoor
