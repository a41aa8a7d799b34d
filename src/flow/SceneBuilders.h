#pragma once
// The game's scenes, built by code: each builder makes the scene's objects, sets every field its
// scene logic reads, and adds the scene logic last (its creation step runs the bootstrap).
//
//   RegisterGameScenes(engine);            // "LobbyScene", "GameLevel", "BasicFeaturesDemo"
//   engine.LoadSceneNow("LobbyScene");
#include <filesystem>
#include <optional>

namespace engine {
class Engine;
class Scene;
}  // namespace engine

namespace bexmoor {

struct SceneOptions {
    // Where the level files are read from; unset: the "levels" folder beside the resources.
    std::optional<std::filesystem::path> LevelsFolder;
};

// The lobby: title, play, refresh (with its input blocker and busy indicator) and the way into
// the feature-demonstration scene.
void BuildLobbyScene(engine::Scene& scene);
// The game-level scene: camera and light, the overlay (coins, fuel gauge, joystick, replay and
// back, the side-view panel), the level choice and result dialogs, and GameLogic with the levels
// read from the level files.
void BuildGameLevelScene(engine::Scene& scene, const SceneOptions& options = {});
// The feature-demonstration scene: the meta-game screens and ten buttons that exercise them.
void BuildBasicFeaturesDemoScene(engine::Scene& scene);

// Registers the three scenes with the engine under their names.
void RegisterGameScenes(engine::Engine& engine, const SceneOptions& options = {});

}  // namespace bexmoor
