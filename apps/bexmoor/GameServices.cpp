/*
 * Prepares an engine for the game's scenes, then loads the first of them. The platform services go
 * in first because the web request limits are read from their settings.
 */
#include "GameServices.h"

#include <cstdlib>
#include <memory>
#include <string_view>

#include "Showroom.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SdlAudioOutput.h"
#include "engine/core/Engine.h"
#include "engine/haptics/Haptics.h"
#include "engine/haptics/SdlRumbleBackend.h"
#include "engine/platform/Console.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/WebRequestSystem.h"
#include "engine/ui/UiSystem.h"
#include "flow/SceneBuilders.h"
#include "progress/DeploymentSettings.h"

namespace bexmoor {

void InstallServices(engine::Engine& engine, const Options& o, bool manualClock) {
    engine::PlatformOptions platform;
    // An empty folder name is not passed on, so PlatformOptions keeps its own default.
    if (!o.DataDir.empty()) platform.DataDir = o.DataDir;
    platform.DefaultSettings = DeploymentSettings::Defaults();
    platform.EnvironmentPrefix = DeploymentSettings::EnvironmentPrefix;
    platform.SettingAssignments = o.Settings;
    auto& services = engine::PlatformServices::Install(engine, platform);
    engine.AddSystem<engine::WebRequestSystem>().SetLimits(
        engine::WebRequestLimits::FromSettings(services.GetSettings()));
    engine::UiSystem::Of(engine);
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    // The null test comes first because a string_view cannot be built from the null pointer that
    // getenv returns for an unset variable.
    const bool toFile = driver && std::string_view(driver) == "disk";
    engine::AudioSystem::Install(engine, {std::make_unique<engine::SdlAudioOutput>(manualClock && toFile)});
    engine::Haptics::Install(engine, std::make_unique<engine::SdlRumbleBackend>());
}

void LoadStartScene(engine::Engine& engine, const std::string& name) {
    engine.RegisterScene(ShowroomSceneName, BuildShowroom);
    RegisterGameScenes(engine);
    std::string start = "LobbyScene";
    if (!name.empty()) {
        // This lookup relies on the registrations above; before them even a valid name would be
        // unknown and fall back to the lobby.
        if (engine.HasScene(name))
            start = name;
        else
            engine::Console::Global().LogWarning("bexmoor: no scene named '" + name + "'; starting in the lobby.");
    }
    engine.LoadSceneNow(start);
}

}  // namespace bexmoor
