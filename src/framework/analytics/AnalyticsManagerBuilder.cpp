/*
 * Assembles a working AnalyticsManager from the platform's settings, resources and app data. Both
 * public builders run the same steps and differ only in a flag that picks the developer or
 * production endpoints. The remote log is made before the backend and the manager, and it shares
 * one HTTP connection with the backend.
 */
#include "framework/analytics/internal/AnalyticsManagerBuilder.h"

#include "engine/core/Engine.h"
#include "engine/platform/PlatformServices.h"
#include "framework/analytics/AnalyticsConstants.h"
#include "framework/analytics/LumoAnalyticsBackend.h"
#include "framework/remotelog/TesselConsts.h"

namespace lumo {

// A null platform falls back to the current engine's services. Only a pointer is kept, so the
// services must outlive every build call.
AnalyticsManagerBuilder::AnalyticsManagerBuilder(engine::PlatformServices* platform)
    : _platform(platform ? platform : &engine::PlatformServices::Of(engine::Engine::Current())) {}

std::unique_ptr<AnalyticsManager> AnalyticsManagerBuilder::BuildDeveloperAnalyticsManager(
    const std::string& projectName) {
    return BuildAnalyticsManagerInternal(projectName, true);
}

std::unique_ptr<AnalyticsManager> AnalyticsManagerBuilder::BuildProductionAnalyticsManager(
    const std::string& projectName) {
    return BuildAnalyticsManagerInternal(projectName, false);
}

std::unique_ptr<AnalyticsManager> AnalyticsManagerBuilder::BuildAnalyticsManagerInternal(const std::string& projectName,
                                                                                         bool isDeveloper) {
    const auto& settings = _platform->GetSettings();
    // Each build replaces HttpManager and TesselManager, so after a second build these members
    // belong to the newest manager only.
    HttpManager = std::make_shared<EngineHttpConnection>();
    auto config = std::make_shared<TesselConfig>(isDeveloper ? TesselConsts::TESSEL_DEVELOPER_ENDPOINT(settings)
                                                             : TesselConsts::TESSEL_PRODUCTION_ENDPOINT(settings),
                                                 projectName);
    TesselManager = std::make_shared<TesselManagerV2>(
        config, HttpManager, _platform->GetResources().LoadText(TesselManagerBase::PackagesResourceName));
    // The environment follows the runtime platform, not isDeveloper: on one device both kinds of
    // build stamp the same value.
    auto holder = std::make_shared<EventRequiredParametersHolder>(
        projectName, AnalyticsConstants::GetEnvironmentByRuntimePlatform(_platform->App().Platform()),
        _platform->App().Version());
    auto backend =
        std::make_shared<LumoAnalyticsBackend>(isDeveloper ? AnalyticsConstants::StatsSendEndpointDev(settings)
                                                           : AnalyticsConstants::StatsSendEndpointProd(settings),
                                               HttpManager);
    // The manager subscribes to this same TesselManager, so errors reported through the member
    // also become analytics events.
    return std::make_unique<AnalyticsManager>(holder, backend, TesselManager);
}

}  // namespace lumo
