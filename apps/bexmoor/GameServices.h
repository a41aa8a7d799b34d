#pragma once
// What every way of running the game shares: the engine services its scenes use and the start scene.
#include <string>

#include "Options.h"

namespace engine {
class Engine;
}

namespace bexmoor {

// Installs the platform services (data folder, settings, preferences), web requests, the UI
// system, audio and haptics. On a manual clock with SDL's "disk" audio driver the sound follows
// the frames (see SdlAudioOutput), so the file holds what a player would have heard.
void InstallServices(engine::Engine& engine, const Options& o, bool manualClock);

// Registers the scenes and loads the one named (the lobby when none or an unknown one).
void LoadStartScene(engine::Engine& engine, const std::string& name);

}  // namespace bexmoor
