#pragma once
// ScenesEnum: the game's scenes by number; a scene is loaded by its enumerator's name.
#include <cstdint>
#include <string_view>

namespace bexmoor {

enum class ScenesEnum : std::int32_t { LobbyScene = 0, GameLevel = 1 };

// "LobbyScene" / "GameLevel": the name the engine's scene loader knows the scene by.
constexpr std::string_view SceneName(ScenesEnum scene) {
    return scene == ScenesEnum::GameLevel ? std::string_view("GameLevel") : std::string_view("LobbyScene");
}

// The feature-demonstration scene (it has no enumerator: nothing in the session loop loads it).
inline constexpr std::string_view BasicFeaturesDemoSceneName = "BasicFeaturesDemo";

}  // namespace bexmoor
