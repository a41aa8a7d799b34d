/*
 * Settles at construction what the build is and where it keeps its data, then tries to lock that
 * folder; _lockFd is the one record of whether this copy holds it. The device identifier is made
 * on first request and cached. Outside the browser, a URL goes to a spawned helper whose pid stays
 * in _openers until a later call or the destructor polls it. A lock that is not obtained or a
 * helper that does not start is logged as a warning, and the program goes on.
 */
#include "engine/platform/Application.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/core/Exceptions.h"
#include "engine/platform/Console.h"
#include "engine/platform/Sha256.h"

#ifndef BEXMOOR_VERSION
#define BEXMOOR_VERSION "0.0.0"
#endif
#ifndef BEXMOOR_DEVELOPMENT_BUILD
#define BEXMOOR_DEVELOPMENT_BUILD 0
#endif

// POSIX leaves this declaration to the program; OpenURL passes it on so that the opener inherits
// this process's environment.
extern char** environ;

#ifdef __EMSCRIPTEN__
// Opens `url` in a new tab of the browser; the address goes over as data, never as script.
EM_JS(void, bexmoor_open_in_new_tab, (const char* url),
      { window.open(UTF8ToString(url), "_blank", "noopener,noreferrer"); });
#endif

namespace engine {

const char* RuntimePlatformName(RuntimePlatform platform) {
    switch (platform) {
        case RuntimePlatform::LinuxPlayer:
            return "LinuxPlayer";
        case RuntimePlatform::LinuxEditor:
            return "LinuxEditor";
        case RuntimePlatform::WindowsPlayer:
            return "WindowsPlayer";
        case RuntimePlatform::WindowsEditor:
            return "WindowsEditor";
        case RuntimePlatform::OSXPlayer:
            return "OSXPlayer";
        case RuntimePlatform::OSXEditor:
            return "OSXEditor";
        case RuntimePlatform::IPhonePlayer:
            return "IPhonePlayer";
        case RuntimePlatform::Android:
            return "Android";
        case RuntimePlatform::WebGLPlayer:
            return "WebGLPlayer";
    }
    // Reached only by a value outside the enumeration, since each enumerator returns above.
    return "LinuxPlayer";
}

namespace {

RuntimePlatform BuildPlatform() {
#if defined(__EMSCRIPTEN__)
    return RuntimePlatform::WebGLPlayer;
#elif defined(__ANDROID__)
    return RuntimePlatform::Android;
#elif defined(__APPLE__)
    return RuntimePlatform::OSXPlayer;
#elif defined(_WIN32)
    return RuntimePlatform::WindowsPlayer;
#else
    return RuntimePlatform::LinuxPlayer;
#endif
}

std::string Trim(std::string text) {
    // The unsigned char parameter matters: std::isspace is undefined for the negative values a
    // plain char can hold.
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    text.erase(text.begin(), std::find_if(text.begin(), text.end(), notSpace));
    // base() points just past the last non-space character, so the erase starts there; text of
    // spaces alone is already empty here.
    text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());
    return text;
}

// A file that cannot be opened gives the same empty string as an empty one.
std::string ReadFirstLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    if (in) std::getline(in, line);
    return Trim(line);
}

}  // namespace

std::filesystem::path Application::DefaultDataDir(const char* xdgDataHome, const char* home) {
    // The XDG specification has relative paths ignored, so "data" with home "/home/u" falls
    // through to /home/u/.local/share/bexmoor.
    if (xdgDataHome && *xdgDataHome && std::filesystem::path(xdgDataHome).is_absolute())
        return std::filesystem::path(xdgDataHome) / "bexmoor";
    if (home && *home) return std::filesystem::path(home) / ".local" / "share" / "bexmoor";
    return std::filesystem::temp_directory_path() / "bexmoor";
}

