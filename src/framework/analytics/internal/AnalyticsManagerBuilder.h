#pragma once
// AnalyticsManagerBuilder: a ready AnalyticsManager for a project — its own connection, a
// version-2 remote-log client, the environment of this platform, the app's version and the
// statistics backend of the development or production endpoint (from the settings).
//
//   lumo::AnalyticsManagerBuilder builder;                  // the current engine's platform
//   auto manager = builder.BuildProductionAnalyticsManager("Kavu_bexmoor");
#include <memory>
#include <string>

#include "framework/analytics/AnalyticsManager.h"
#include "framework/http/EngineHttpConnection.h"
#include "framework/remotelog/TesselManagerV2.h"

namespace engine {
class PlatformServices;
}

namespace lumo {

class AnalyticsManagerBuilder {
public:
    // Reads the platform facts from `platform`, or from the current engine's platform services
    // when null (InvalidOperationException when none are installed).
    explicit AnalyticsManagerBuilder(engine::PlatformServices* platform = nullptr);

    std::unique_ptr<AnalyticsManager> BuildDeveloperAnalyticsManager(const std::string& projectName);
    std::unique_ptr<AnalyticsManager> BuildProductionAnalyticsManager(const std::string& projectName);

    // Filled by every build.
    std::shared_ptr<EngineHttpConnection> HttpManager;
    std::shared_ptr<TesselManagerV2> TesselManager;

private:
    std::unique_ptr<AnalyticsManager> BuildAnalyticsManagerInternal(const std::string& projectName, bool isDeveloper);
    engine::PlatformServices* _platform;
};

}  // namespace lumo
