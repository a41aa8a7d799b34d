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
#include "flow/internal/LevelFeedback.h"
#include "flow/internal/ScenesEnum.h"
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
    // The level list's close control leaves the same way: the scene unloads, the loop ends.
    if (ChooseLevelUI* choose = _chooseLevelUI.Get(); choose && choose->_closeButton)
        choose->_closeButton->OnClick.AddListener([self] {
            if (self.IsAlive()) self->Back();
        });
    if (_coinsCounterUI) _coinsCounterUI->Show(*_playerModelService);
    SetFuelShown(false);

    _paint = std::make_shared<PaintSource>();
    _paint->GroundTex = groundTex;
    _paint->BrushTex = brushTex;
    _paint->BrushColor = brushColor;
    if (groundTex) _cleanGround = groundTex->GetPixels32();

    // A level whose LevelConfig is missing is named as the scene starts, not when a player picks it.
    PlayableLevels();
    _process = GameProcess(_cancellationTokenSource->Token());
    _process->Done([] { engine::Console::Global().Log("GameProcess complete"); });
    lumo::LumoTasksUtilitys::RethrowError(_process, true);
}

void GameLogic::OnDestroy() { _cancellationTokenSource->Cancel(); }

void GameLogic::Replay() { LoadScene(SceneName(ScenesEnum::GameLevel)); }

void GameLogic::Back() { LoadScene(SceneName(ScenesEnum::LobbyScene)); }

void GameLogic::OnBack() {
    // The result dialog is no BaseUI: it takes the key here, as its Continue button.
    if (WinUI* win = _winUI.Get(); win && win->GetGameObject().ActiveInHierarchy()) {
        if (engine::Button* next = win->_continue.Get()) next->Press();
        return;
    }
    if (engine::Button* back = _backButton.Get()) back->Press();
}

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
    if (_paint->GroundTex &&
        _cleanGround.size() == std::size_t(_paint->GroundTex->Width()) * std::size_t(_paint->GroundTex->Height())) {
        _paint->GroundTex->SetPixels32(_cleanGround);
        _paint->GroundTex->Apply();
    }
    if (_paint->GroundTex && _paint->BrushTex) PaintController::WirePainters(*copy, _paint);
    WireFloor(*copy, _paint->GroundTex);
    return logic;
}

int GameLogic::ConfigIndexOf(int index) const {
    if (index >= 0 && index < int(_levelConfigKeys.size()) && _levelConfigKeys[std::size_t(index)] >= 0)
        return _levelConfigKeys[std::size_t(index)];
    return index;
}

std::vector<int> GameLogic::PlayableLevels() {
    const auto* service = _remoteConfigsService.Get();
    const std::size_t records = service && service->LevelsConfigs ? service->LevelsConfigs->Levels.size() : 0;
    _reported.resize(_levels.size(), false);
    std::vector<int> playable;
    for (int i = 0; i < int(_levels.size()); ++i) {
        const int config = ConfigIndexOf(i);
        if (config >= 0 && std::size_t(config) < records) {
            playable.push_back(i);
            continue;
        }
        if (_reported[std::size_t(i)]) continue;
        _reported[std::size_t(i)] = true;
        const std::string source =
            std::size_t(i) < _levelSources.size() ? _levelSources[std::size_t(i)] : _levels[std::size_t(i)].Name();
        engine::Console::Global().LogError("Levels: '" + source + "' plays with LevelConfig " + std::to_string(config) +
                                           ", but the configuration has " + std::to_string(records) +
                                           " level records; the level is not offered.");
    }
    return playable;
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

void GameLogic::ShowBestStars(const std::vector<engine::Prefab>& offered) {
    ChooseLevelUI* list = _chooseLevelUI.Get();
    if (!list || !_playerModelService || !_playerModelService->LevelStarsModel) return;
    std::vector<std::string> titles;
    for (const auto& level : offered) titles.push_back(level.Name());
    list->SetBestStars(_playerModelService->LevelStarsModel->BestStars(titles));
}

lumo::Async<> GameLogic::Loop(engine::Ref<GameLogic> self, engine::CancellationToken token) {
    int replay = -1;  // the level "Try again" plays once more, without the list
    while (!token.IsCancellationRequested()) {
        Alive(self).SetFuelShown(false);
        // The side view shows a level's tank; around the level list it is off, frame and all.
        if (auto* side = self->_sideView.Get()) side->SetShown(false);
        int chosen = replay;
        if (chosen < 0) {
            const std::vector<int> playable = Alive(self).PlayableLevels();
            std::vector<engine::Prefab> offered;
            for (int i : playable) offered.push_back(self->_levels[std::size_t(i)]);
            Alive(self).ShowBestStars(offered);
            int choice = co_await Alive(self)._chooseLevelUI->Show(offered);
            if (choice < 0 || choice >= int(playable.size()))
                throw engine::ArgumentOutOfRangeException("The level list answered " + std::to_string(choice) +
                                                              " for " + std::to_string(playable.size()) +
                                                              " levels offered.",
                                                          "levelIndex");
            chosen = playable[std::size_t(choice)];
        }
        GameLogic& game = Alive(self);
        game._levelIndex = chosen;
        game.SetFuelShown(true);
        if (auto* side = game._sideView.Get()) side->SetShown(true);

        LevelLogic* level = game.MakeLevel(chosen);
        const auto& configs = game._remoteConfigsService->LevelsConfigs;
        const int config = game.ConfigIndexOf(chosen);
        if (!configs || config >= int(configs->Levels.size()))
            throw engine::InvalidOperationException("The configuration has no LevelConfig " + std::to_string(config) +
                                                    " for level " + std::to_string(chosen) + ".");
        lumo::TaskPtr<bool> result =
            level->Init(configs->Levels[std::size_t(config)], *game._remoteConfigsService, *game._playerModelService,
                        game._sideView.Get(), game._joystickController.Get());
        if (game._fuelUI) game._fuelUI->Init(level->RouteCreator(), level->PlayerMoveController());
        LevelFeedback::Attach(*level, game._coinsCounterUI.Get());

        bool won = co_await std::move(result);
        co_await lumo::LumoTasksUtilitys::Delay(ResultDelayMs, token);

        engine::Ref<LevelLogic> played = Alive(self)._level;
        float share = 0.f;
        if (won && played) share = float(played->ItemsBroken()) / float(played->ItemsCount());
        Alive(self).KeepStars(chosen, share);
        DialogResult answer = co_await Alive(self)._winUI->Show(share);
        replay = answer == DialogResult::RestartLevel ? chosen : -1;

        GameLogic& after = Alive(self);
        if (played) played->Uninit();
        after.GetEngine().Destroy(after._levelCopy.Get());
        co_await lumo::NextFrame();
        Alive(self)._levelCopy = nullptr;
        self->_level = nullptr;
    }
}

}  // namespace bexmoor
