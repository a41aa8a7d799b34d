/*
 * Runs the game-level scene as one long coroutine that offers the levels, plays a copy of the
 * chosen one, records stars, pays rewards, shows the result and tears the copy down before going
 * round again. InitProcess prepares the buttons and the shared paint data and then starts Loop.
 * Replay talks to Loop only through the _restart task, which is raced against the level's own
 * result. Leaving the scene cancels the token, and Loop checks that its owner is alive after a
 * wait before touching it. Levels are identified by their index in _levels, while the level list
 * answers with a position among the playable ones, so that answer has to be mapped back.
 */
#include "flow/GameLogic.h"

#include <algorithm>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/Texture2D.h"
#include "engine/platform/Console.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "flow/internal/LevelFeedback.h"
#include "flow/internal/RouteHint.h"
#include "flow/internal/ScenesEnum.h"
#include "framework/tasks/LumoTasksUtilitys.h"
#include "level/FuelUI.h"
#include "level/Item.h"
#include "level/JoystickController.h"
#include "level/LevelLogic.h"
#include "level/MoveController.h"
#include "level/PaintController.h"
#include "level/PaintSource.h"
#include "level/RouteCreator.h"
#include "level/TankSideView.h"
#include "progress/DeploymentSettings.h"
#include "progress/PlayerModelService.h"
#include "progress/RemoteConfigsService.h"
#include "statistics/StatisticsManager.h"
#include "ui/ChooseLevelUI.h"
#include "ui/CoinsCounterUI.h"
#include "ui/RewardMultiplyerUI.h"
#include "ui/WinUI.h"

namespace bexmoor {

namespace {

// The loop's own check that its scene is still there: a scene unloaded while the loop waited on
// a dialog completes that dialog, and the loop must not touch the dead scene afterwards.
GameLogic& Alive(const engine::Ref<GameLogic>& self) {
    // Throwing ends the whole routine from wherever the check stands, so callers can use the
    // returned reference directly.
    if (!self.IsAlive()) throw engine::OperationCanceledException("The game-level scene was unloaded.");
    return *self;
}

// Gives the floor of a level copy the scene's ground texture, so what the painters stamp into it
// is what the player sees.
void WireFloor(engine::GameObject& copy, const std::shared_ptr<engine::Texture2D>& ground) {
    if (!ground) return;
    for (auto* renderer : copy.GetComponentsInChildren<engine::MeshRenderer>(true)) {
        engine::GameObject& object = renderer->GetGameObject();
        // The floor is recognised by object name alone. A template that names it differently keeps
        // its own texture and would not show the paint.
        if (object.Name() != "Ground" && object.Name() != "Floor") continue;
        // The texture is set on the shared material, so other renderers using that same material
        // show it too.
        if (renderer->SharedMaterial) renderer->SharedMaterial->MainTexture = ground;
    }
}

// The any-of task of a level's result and a restart (a plain function: GCC 12 cannot build the
// list inside a co_await expression).
lumo::TaskPtr<lumo::TaskPtr<>> FirstOf(lumo::TaskPtr<> result, lumo::TaskPtr<> restart) {
    return lumo::LumoTasksUtilitys::WhenAny({std::move(result), std::move(restart)});
}

}  // namespace

// The token source exists from construction, so OnDestroy can cancel it even if Start never ran.
GameLogic::GameLogic() : _cancellationTokenSource(std::make_unique<engine::CancellationTokenSource>()) {}

GameLogic::~GameLogic() = default;

void GameLogic::Start() {
    GetEngine().GetTime().SetTargetFrameRate(TargetFrameRate);
    InitProcess();
}

// Order matters here: the paint source and the clean copy of the ground must be ready before the
// process starts, because MakeLevel uses both.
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

    // One source serves all level copies of the scene. Every MakeLevel call hands it to the new
    // copy's painters.
    _paint = std::make_shared<PaintSource>();
    _paint->GroundTex = groundTex;
    _paint->BrushTex = brushTex;
    _paint->BrushColor = brushColor;
    // Taken before any painter has stamped the texture. MakeLevel writes these pixels back, so the
    // paint of one play does not show in the next.
    if (groundTex) _cleanGround = groundTex->GetPixels32();

