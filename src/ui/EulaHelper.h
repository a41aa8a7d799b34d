#pragma once
// EulaHelper: opening the end-user licence agreement in the device's browser, and whether the
// player ever did. The page's address is the "EulaUrl" setting; the browser is the platform's
// opener, spawned with the address as its only argument (never through a shell).
#include <functional>
#include <string_view>

namespace engine {
class PlatformServices;
class PreferenceStore;
}  // namespace engine

namespace bexmoor {

class EulaHelper {
public:
    static constexpr const char* IsEulaOpenedKey = "IsEulaOpened";
    using UrlOpener = std::function<bool(std::string_view url)>;

    EulaHelper() = delete;
    // Stores 1 under "IsEulaOpened", flushes the store, then opens the page with `openUrl`
    // (null: the platform's Application::OpenURL). A missing address is logged and opens nothing.
    // Returns whether the page was handed to a browser.
    static bool OpenEula(engine::PlatformServices& platform, const UrlOpener& openUrl = nullptr);
    // The page's address ("EulaUrl" setting; empty when none).
    static std::string Address(engine::PlatformServices& platform);
    // Whether the int under "IsEulaOpened" (0 when missing) is 1.
    static bool IsEulaOpened(const engine::PreferenceStore& prefs);
};

}  // namespace bexmoor
