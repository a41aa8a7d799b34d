/*
 * Builds the services of one engine in the order they depend on each other: resources, settings
 * loaded through them, the application keyed by a setting, and last the preference store in the
 * application's data folder. Install hands the finished set to the engine and Of looks it up
 * again, both throwing when the engine is in the wrong state.
 */
#include "engine/platform/PlatformServices.h"

#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/platform/WebRequest.h"

namespace engine {

PlatformServices::PlatformServices(PlatformOptions options) {
    std::filesystem::path resourcesDir = options.ResourcesDir;
    // A folder given in the options wins over the variable, and a variable set to empty text
    // counts as not set.
    if (resourcesDir.empty() && options.ReadEnvironment)
        if (const char* env = std::getenv("BEXMOOR_RESOURCES_DIR"); env && *env) resourcesDir = env;
    auto roots = Resources::DefaultRoots(resourcesDir);
    roots.insert(roots.end(), options.ExtraResourceDirs.begin(), options.ExtraResourceDirs.end());
    _resources = std::make_unique<Resources>(std::move(roots));

    // The engine's own settings join the app's defaults, so the environment can set them too.
    for (auto& [key, value] : WebRequestLimits::DefaultSettings()) options.DefaultSettings.emplace(key, value);
    Settings::EnvironmentReader environment;
    if (options.ReadEnvironment) environment = [](const char* name) { return std::getenv(name); };
    _settings = Settings::Load(*_resources, environment, options.SettingAssignments, std::move(options.DefaultSettings),
                               options.EnvironmentPrefix);

    Application::Options app;
    app.DataDir = options.DataDir;
    app.MachineIdFile = options.MachineIdFile;
    // This is why the settings must be loaded before the application is made.
    app.ApplicationKey = _settings.Get(ApplicationKeySetting);
    app.Version = options.Version;
    app.DevelopmentBuild = options.DevelopmentBuild;
    _application = std::make_unique<Application>(std::move(app));
    PreferenceStore::Options store;
    // Without the folder's lock the store stays in memory, so two running copies do not both write
    // the file.
    store.InMemory = !_application->OwnsDataFolder();
    store.InMemoryReason = "the data folder is held by another copy of the game or cannot be made";
    _prefs = std::make_unique<PreferenceStore>(_application->PersistentDataPath() / PrefsFileName, store);
}

PlatformServices& PlatformServices::Install(Engine& engine, PlatformOptions options) {
    // Checked before AddSystem, so a refused second install opens no folder or store.
    if (engine.GetSystem<PlatformServices>())
        throw InvalidOperationException(
            "PlatformServices are already installed on this engine; install them once at start-up");
    return engine.AddSystem<PlatformServices>(std::move(options));
}

PlatformServices& PlatformServices::Of(Engine& engine) {
    auto* services = engine.GetSystem<PlatformServices>();
    if (!services)
        throw InvalidOperationException(
            "No PlatformServices on this engine: call engine::PlatformServices::Install(engine, options) at start-up");
    return *services;
}

}  // namespace engine
