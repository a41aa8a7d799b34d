#pragma once
// PlatformServices: the app's platform facts and stores for one engine — settings, resources,
// application facts and the preference store — installed once at start-up as an engine system, so
// scene components reach them through their engine (no process-wide singleton; a test installs
// its own over a temporary folder).
//
//   engine::PlatformOptions options;
//   options.DataDir = dataDir;
//   engine::PlatformServices::Install(engine, options);
//   auto& prefs = engine::PlatformServices::Of(engine).Prefs();
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/platform/Application.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/Resources.h"
#include "engine/platform/Settings.h"

namespace engine {

struct PlatformOptions {
    // --data-dir: the persistent data folder (default: the application's).
    std::filesystem::path DataDir;
    // The shipped resources folder (default: BEXMOOR_RESOURCES_DIR, else next to the executable).
    std::filesystem::path ResourcesDir;
    // Extra resource folders searched after the shipped ones (tests, mods).
    std::vector<std::filesystem::path> ExtraResourceDirs;
    // The app's settings and their defaults, which the resource, the environment and the command line
    // override.
    Settings::Values DefaultSettings;
    // --setting key=value, applied after the resource and the environment.
    std::vector<std::string> SettingAssignments;
    // Whether the environment may override settings, and the prefix of its variable names (none is
    // read without a prefix).
    bool ReadEnvironment = true;
    std::string EnvironmentPrefix;
    std::filesystem::path MachineIdFile = "/etc/machine-id";
    std::optional<std::string> Version;
    std::optional<bool> DevelopmentBuild;
};

class PlatformServices : public EngineSystem {
public:
    // The setting that keys the device identifier (Application::Options::ApplicationKey).
    static constexpr const char* ApplicationKeySetting = "DeviceIdAppKey";
    // The name of the preference store file in the data folder.
    static constexpr const char* PrefsFileName = "prefs.sqlite";

    explicit PlatformServices(PlatformOptions options);

    Settings& GetSettings() { return _settings; }
    Resources& GetResources() { return *_resources; }
    Application& App() { return *_application; }
    PreferenceStore& Prefs() { return *_prefs; }

    // Builds the services and adds them to `engine`; a second install throws InvalidOperationException.
    static PlatformServices& Install(Engine& engine, PlatformOptions options);
    // The services of `engine`; throws InvalidOperationException telling how to install them.
    static PlatformServices& Of(Engine& engine);

private:
    std::unique_ptr<Resources> _resources;
    Settings _settings;
    std::unique_ptr<Application> _application;
    std::unique_ptr<PreferenceStore> _prefs;
};

}  // namespace engine
