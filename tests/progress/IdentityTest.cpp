// Version change, the installation's user id and the build description.
#include "ProgressFixture.h"
#include "progress/ApplicationUpdatedService.h"
#include "progress/UserIdUtils.h"
#include "progress/internal/BuildInfo.h"

namespace {

using progresstest::ProgressTest;
using IdentityTest = ProgressTest;

// Each check builds a new service on the same preferences, so the remembered version can only come
// from the store. With nothing stored, the first check counts as an update.
TEST_F(IdentityTest, OnlyTheFirstCheckAfterAVersionChangeReportsAnUpdate) {
    EXPECT_TRUE(bexmoor::ApplicationUpdatedService(Prefs(), "1.0.0").VersionUpdated());
    EXPECT_EQ(Prefs().GetString("lastBuildVersionKey"), "1.0.0");
    // The version must be saved at once, not merely set; otherwise a crash could make the next
    // start report the same update again.
    EXPECT_FALSE(Prefs().HasUnsavedChanges());
    EXPECT_FALSE(bexmoor::ApplicationUpdatedService(Prefs(), "1.0.0").VersionUpdated());
    EXPECT_TRUE(bexmoor::ApplicationUpdatedService(Prefs(), "1.1.0").VersionUpdated());
}

TEST_F(IdentityTest, TheUserIdIsStoredOnceAndKept) {
    auto& app = Platform().App();
    std::string id = bexmoor::UserIdUtils::UserId(Prefs(), app);
    EXPECT_EQ(id, app.DeviceUniqueIdentifier());
    // Replaces the stored id with one that differs from the device's, so the next call shows that
    // the stored value wins.
    Prefs().SetString("AppId", "kept-from-an-earlier-device-id");
    EXPECT_EQ(bexmoor::UserIdUtils::UserId(Prefs(), app), "kept-from-an-earlier-device-id");
}

TEST_F(IdentityTest, BuildInfoComesFromTheBuildOrSaysUnknown) {
    // The test's data folder holds no build description, so every field falls back: -1 for the
    // number, Unknown for most texts.
    engine::Resources none({Data.Path()});
    auto unknown = bexmoor::BuildInfo::Load(none, false);
    EXPECT_EQ(unknown.BuildNumber, -1);
    EXPECT_EQ(unknown.ToString(),
              "BundleIdentifier: Unknown\nBundleVersion: Unknown\nSourceCodeVersion: Unknown\nBuildJob: Manual build\n"
              "IsDevelopmentBuild: False\nBuildNumber: -1\nBuildDefines: UNKNOWN, UNKNOWN, UNKNOWN\n"
              "MilestoneCodename: Unknown");

    // The second argument sets the development flag, which the text prints as True or False.
    auto built = bexmoor::BuildInfo::Load(Platform().GetResources(), true);
    EXPECT_EQ(built.BundleVersion, BEXMOOR_TEST_PROJECT_VERSION);
    EXPECT_GE(built.BuildNumber, 0);
    EXPECT_NE(built.ToString().find("IsDevelopmentBuild: True\n"), std::string::npos);
    engine::DateTime stamp = built.BuildTimestamp();
    EXPECT_GT(stamp.Year(), 2020);
    // Writing the stamp and reading it back must give the same time, so its stored form may not
    // lose precision that the stamp has.
    built.SetBuildTimestamp(stamp);
    EXPECT_EQ(built.BuildTimestamp(), stamp);
}

}  // namespace