    // A level whose LevelConfig is missing is named as the scene starts, not when a player picks it.
    PlayableLevels();
    _process = GameProcess(_cancellationTokenSource->Token());
    _process->Done([] { engine::Console::Global().Log("GameProcess complete"); });
    lumo::LumoTasksUtilitys::RethrowError(_process, true);
}

// Cancelling stops Loop from starting another pass. Waits that end after the scene is gone are
// caught by Alive instead.
void GameLogic::OnDestroy() { _cancellationTokenSource->Cancel(); }

// Works only while a level is being played: Loop creates _restart when a play begins and clears it
// once a result arrives. A press over the level list or the result dialog does nothing, and
// neither does a second press in the same play.
void GameLogic::Replay() {
    if (_restart && _restart->Status() == lumo::LumoTaskStatus::Pending) _restart->Resolve();
}

void GameLogic::Back() { LoadScene(SceneName(ScenesEnum::LobbyScene)); }

void GameLogic::OnBack() {
    // The result dialog is no BaseUI: it takes the key here, as its Continue button.
    if (WinUI* win = _winUI.Get(); win && win->GetGameObject().ActiveInHierarchy()) {
        if (engine::Button* next = win->_continue.Get()) next->Press();
        // Returns even when the dialog has no Continue button, so the key never leaves the scene
        // from behind an open result.
        return;
    }
    if (engine::Button* back = _backButton.Get()) back->Press();
}

void GameLogic::SetFuelShown(bool shown) {
    if (_fuelUI) _fuelUI->GetGameObject().SetActive(shown);
}

// Hands Loop a reference instead of this, which lets the coroutine find out after a wait that its
// owner has died.
lumo::TaskPtr<> GameLogic::GameProcess(engine::CancellationToken token) {
    return Loop(engine::Ref<GameLogic>(this), token);
}

// Instantiates the level's template, cleans the shared ground texture and connects the copy's
// painters and floor to it. It throws on an index outside _levels and on a template without a
// LevelLogic at its root. The caller has to destroy _levelCopy when the play is over.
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
    // The snapshot is written back only if it has exactly one entry per pixel: a 512 by 512
    // texture needs 262144. An empty snapshot fails this test for a real texture and leaves the
    // ground as it is.
    if (_paint->GroundTex &&
        _cleanGround.size() == std::size_t(_paint->GroundTex->Width()) * std::size_t(_paint->GroundTex->Height())) {
        _paint->GroundTex->SetPixels32(_cleanGround);
        _paint->GroundTex->Apply();
    }
    // Painters need both the ground and the brush. If either is missing they are left unwired and
    // the level is still returned.
    if (_paint->GroundTex && _paint->BrushTex) PaintController::WirePainters(*copy, _paint);
    WireFloor(*copy, _paint->GroundTex);
    return logic;
}

// Picks the configuration record for a level: its own key if it has one that is not negative,
// otherwise the level's index. With keys {4, -1}, level 0 uses record 4, level 1 uses record 1,
// and level 2, which has no key, uses record 2.
int GameLogic::ConfigIndexOf(int index) const {
    if (index >= 0 && index < int(_levelConfigKeys.size()) && _levelConfigKeys[std::size_t(index)] >= 0)
        return _levelConfigKeys[std::size_t(index)];
    return index;
}

