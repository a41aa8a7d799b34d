#include "flow/GameLogic.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/Texture2D.h"
#include "engine/platform/Console.h"
#include "engine/ui/Button.h"
#include "flow/LevelFeedback.h"
#include "flow/ScenesEnum.h"
#include "framework/tasks/LumoTasksUtilitys.h"
#include "level/FuelUI.h"
#include "level/JoystickController.h"
#include "level/LevelLogic.h"
#include "level/PaintController.h"
#include "level/PaintSource.h"
#include "level/TankSideView.h"
#include "progress/PlayerModelService.h"
#include "progress/RemoteConfigsService.h"
#include "ui/ChooseLevelUI.h"
#include "ui/CoinsCounterUI.h"
#include "ui/WinUI.h"

namespace bexmoor {

namespace {

// The loop's own check that its scene is still there: a scene unloaded while the loop waited on
// a dialog completes that dialog, and the loop must not touch the dead scene afterwards.
GameLogic& Alive(const engine::Ref<GameLogic>& self) {
    if (!self.IsAlive()) throw engine::OperationCanceledException("The game-level scene was unloaded.");
    return *self;
}

// Gives the floor of a level copy the scene's ground texture, so what the painters stamp into it
// is what the player sees.
void WireFloor(engine::GameObject& copy, const std::shared_ptr<engine::Texture2D>& ground) {
    if (!ground) return;
    for (auto* renderer : copy.GetComponentsInChildren<engine::MeshRenderer>(true)) {
        engine::GameObject& object = renderer->GetGameObject();
        if (object.Name() != "Ground" && object.Name() != "Floor") continue;
        if (renderer->SharedMaterial) renderer->SharedMaterial->MainTexture = ground;
    }
}

}  // namespace

GameLogic::GameLogic() : _cancellationTokenSource(std::make_unique<engine::CancellationTokenSource>()) {}

GameLogic::~GameLogic() = default;

void GameLogic::Start() {
    GetEngine().GetTime().SetTargetFrameRate(TargetFrameRate);
    InitProcess();
}

void GameLogic::InitProcess() {
    engine::Ref<GameLogic> self(this);
    if (_replayButton)
        _replayButton->OnClick.AddListener([self] {
            if (self.IsAlive()) self->Replay();
        });
    if (_backButton)
        _backButton->OnClick.AddListener([self] {
            if (self.IsAlive()) self->Back();
        });
    if (_coinsCounterUI) _coinsCounterUI->Show(*_playerModelService);
    SetFuelShown(false);

    _paint = std::make_shared<PaintSource>();
    _paint->GroundTex = groundTex;
    _paint->BrushTex = brushTex;
    _paint->BrushColor = brushColor;

    _process = GameProcess(_cancellationTokenSource->Token());
    _process->Done([] { engine::Console::Global().Log("GameProcess complete"); });
    lumo::LumoTasksUtilitys::RethrowError(_process, true);
}

void GameLogic::OnDestroy() { _cancellationTokenSource->Cancel(); }

void GameLogic::Replay() { LoadScene(SceneName(ScenesEnum::GameLevel)); }

void GameLogic::Back() { LoadScene(SceneName(ScenesEnum::LobbyScene)); }

void GameLogic::SetFuelShown(bool shown) {
    if (_fuelUI) _fuelUI->GetGameObject().SetActive(shown);
}

lumo::TaskPtr<> GameLogic::GameProcess(engine::CancellationToken token) {
    return Loop(engine::Ref<GameLogic>(this), token);
}

LevelLogic* GameLogic::MakeLevel(int index) {
    if (index < 0 || index >= int(_levels.size()))
        throw engine::ArgumentOutOfRangeException("The chosen level " + std::to_string(index) + " is not one of the " +
                                                      std::to_string(_levels.size()) + " levels of the scene.",
                                                  "levelIndex");
    const engine::Prefab& level = _levels[std::size_t(index)];
    engine::GameObject* copy = level.InstantiateIn(GetGameObject().GetScene());
    _levelCopy = copy;
    auto* logic = copy->GetComponent<LevelLogic>();
    if (!logic)
        throw engine::InvalidOperationException("The level template '" + level.Name() +
                                                "' has no LevelLogic on its root.");
    _level = logic;
    if (_paint->GroundTex && _paint->BrushTex) PaintController::WirePainters(*copy, _paint);
    WireFloor(*copy, _paint->GroundTex);
    return logic;
}

void GameLogic::KeepStars(int levelIndex, float share) {
    WinUI* win = _winUI.Get();
    const int count = win ? int(win->_starImages.size()) : LevelStarsModel::MaxStars;
    int stars = 0;
    for (int i = 0; i < count; ++i)
        if (WinUI::IsStarLit(i, count, share)) ++stars;
    if (_playerModelService && _playerModelService->LevelStarsModel && levelIndex >= 0 &&
        levelIndex < int(_levels.size()))
        _playerModelService->LevelStarsModel->Record(_levels[std::size_t(levelIndex)].Name(), stars);
    LevelFeedback::PlayStars(GetEngine(), stars);
}

void GameLogic::ShowBestStars() {
    ChooseLevelUI* list = _ChooseLevelUI.Get();
    if (!list || !_playerModelService || !_playerModelService->LevelStarsModel) return;
    std::vector<std::string> titles;
    for (const auto& level : _levels) titles.push_back(level.Name());
    list->SetBestStars(_playerModelService->LevelStarsModel->BestStars(titles));
}

lumo::Async<> GameLogic::Loop(engine::Ref<GameLogic> self, engine::CancellationToken token) {
    while (!token.IsCancellationRequested()) {
        Alive(self).SetFuelShown(false);
        Alive(self).ShowBestStars();
        int chosen = co_await Alive(self)._ChooseLevelUI->Show(self->_levels);
        GameLogic& game = Alive(self);
        game._levelIndex = chosen;
        game.SetFuelShown(true);

        LevelLogic* level = game.MakeLevel(chosen);
        const auto& configs = game._remoteConfigsService->LevelsConfigs;
        if (!configs || chosen >= int(configs->Levels.size()))
            throw engine::InvalidOperationException("The configuration has no LevelConfig for level " +
                                                    std::to_string(chosen) + ".");
        lumo::TaskPtr<bool> result =
            level->Init(configs->Levels[std::size_t(chosen)], *game._remoteConfigsService, *game._playerModelService,
                        game._sideView.Get(), game._joystickController.Get());
        if (game._fuelUI) game._fuelUI->Init(level->RouteCreator(), level->PlayerMoveController());
        LevelFeedback::Attach(*level, game._coinsCounterUI.Get());

        bool won = co_await std::move(result);
        co_await lumo::LumoTasksUtilitys::Delay(ResultDelayMs, token);

        engine::Ref<LevelLogic> played = Alive(self)._level;
        float share = 0.f;
        if (won && played) share = float(played->ItemsBroken()) / float(played->ItemsCount());
        Alive(self).KeepStars(chosen, share);
        co_await Alive(self)._winUI->Show(share);

        GameLogic& after = Alive(self);
        if (played) played->Uninit();
        after.GetEngine().Destroy(after._levelCopy.Get());
        co_await lumo::NextFrame();
        Alive(self)._levelCopy = nullptr;
        self->_level = nullptr;
    }
}

}  // namespace bexmoor
