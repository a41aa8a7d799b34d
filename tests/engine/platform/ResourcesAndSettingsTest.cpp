// Resources by name from the resource folders, and settings layered from resource, environment
// and command line.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "engine/core/Exceptions.h"
#include "engine/core/PostQueue.h"
#include "engine/platform/Resources.h"
#include "engine/platform/Settings.h"
#include "support/TempDir.h"

namespace {

using engine::Resources;
using engine::Settings;

// Creates the parent folders first, because an ofstream opens no file in a folder that does not
// exist; "icons/skin_a.txt" needs this. The stream closes on return, so the text is on disk before
// a test reads it.
void WriteFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file);
    out << text;
}

TEST(Resources, FindsTextAssetsByNameInFolderOrder) {
    bextest::TempDir first, second;
    WriteFile(first / "config.json", "shipped");
    WriteFile(second / "config.json", "shadowed");
    WriteFile(second / "BuildInfo.json", "generated");
    WriteFile(second / "icons/skin_a.txt", "nested");
    // The folder order decides which file wins: both folders hold config.json, and the first one's
    // "shipped" is expected. The other two names exist in the second folder only, so the search
    // has to go on past the first.
    Resources resources({first.Path(), second.Path()});
    EXPECT_EQ(resources.LoadText("config"), "shipped");
    EXPECT_EQ(resources.LoadText("BuildInfo"), "generated");
    EXPECT_EQ(resources.LoadText("icons/skin_a"), "nested");
    EXPECT_FALSE(resources.LoadText("missing"));
    // A name that climbs out of the folders or is absolute is an argument error, unlike a missing
    // name, which gives an empty result.
    EXPECT_THROW(resources.LoadText("../secret"), engine::ArgumentException);
    EXPECT_THROW(resources.LoadText("/etc/passwd"), engine::ArgumentException);
}

TEST(Resources, AsyncLoadCompletesOnceOnTheNextQueueRun) {
    bextest::TempDir dir;
    WriteFile(dir / "config.json", "text");
    Resources resources({dir.Path()});
    engine::PostQueue queue;
    int calls = 0;
    auto request = resources.LoadTextAsync("config", queue, [&](const engine::ResourceRequest& r) {
        ++calls;
        EXPECT_EQ(r.Text(), "text");
    });
    // Nothing may complete before the queue runs, so a caller still has time to store the returned
    // request.
    EXPECT_FALSE(request->IsDone());
    queue.RunOnce();
    // The second run would raise the count to 2 if the callback were still queued.
    queue.RunOnce();
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(calls, 1);
}

TEST(Resources, TheShippedAndGeneratedResourcesAreFoundFromTheBuildTree) {
    Resources resources(Resources::DefaultRoots());
    // Only presence is checked here, not content, so the test holds when the shipped values
    // change.
    EXPECT_TRUE(resources.LoadText("config"));
    EXPECT_TRUE(resources.LoadText("settings"));
    EXPECT_TRUE(resources.LoadText("BuildInfo"));
    EXPECT_TRUE(resources.LoadText("UsedPacketsDump"));
}

TEST(Settings, LayersDefaultsResourceEnvironmentThenCommandLine) {
    bextest::TempDir dir;
    WriteFile(dir / "settings.json", R"({"ServiceUrl":"http://127.0.0.1:1/a","Port":8080,"Flag":true})");
    Resources resources({dir.Path()});
    std::map<std::string, std::string> env{
        {"APP_PORT", "9090"}, {"APP_STATISTICS_URL", "http://127.0.0.1:2"}, {"APP_UNKNOWN_KEY", "x"}};
    // Answers like getenv, with null for an unset name. The pointer refers into env, which
    // outlives the Load calls.
    auto reader = [&](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    };
    Settings::Values defaults{{"StatisticsUrl", "http://127.0.0.1:9"}, {"LogUrl", "http://127.0.0.1:8"}};
    // Port passes through three layers: 8080 from the resource, 9090 from APP_PORT, then 7070 from
    // the command line. "Extra=a=b" is split at its first equals sign, so the value keeps the
    // second.
    Settings s = Settings::Load(resources, reader, {"Port=7070", "Extra=a=b"}, defaults, "APP_");
    EXPECT_EQ(s.Get("ServiceUrl"), "http://127.0.0.1:1/a");
    EXPECT_EQ(s.Get("StatisticsUrl"), "http://127.0.0.1:2");  // a default the environment overrides
    EXPECT_EQ(s.Get("LogUrl"), "http://127.0.0.1:8");         // a default nothing overrides
    EXPECT_EQ(s.Get("Port"), "7070");
    // The JSON boolean is read back as text, as the number would be.
    EXPECT_EQ(s.Get("Flag"), "true");
    EXPECT_EQ(s.Get("Extra"), "a=b");
    EXPECT_FALSE(s.Has("UnknownKey"));  // only known keys are read from the environment
    EXPECT_THROW(s.Apply("novalue"), engine::ArgumentException);
    // Without a prefix no environment is read.
    EXPECT_EQ(Settings::Load(resources, reader, {}, defaults).Get("StatisticsUrl"), "http://127.0.0.1:9");
}

TEST(Settings, AnUnreadableSettingsResourceLeavesTheDefaults) {
    bextest::TempDir dir;
    WriteFile(dir / "settings.json", R"(["not", "an", "object"])");
    // The JSON is valid but its root is an array, which has no keys to read. Load must neither
    // throw nor lose the default.
    Settings s = Settings::Load(Resources({dir.Path()}), nullptr, {}, {{"Url", "http://127.0.0.1:3"}});
    EXPECT_EQ(s.Get("Url"), "http://127.0.0.1:3");
}

TEST(Settings, EnvironmentNamesAreUpperSnakeCase) {
    // An underscore goes before a capital that starts a new word, while the run of capitals in
    // "EulaURL" below stays one word. A dot becomes an underscore too.
    EXPECT_EQ(Settings::EnvironmentName("ConfigProductionUrl", "BEXMOOR_"), "BEXMOOR_CONFIG_PRODUCTION_URL");
    EXPECT_EQ(Settings::EnvironmentName("EulaURL", "BEXMOOR_"), "BEXMOOR_EULA_URL");
    EXPECT_EQ(Settings::EnvironmentName("a.b", "X_"), "X_A_B");
}

}  // namespace
