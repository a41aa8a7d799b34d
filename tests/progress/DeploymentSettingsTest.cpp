#include "progress/DeploymentSettings.h"

#include <gtest/gtest.h>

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
