/*
 * Sets and saves the opened flag first and then tries the page, so IsEulaOpened tells that
 * OpenEula was called, even if no address is set or the opener fails. Both failures log a warning
 * and return false, which lets a caller fall back to showing Address itself.
 */
#include "ui/EulaHelper.h"

#include <string>

#include "engine/platform/Application.h"
#include "engine/platform/Console.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/PreferenceStore.h"
#include "progress/DeploymentSettings.h"

namespace bexmoor {

bool EulaHelper::OpenEula(engine::PlatformServices& platform, const UrlOpener& openUrl) {
    platform.Prefs().SetInt(IsEulaOpenedKey, 1);
    platform.Prefs().Save();
    std::string url = Address(platform);
    if (url.empty()) {
        engine::Console::Global().LogWarning("EulaHelper: no EulaUrl setting; the licence page cannot be opened");
        return false;
    }
    bool opened = openUrl ? openUrl(url) : platform.App().OpenURL(url);
    if (!opened) engine::Console::Global().LogWarning("EulaHelper: could not open " + url);
    return opened;
}

std::string EulaHelper::Address(engine::PlatformServices& platform) {
    return DeploymentSettings::Get(platform.GetSettings(), DeploymentSettings::EulaUrl);
}

bool EulaHelper::IsEulaOpened(const engine::PreferenceStore& prefs) { return prefs.GetInt(IsEulaOpenedKey, 0) == 1; }

}  // namespace bexmoor
