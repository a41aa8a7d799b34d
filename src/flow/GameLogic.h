#pragma once
// GameLogic: the game-level scene. On its first frame it sets 60 frames per second, shows the
// coin counter and starts the session loop, GameProcess, which runs for as long as the scene
// lives: choose a level, copy its template into the scene, play it until its result task
// resolves, wait 1.5 s, show the result dialog, tear the copy down, and start over. Unloading the
// scene cancels the loop's token; the loop stops at its next check of it (or at once in the 1.5 s
// wait). Errors of the loop other than cancellations surface on the main thread.
//
// Stars: a third of the items for each, so the last needs every item (a route ends where the
// level's fuel does, so the fuel bounds what a route can reach).
//
// Progression: the list offers the levels in order, each one open once the one before has a
// star (the UnlockAllLevels setting opens all). A level's result keeps its best stars, pays
// KeysPerNewStar keys for each star beyond that best, shows the coins the level paid, and - for a
// level with a star that paid coins - offers once to multiply them by RewardMultiplier. It then
// offers Next level (when the next one is open), Try again and the list. The HUD's Replay starts
// the level in play over. Each start, restart, win and loss is sent as a "user_progression"
// event: the level's index and title, how many levels have a star, the stars as its weight and
// the seconds played as its travel time. The first level shows a hand drawing from the tank
// until the player's first route (once per install).
//
// The scene owns the paint source - the ground texture, brush and brush colour - that every
// level copy's painters and floor are wired to. Each level copy starts on a clean ground: the
// texture goes back to how the scene made it before the copy is wired (the previous level's
// track marks were its children and went with it).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/CancellationToken.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/gfx/Color.h"
#include "flow/BaseSceneLogic.h"
#include "framework/tasks/Async.h"
#include "ui/WinUI.h"

namespace engine {
class Button;
class GameObject;
class Texture2D;
}  // namespace engine

namespace bexmoor {

class ChooseLevelUI;
class CoinsCounterUI;
class FuelUI;
class JoystickController;
class LevelLogic;
class RewardMultiplyerUI;
class RouteHint;
class TankSideView;
struct PaintSource;

class GameLogic : public BaseSceneLogic {
public:
    static constexpr int TargetFrameRate = 60;
    static constexpr int ResultDelayMs = 1500;

    GameLogic();
    ~GameLogic() override;

    void Start() override;
    void OnDestroy() override;
    // The back key: the result dialog's Continue while it shows, else Back to the lobby.
    void OnBack() override;

    // The session loop; its task resolves when the loop ends because `token` was cancelled.
    lumo::TaskPtr<> GameProcess(engine::CancellationToken token);
    // Starts the level in play over (bound to the HUD's Replay; nothing while no level plays).
    void Replay();
    // Loads the "LobbyScene" (bound to the HUD's Back and the list's close button).
    void Back();

    // The levels the loop can start: those whose LevelConfig record is in the configuration, in
    // `_levels` order. A level without one is reported once, with its file, and never offered.
    std::vector<int> PlayableLevels();
    // The LevelConfig index of level `index`: its entry in `_levelConfigKeys`, else its position.
    int ConfigIndexOf(int index) const;
    // For each of `playable` (level indices, in order): whether it is open to play now.
    std::vector<bool> UnlockedAmong(const std::vector<int>& playable) const;
    // The level after `index` among the playable ones when it is open, else -1.
    int NextOpenLevel(int index);

    // What the loop is doing now, for the overlay and for tools driving the game.
    int LevelIndex() const { return _levelIndex; }
    LevelLogic* CurrentLevel() const { return _level.Get(); }
    engine::GameObject* CurrentLevelCopy() const { return _levelCopy.Get(); }
    lumo::TaskPtr<> ProcessTask() const { return _process; }
    // The paint source the level copies are wired to.
    const std::shared_ptr<PaintSource>& Paint() const { return _paint; }

    // Scene-assigned.
    engine::Ref<engine::Button> _replayButton;
    engine::Ref<engine::Button> _backButton;
    std::vector<engine::Prefab> _levels;
    // For each level: the index of its LevelConfig record and the file it was made from (empty
    // or shorter than `_levels`: by position, and the template's name).
    std::vector<int> _levelConfigKeys;
    std::vector<std::string> _levelSources;
    engine::Ref<TankSideView> _sideView;
    std::shared_ptr<engine::Texture2D> groundTex;
    std::shared_ptr<engine::Texture2D> brushTex;
    engine::Color brushColor = engine::Color(0.25f, 0.2f, 0.15f, 0.6f);
    engine::Ref<ChooseLevelUI> _chooseLevelUI;
    engine::Ref<JoystickController> _joystickController;
    engine::Ref<CoinsCounterUI> _coinsCounterUI;
    engine::Ref<WinUI> _winUI;
    engine::Ref<FuelUI> _fuelUI;
    // Optional: the multiplier's offer on a won level's result, and the first level's lesson.
    engine::Ref<RewardMultiplyerUI> _rewardMultiplyerUI;
    engine::Ref<RouteHint> _routeHint;

private:
    void InitProcess();
    void SetFuelShown(bool shown);
    // The stars of a result (`share`: of the items broken): recorded as the level's best when
    // they beat it, and chimed; returns the stars lit and how many of them are new.
    struct Stars {
        int Lit = 0;
        int New = 0;
    };
    Stars KeepStars(int levelIndex, float share);
    // Pays the result's keys (for its new stars) and makes the result dialog's outcome: the coins
    // the level paid since `coinsAtStart`, the keys, the next level, the multiplier's offer.
    WinUI::Outcome Reward(int levelIndex, Stars stars, int coinsAtStart);
    // On the first playable level, while the lesson is due: shows the hand drawing from the tank
    // to the nearest item, until the player's first route (which ends the lesson for good).
    void OfferRouteHint(LevelLogic& level, int levelIndex);
    // Sends a "user_progression" event for level `index` with `reason` (a UserProgressionReason),
    // the levels `completed` when the play began and the `stars` as its weight (errors are logged,
    // never thrown).
    void SendProgression(int index, int reason, int completed, int stars);
    // Levels that have a star.
    int LevelsCompleted() const;
    // Hands the level list the best stars and the locks of the `playable` levels.
    void ShowBestStars(const std::vector<int>& playable);
    // Copies level `index` into the scene and wires it to the scene's paint source.
    LevelLogic* MakeLevel(int index);
    static lumo::Async<> Loop(engine::Ref<GameLogic> self, engine::CancellationToken token);

    int _levelIndex = -1;
    std::unique_ptr<engine::CancellationTokenSource> _cancellationTokenSource;
    std::shared_ptr<PaintSource> _paint;
    std::vector<engine::Color32> _cleanGround;  // the ground texture as the scene made it
    engine::Ref<engine::GameObject> _levelCopy;
    engine::Ref<LevelLogic> _level;
    lumo::TaskPtr<> _process;
    std::vector<bool> _reported;    // levels whose missing LevelConfig was logged
    lumo::OwnedTaskPtr<> _restart;  // resolved by Replay while a level plays
    double _levelStartedAt = 0;     // unscaled game seconds
};

}  // namespace bexmoor
