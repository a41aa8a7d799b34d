#pragma once
// Application: facts about the running app and the device — version, platform, development-build
// flag, persistent data folder, the device identifier — and opening a URL in the browser.
//
// The device identifier is derived from /etc/machine-id keyed with the application's key
// (HMAC-SHA-256), so it is stable per device and app but reveals nothing of the machine id, which
// is confidential and never stored or sent. Without a machine id a random identifier is made once
// and kept in the data folder.
//
// The data folder is private to the player (0700, its files 0600) and held by one running copy:
// the first Application on a folder takes its lock file; a second copy on the same folder learns
// it from OwnsDataFolder() (and a warning) and must not write there.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The platforms a build can run on (the names are the engine's platform identifiers).
enum class RuntimePlatform {
    LinuxPlayer,
    LinuxEditor,
    WindowsPlayer,
    WindowsEditor,
    OSXPlayer,
    OSXEditor,
    IPhonePlayer,
    Android,
    WebGLPlayer,
};

// "LinuxPlayer", "Android", ...
const char* RuntimePlatformName(RuntimePlatform platform);

class Application {
public:
    struct Options {
        // The persistent data folder; empty: $XDG_DATA_HOME/bexmoor, else ~/.local/share/bexmoor.
        std::filesystem::path DataDir;
        // Where the machine id is read from.
        std::filesystem::path MachineIdFile = "/etc/machine-id";
        // Keys the device identifier to this app (not a secret: it only separates apps). Empty: the
        // identifier is a random one kept in the data folder.
        std::string ApplicationKey;
        // Overrides of the build's own facts (tests, tools).
        std::optional<std::string> Version;
        std::optional<bool> DevelopmentBuild;
    };

    // Creates the data folder when it is missing (mode 0700, an existing one is narrowed to it) and
    // takes its lock. A folder that cannot be made is logged; OwnsDataFolder() is then false.
    explicit Application(Options options);
    Application() : Application(Options{}) {}
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The app's version text (the build's project version, e.g. "0.1.0").
    const std::string& Version() const { return _version; }
    RuntimePlatform Platform() const { return _platform; }
    // True in a development build (the build option, on for Debug builds).
    bool IsDevelopmentBuild() const { return _developmentBuild; }
    const std::filesystem::path& PersistentDataPath() const { return _dataDir; }
    // False when another running copy holds the data folder (or it could not be made): this copy
    // must keep its data in memory.
    bool OwnsDataFolder() const { return _lockFd >= 0; }
    // The name of the lock file in the data folder.
    static constexpr const char* LockFileName = ".lock";
    // 32 lower-case hexadecimal digits, the same on every start on this device.
    const std::string& DeviceUniqueIdentifier() const;
    // Opens an http or https address with the desktop's opener, spawned directly (no shell).
    // Other schemes are refused (logged, false).
    bool OpenURL(std::string_view url) const;

    // The default data folder for these environment values (either may be null).
    static std::filesystem::path DefaultDataDir(const char* xdgDataHome, const char* home);

private:
    std::string MakeDeviceIdentifier() const;

    std::string _version;
    RuntimePlatform _platform;
    bool _developmentBuild;
    std::filesystem::path _dataDir;
    std::filesystem::path _machineIdFile;
    std::string _applicationKey;
    mutable std::string _deviceId;
    mutable std::vector<int> _openers;  // spawned URL openers not reaped yet
    int _lockFd = -1;                   // the data folder's lock file, held while this lives
};

}  // namespace engine