Application::Application(Options options)
    : _version(options.Version.value_or(BEXMOOR_VERSION)),
      _platform(BuildPlatform()),
      _developmentBuild(options.DevelopmentBuild.value_or(BEXMOOR_DEVELOPMENT_BUILD != 0)),
      _dataDir(options.DataDir.empty() ? DefaultDataDir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"))
                                       : options.DataDir),
      _machineIdFile(std::move(options.MachineIdFile)),
      _applicationKey(std::move(options.ApplicationKey)) {
    std::error_code ec;
    std::filesystem::create_directories(_dataDir, ec);
    // The folder itself decides, not ec, which only supplies the reason for the message.
    if (!std::filesystem::is_directory(_dataDir)) {
        Console::Global().LogWarning("The persistent data folder " + _dataDir.string() + " cannot be created (" +
                                     ec.message() + "); this copy plays without saving");
        return;
    }
    ::chmod(_dataDir.c_str(), 0700);
    // One running copy per data folder: the lock goes with the process, however it ends.
    std::filesystem::path lockFile = _dataDir / LockFileName;
    // A flock belongs to the open file description, so without O_CLOEXEC a spawned opener could
    // keep the folder locked after this process ends.
    _lockFd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // LOCK_NB makes a held lock fail at once, where a plain flock would wait for the other copy to
    // quit.
    if (_lockFd >= 0 && ::flock(_lockFd, LOCK_EX | LOCK_NB) != 0) {
        ::close(_lockFd);
        // OwnsDataFolder() tests this value, and it keeps the destructor from closing the
        // descriptor again.
        _lockFd = -1;
        Console::Global().LogWarning("Another copy of the game is running on the data folder " + _dataDir.string() +
                                     "; this copy plays without saving (its progress is kept in memory only)");
    } else if (_lockFd < 0) {
        Console::Global().LogWarning("The data folder " + _dataDir.string() + " cannot hold its lock file (" +
                                     std::strerror(errno) + "); this copy plays without saving");
    }
}

const std::string& Application::DeviceUniqueIdentifier() const {
    // Empty means not made yet; the cache is filled without a mutex, so callers on several threads
    // must synchronise the first call.
    if (_deviceId.empty()) _deviceId = MakeDeviceIdentifier();
    return _deviceId;
}

// Tries the keyed machine id, then the identifier kept by an earlier run, then a new random one.
// An empty application key skips the first source.
std::string Application::MakeDeviceIdentifier() const {
    std::string machineId = _applicationKey.empty() ? std::string() : ReadFirstLine(_machineIdFile);
    if (!machineId.empty()) {
        Sha256Digest digest = HmacSha256(_applicationKey, machineId);
        // Half of the 32-byte digest gives 32 digits, the same form as the random identifier.
        return ToHex(digest.data(), 16);
    }
    // No machine id: one random identifier for this installation, kept next to the store.
    std::filesystem::path kept = _dataDir / "device-id";
    std::string id = ReadFirstLine(kept);
    // Only the exact form written below is accepted, so a shortened or edited file leads to a new
    // identifier.
    if (id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos) return id;
    std::random_device device;
    std::uint8_t bytes[16];
    for (auto& b : bytes) b = static_cast<std::uint8_t>(device());
    id = ToHex(bytes, sizeof bytes);
    std::filesystem::path temp = kept;
    temp += ".tmp";
    {
        // The stream cannot choose a file mode, so a new file is first created here as 0600. The
        // scope closes the stream, which flushes it, before the rename.
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) ::close(fd);
        std::ofstream out(temp, std::ios::trunc);
        out << id << '\n';
    }
    std::error_code ec;
    std::filesystem::rename(temp, kept, ec);
    if (ec)
        Console::Global().LogWarning("The device identifier could not be kept in " + kept.string() + ": " +
                                     ec.message());
    return id;
}

bool Application::OpenURL(std::string_view url) const {
    std::string text(url);
    bool web = text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0;
    if (!web || text.find_first_of(" \t\r\n") != std::string::npos) {
        Console::Global().LogWarning("OpenURL refused an address that is not a plain http(s) URL: " + text);
        return false;
    }
#ifdef __EMSCRIPTEN__
    // In the browser the page opens it in a new tab. A press on screen just happened, so the
    // browser's pop-up rule lets the tab open. (With "noopener" the browser tells nothing back, so
    // the attempt counts as opened.)
    bexmoor_open_in_new_tab(text.c_str());
    return true;
#else
    const char* opener = "xdg-open";
    // The copy in text supplies the writable, null-terminated buffer that argv needs and a
    // string_view does not promise.
    char* argv[] = {const_cast<char*>(opener), text.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) != 0) {
        Console::Global().LogWarning(std::string("OpenURL could not start ") + opener + " for " + text);
        return false;
    }
    // Some openers wait for the browser: do not block the frame on it, reap finished ones later.
    _openers.push_back(pid);
    // waitpid gives 0 for a child still running, which keeps its pid for the next call; a finished
    // child gives its own pid and is dropped.
    std::erase_if(_openers, [](pid_t p) { return waitpid(p, nullptr, WNOHANG) == p; });
    return true;
#endif
}

Application::~Application() {
    // Polls once without waiting, so an opener that is still running does not delay shutdown.
    for (pid_t p : _openers) waitpid(p, nullptr, WNOHANG);
    if (_lockFd >= 0) ::close(_lockFd);
}

}  // namespace engine
