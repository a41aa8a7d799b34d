#include "progress/DeploymentSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/platform/PlatformServices.h"
#include "engine/platform/WebRequest.h"
#include "support/TempDir.h"

using bexmoor::DeploymentSettings;

// The game's names resolve to the loaded value when there is one, else to the built-in loopback default.
TEST(DeploymentSettings, LoadedValuesWinOverTheBuiltInLoopbackDefaults) {
    engine::Settings none;
    for (const auto& [name, value] : DeploymentSettings::Defaults()) {
        EXPECT_EQ(DeploymentSettings::Get(none, name), value);
        if (name != DeploymentSettings::DeviceIdAppKey) {
            EXPECT_EQ(value.find("://127.0.0.1:"), value.find("://")) << name;
        }
    }
    engine::Settings loaded(engine::Settings::Values{{DeploymentSettings::EulaUrl, "http://127.0.0.1:1/terms"}});
    EXPECT_EQ(DeploymentSettings::Get(loaded, DeploymentSettings::EulaUrl), "http://127.0.0.1:1/terms");
    EXPECT_EQ(DeploymentSettings::Get(loaded, "NoSuchSetting"), "");
}

// The way ./run.sh points the game at a service: BEXMOOR_ variables for the game's names reach the
// settings the game reads, and the engine's own web limits can be set the same way.
TEST(DeploymentSettings, TheEnvironmentOverridesTheGamesNamesThroughThePlatform) {
    bextest::TempDir data;
    ::setenv("BEXMOOR_STATISTICS_URL", "http://127.0.0.1:1/stats", 1);
    ::setenv("BEXMOOR_WEB_MAX_BODY_BYTES", "4096", 1);
    engine::PlatformOptions options;
    options.DataDir = data.Path();
    options.DefaultSettings = DeploymentSettings::Defaults();
    options.EnvironmentPrefix = DeploymentSettings::EnvironmentPrefix;
    engine::PlatformServices platform(options);
    ::unsetenv("BEXMOOR_STATISTICS_URL");
    ::unsetenv("BEXMOOR_WEB_MAX_BODY_BYTES");
    EXPECT_EQ(DeploymentSettings::Get(platform.GetSettings(), DeploymentSettings::StatisticsUrl),
              "http://127.0.0.1:1/stats");
    EXPECT_EQ(platform.GetSettings().Get(engine::WebRequestLimits::MaxBodyBytesKey), "4096");
    EXPECT_EQ(DeploymentSettings::Get(platform.GetSettings(), DeploymentSettings::DeviceIdAppKey),
              "com.kavu.bexmoor/device-id/1");
}