// Returns the indices of the levels whose configuration record exists, in scene order. With five
// records and levels that ask for records 0, 7 and 2, the answer is {0, 2}, and level 1 is
// reported. Without a service or its level configurations there are no records, so the answer is
// empty.
std::vector<int> GameLogic::PlayableLevels() {
    const auto* service = _remoteConfigsService.Get();
    const std::size_t records = service && service->LevelsConfigs ? service->LevelsConfigs->Levels.size() : 0;
    // Growing the list keeps the flags already set, so a level is logged once although this method
    // runs many times in a scene.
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

// Answers in the order of the playable list, one flag per entry. Everything is open when the
// deployment setting says so or when there are no star records to judge by.
std::vector<bool> GameLogic::UnlockedAmong(const std::vector<int>& playable) const {
    const auto* players = _playerModelService.Get();
    // The text must be exactly "true"; any other spelling leaves the locks to the star records.
    if (engine::PlatformServices::Of(GetEngine()).GetSettings().Get(DeploymentSettings::UnlockAllLevels) == "true" ||
        !players || !players->LevelStarsModel)
        return std::vector<bool>(playable.size(), true);
    std::vector<std::string> titles;
    for (int i : playable) titles.push_back(_levels[std::size_t(i)].Name());
    return LevelStarsModel::Unlocked(players->LevelStarsModel->BestStars(titles));
}

// Finds the level that follows in the playable list, which need not be index + 1. With {0, 2, 3}
// playable, level 0 leads to level 2 if that one is open. The answer is -1 for the last level, for
// a locked successor and for an index that is not in the list.
int GameLogic::NextOpenLevel(int index) {
    const std::vector<int> playable = PlayableLevels();
    const std::vector<bool> open = UnlockedAmong(playable);
    // Written as k + 1 < size because size() - 1 would wrap round to a huge number on an empty
    // list.
    for (std::size_t k = 0; k + 1 < playable.size(); ++k)
        if (playable[k] == index) return open[k + 1] ? playable[k + 1] : -1;
    return -1;
}

// Counts levels with at least one star, over all levels of the scene and not just the playable
// ones.
int GameLogic::LevelsCompleted() const {
    const auto* players = _playerModelService.Get();
    if (!players || !players->LevelStarsModel) return 0;
    int completed = 0;
    for (const auto& level : _levels) completed += players->LevelStarsModel->BestStars(level.Name()) > 0;
    return completed;
}

// Turns the share of broken items into stars and stores them under the level's name. The result
// dialog's own rule decides which stars are lit, so the record agrees with what the player sees.
// New is the rise of the best result: from 1 to 3 it is 2, and without a rise it is 0.
GameLogic::Stars GameLogic::KeepStars(int levelIndex, float share) {
    WinUI* win = _winUI.Get();
    const int count = win ? int(win->_starImages.size()) : LevelStarsModel::MaxStars;
    Stars stars;
    for (int i = 0; i < count; ++i)
        if (WinUI::IsStarLit(i, count, share)) ++stars.Lit;
    if (_playerModelService && _playerModelService->LevelStarsModel && levelIndex >= 0 &&
        levelIndex < int(_levels.size())) {
        LevelStarsModel& model = *_playerModelService->LevelStarsModel;
        const std::string& title = _levels[std::size_t(levelIndex)].Name();
        // Must be read before Record, which may change the very value it is compared with.
        const int before = model.BestStars(title);
        model.Record(title, stars.Lit);
        stars.New = std::max(0, model.BestStars(title) - before);
    }
    LevelFeedback::PlayStars(GetEngine(), stars.Lit);
    return stars;
}

// Works out what the result dialog shows and pays the keys at once. It relies on KeepStars having
// run: stars.New sets the keys, and the updated records decide whether a next level is open.
// Without the player's coin and chest models it returns an outcome with its default values.
WinUI::Outcome GameLogic::Reward(int levelIndex, Stars stars, int coinsAtStart) {
    WinUI::Outcome outcome;
    PlayerModelService* players = _playerModelService.Get();
    const GameConfigs* game = _remoteConfigsService ? _remoteConfigsService->GameConfigs.get() : nullptr;
    if (!players || !players->CoinsModel || !players->ChestsModel) return outcome;
    // The balance's growth since the play began, so 120 at the start and 150 now gives 30. A
    // balance that has dropped counts as 0.
    outcome.Coins = std::max(0, players->CoinsModel->CoinsCount - coinsAtStart);
    // Only newly won stars earn keys, so repeating a level without improving on its best result
    // pays none. Two new stars at 3 keys each give 6.
    outcome.Keys = stars.New * (game ? std::max(0, game->KeysPerNewStar) : 0);
    if (outcome.Keys > 0) players->ChestsModel->AddKey(outcome.Keys);
    outcome.HasNextLevel = stars.Lit > 0 && NextOpenLevel(levelIndex) >= 0;
    const int multiplier = game ? game->RewardMultiplier : 1;
    // The offer needs a lit star, some coins earned and a multiplier that really raises the
    // amount.
    if (stars.Lit > 0 && outcome.Coins > 0 && multiplier > 1) {
        // The level's coins are paid already: the offer pays the rest of the multiplied amount.
        engine::Ref<PlayerModelService> owner(players);
        engine::Ref<RewardMultiplyerUI> dialog = _rewardMultiplyerUI;
        const int paid = outcome.Coins;
        outcome.Multiplier = multiplier;
        outcome.Multiply = [owner, dialog, paid, multiplier] {
            auto claim = [owner, dialog, paid](int coins) {
                // With 30 coins already paid and a multiplier of 3, claiming 90 adds the missing
                // 60, while claiming the plain 30 adds nothing.
                if (owner.IsAlive() && coins > paid) owner->CoinsModel->AddCoins(coins - paid);
                if (dialog.IsAlive()) dialog->Hide();
            };
            // Without a dialog the full multiplied amount is claimed straight away.
            if (RewardMultiplyerUI* ui = dialog.Get())
                ui->Show(paid, multiplier, claim, claim);
            else
                claim(paid * multiplier);
        };
    }
    return outcome;
}

// Shows the hand only while the lesson is still due and only on the first playable level, and only
// if that level has a route, a tank and a main camera to work with. The lesson counts as done once
// the player creates a route while the hand is showing.
void GameLogic::OfferRouteHint(LevelLogic& level, int levelIndex) {
    RouteHint* hint = _routeHint.Get();
    engine::PreferenceStore& prefs = engine::PlatformServices::Of(GetEngine()).Prefs();
    if (!hint || !RouteHint::IsDue(prefs)) return;
    const std::vector<int> playable = PlayableLevels();
    RouteCreator* route = level.RouteCreator();
    MoveController* tank = level.PlayerMoveController();
    engine::Camera* camera = engine::Camera::Main(GetEngine());
    if (playable.empty() || playable.front() != levelIndex || !route || !tank || !camera) return;
    const engine::Transform& body = tank->GetTransform();
    const glm::vec3 from = body.Position() + body.Forward() * 1.4f;  // where a press starts the route
    // The fallback target, four units ahead of the starting point, used when the level has no
    // unbroken item.
    glm::vec3 to = from + body.Forward() * 4.f;
    // A negative value means that no item has been found yet; real distances are never below zero.
    float nearest = -1.f;
    for (const Item* item : level.GetGameObject().GetComponentsInChildren<Item>()) {
        const glm::vec3 at = item->GetTransform().Position();
        // Measured on the ground plane, so an item's height does not affect which one is nearest.
        const float d = glm::distance(glm::vec2(at.x, at.z), glm::vec2(from.x, from.z));
        // The comma joins both assignments under the one condition, so the distance and the target
        // always change together.
        if (!item->IsBroken() && (nearest < 0.f || d < nearest)) nearest = d, to = at;
    }
    hint->Show(*camera, from, to);
    engine::Ref<RouteHint> shown(hint);
    engine::Engine* engine = &GetEngine();
    route->CreateRoute.Subscribe([shown, engine](const std::vector<glm::vec3>&) {
        // Later routes find the hand hidden and stop here, so the lesson is marked done once.
        if (!shown.IsAlive() || !shown->IsShown()) return;
        shown->Hide();
        RouteHint::MarkDone(engine::PlatformServices::Of(*engine).Prefs());
    });
}

// Reports one event of a play. A missing statistics manager or an index outside _levels is passed
// over, and an exception while sending is logged and goes no further, so statistics cannot break
// the game loop.
void GameLogic::SendProgression(int index, int reason, int completed, int stars) {
    StatisticsManager* stats = _statisticsManager.Get();
    if (!stats || index < 0 || index >= int(_levels.size())) return;
    // Whole seconds with the fraction cut off, so 12.9 becomes 12. Unscaled time is used, and a
    // negative difference counts as 0.
    const auto seconds = std::int64_t(std::max(0.0, GetEngine().GetTime().UnscaledTime() - _levelStartedAt));
    try {
        // This id counts from 1 while the event itself takes the index from 0: the first level is
        // stored as 1 and sent as 0.
        stats->LastPlayedLevelId = index + 1;
        stats->SendUserProgression(index, _levels[std::size_t(index)].Name(),
                                   StatisticsManager::UserProgressionReason(reason), completed, stars, seconds);
    } catch (...) {
        engine::Console::Global().LogError("user_progression for level " + std::to_string(index + 1) +
                                           " was not sent: " + engine::ExceptionMessage(std::current_exception()));
    }
}

// Stars and locks are matched to the list by position, so this must be given the same playable
// indices, in the same order, as the prefabs handed to Show.
void GameLogic::ShowBestStars(const std::vector<int>& playable) {
    ChooseLevelUI* list = _chooseLevelUI.Get();
    if (!list || !_playerModelService || !_playerModelService->LevelStarsModel) return;
    std::vector<std::string> titles;
    for (int i : playable) titles.push_back(_levels[std::size_t(i)].Name());
    list->SetBestStars(_playerModelService->LevelStarsModel->BestStars(titles));
    // UnlockedAmong tells which levels are open and the list wants the opposite, so every flag is
    // turned round.
    list->SetLocked([&] {
        std::vector<bool> locked;
        for (bool open : UnlockedAmong(playable)) locked.push_back(!open);
        return locked;
    }());
}

// One pass is one play, and next carries the decision from one pass to the following one: a level
// index to play directly, or -1 for the list. References into the scene must not be kept across a
// co_await, so they are fetched again through Alive.
lumo::Async<> GameLogic::Loop(engine::Ref<GameLogic> self, engine::CancellationToken token) {
    using Reason = StatisticsManager::UserProgressionReason;
    int next = -1;  // the level to play without the list: Try again, Next level, Replay
    while (!token.IsCancellationRequested()) {
        Alive(self).SetFuelShown(false);
        // The side view shows a level's tank; around the level list it is off, frame and all.
        if (auto* side = self->_sideView.Get()) side->SetShown(false);
        int chosen = next;
        if (chosen < 0) {
            const std::vector<int> playable = Alive(self).PlayableLevels();
            std::vector<engine::Prefab> offered;
            // The prefabs are collected in the order of playable, which is what lets the answer be
            // mapped back below.
            for (int i : playable) offered.push_back(self->_levels[std::size_t(i)]);
            Alive(self).ShowBestStars(playable);
            int choice = co_await Alive(self)._chooseLevelUI->Show(offered);
            if (choice < 0 || choice >= int(playable.size()))
                throw engine::ArgumentOutOfRangeException("The level list answered " + std::to_string(choice) +
                                                              " for " + std::to_string(playable.size()) +
                                                              " levels offered.",
                                                          "levelIndex");
            // Turns the position in the list into a level index: with {0, 2, 3} playable, choice 1
            // means level 2.
            chosen = playable[std::size_t(choice)];
        }
        // Good only up to the next co_await. The code after that wait asks Alive again.
        GameLogic& game = Alive(self);
        game._levelIndex = chosen;
        if (auto* side = game._sideView.Get()) side->SetShown(true);

        LevelLogic* level = game.MakeLevel(chosen);
        // The gauge means something on route levels only.
        game.SetFuelShown(!level->UseJoystick());
        const auto& configs = game._remoteConfigsService->LevelsConfigs;
        const int config = game.ConfigIndexOf(chosen);
        // A restart gets here without passing through PlayableLevels, so the record is checked
        // again before it is indexed.
        if (!configs || config >= int(configs->Levels.size()))
            throw engine::InvalidOperationException("The configuration has no LevelConfig " + std::to_string(config) +
                                                    " for level " + std::to_string(chosen) + ".");
        lumo::TaskPtr<bool> result =
            level->Init(configs->Levels[std::size_t(config)], *game._remoteConfigsService, *game._playerModelService,
                        game._sideView.Get(), game._joystickController.Get());
        if (game._fuelUI) game._fuelUI->Init(level->RouteCreator(), level->PlayerMoveController());
        LevelFeedback::Attach(*level, game._coinsCounterUI.Get());
        // Reward subtracts this from the later balance to find what the play earned.
        const int coinsAtStart = game._playerModelService->CoinsModel->CoinsCount;
        game._levelStartedAt = game.GetEngine().GetTime().UnscaledTime();
        // A fresh task for each play, since a resolved one cannot be used again. From here on the
        // Replay button has an effect.
        game._restart = lumo::MakeTask<>();
        // Every event of this play counts where the player stood when it began.
        const int completed = game.LevelsCompleted();
        game.SendProgression(chosen, int(Reason::started), completed, 0);
        game.OfferRouteHint(*level, chosen);
        // The routine holds neither task while it waits: a level torn down with its scene drops its
        // result, and this waiting routine with it.
        lumo::TaskPtr<> first = co_await FirstOf(std::move(result), game._restart);
        // Comparing the task pointers tells which of the two finished first. A restart skips
        // stars, rewards and the result dialog and goes straight to the teardown.
        if (first == Alive(self)._restart) {
            Alive(self).SendProgression(chosen, int(Reason::restart), completed, 0);
            next = chosen;
        } else {
            // Cleared at once, so Replay is ignored during the delay and while the result dialog
            // is open.
            Alive(self)._restart = nullptr;
            // The race hands back an untyped task, so the cast recovers the level's bool. If the
            // cast fails, the play counts as not won.
            const auto ended = std::dynamic_pointer_cast<lumo::ILumoTask<bool>>(first);
            const bool won = ended && ended->Result();
            co_await lumo::LumoTasksUtilitys::Delay(ResultDelayMs, token);

            // Fetched after the delay, because the scene may have been unloaded in the meantime.
            engine::Ref<LevelLogic> played = Alive(self)._level;
            float share = 0.f;
            // Breaking 7 of 10 items gives 0.7; without the casts the integer division would give
            // 0. A play that was not won keeps a share of 0, whatever was broken.
            if (won && played) share = float(played->ItemsBroken()) / float(played->ItemsCount());
            // The route is cut where the fuel runs out, so the fuel already bounds what a route can
            // reach: the stars are the share of the items broken.
            const Stars stars = self->KeepStars(chosen, share);
            // The stars decide the reason, not the level's own result: a won play that lights no
            // star is sent as lost.
            self->SendProgression(chosen, int(stars.Lit > 0 ? Reason::won : Reason::lost), completed, stars.Lit);
            WinUI::Outcome outcome = self->Reward(chosen, stars, coinsAtStart);
            DialogResult answer = co_await Alive(self)._winUI->Show(share, std::move(outcome));
            // The next level is looked up again after the dialog closes. If none is open the
            // answer is -1, which brings back the level list.
            next = answer == DialogResult::RestartLevel ? chosen
                   : answer == DialogResult::NextLevel  ? Alive(self).NextOpenLevel(chosen)
                                                        : -1;
        }

        // Both endings meet here, so a restart gets a newly made copy just as another level would.
        GameLogic& after = Alive(self);
        after._restart = nullptr;
        // Hiding the hand does not mark the lesson as done, so a play that ended without a route
        // leaves it due.
        if (auto* hint = after._routeHint.Get()) hint->Hide();
        // Uninit comes before Destroy, while the level's objects still exist.
        if (engine::Ref<LevelLogic> played = after._level; played) played->Uninit();
        after.GetEngine().Destroy(after._levelCopy.Get());
        // Lets a frame pass between destroying this copy and making the next one.
        co_await lumo::NextFrame();
        Alive(self)._levelCopy = nullptr;
        self->_level = nullptr;
    }
}

}  // namespace bexmoor
