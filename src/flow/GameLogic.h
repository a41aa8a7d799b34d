#pragma once
// GameLogic: the game-level scene. On its first frame it sets 60 frames per second, shows the
// coin counter and starts the session loop, GameProcess, which runs for as long as the scene
// lives: choose a level, copy its template into the scene, play it until its result task
// resolves, wait 1.5 s, show the result dialog, tear the copy down, and start over. Unloading the
// scene cancels the loop's token; the loop stops at its next check of it (or at once in the 1.5 s
// wait). Errors of the loop other than cancellations surface on the main thread.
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
class TankSideView;
class WinUI;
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
    // Loads a fresh "GameLevel" / the "LobbyScene" (bound to the two buttons).
    void Replay();
    void Back();

    // The levels the loop can start: those whose LevelConfig record is in the configuration, in
    // `_levels` order. A level without one is reported once, with its file, and never offered.
    std::vector<int> PlayableLevels();
    // The LevelConfig index of level `index`: its entry in `_levelConfigKeys`, else its position.
    int ConfigIndexOf(int index) const;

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

private:
    void InitProcess();
    void SetFuelShown(bool shown);
    // The stars of a result: recorded as the level's best when they beat it, and chimed.
    void KeepStars(int levelIndex, float share);
    // Hands the level list the best stars of every level.
    void ShowBestStars(const std::vector<engine::Prefab>& offered);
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
    std::vector<bool> _reported;  // levels whose missing LevelConfig was logged
};

}  // namespace bexmoor
