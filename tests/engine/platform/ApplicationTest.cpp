// Application facts: the data folder, the device identifier and the build's own facts.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/platform/Application.h"
#include "support/TempDir.h"

namespace {

using engine::Application;

// Creates Application objects from options that point at temporary folders and checks the data
// folder, build facts, device identifier and URL filter. Opts fills the three options that matter
// here, and WriteFile prepares a machine id file before an Application is built on it. The
// identifier tests build several objects that differ in one input, to show which inputs the
// identifier depends on.
Application::Options Opts(std::filesystem::path dataDir, std::filesystem::path machineId = "/etc/machine-id",
                          std::string key = "com.example.app/device-id/1") {
    Application::Options o;
    o.DataDir = std::move(dataDir);
    o.MachineIdFile = std::move(machineId);
    o.ApplicationKey = std::move(key);
    return o;
}

// The stream closes on return, so the text is in the file before anything reads it.
void WriteFile(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file);
    out << text;
}

TEST(Application, DataFolderFollowsXdgThenHome) {
    EXPECT_EQ(Application::DefaultDataDir("/x/data", "/home/p"), std::filesystem::path("/x/data/bexmoor"));
    EXPECT_EQ(Application::DefaultDataDir("", "/home/p"), std::filesystem::path("/home/p/.local/share/bexmoor"));
    // A relative XDG_DATA_HOME is invalid by the XDG rules and is ignored.
    EXPECT_EQ(Application::DefaultDataDir("rel", "/home/p"), std::filesystem::path("/home/p/.local/share/bexmoor"));
}

TEST(Application, ReportsTheBuildsFactsAndCreatesTheDataFolder) {
    bextest::TempDir dir;
    // Neither level of the path exists yet, so the missing parent has to be created as well.
    Application app(Opts(dir / "nested" / "data"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "nested" / "data"));
    EXPECT_EQ(app.Version(), BEXMOOR_TEST_PROJECT_VERSION);
    EXPECT_EQ(app.IsDevelopmentBuild(), BEXMOOR_TEST_DEVELOPMENT_BUILD != 0);
    EXPECT_STREQ(engine::RuntimePlatformName(app.Platform()), "LinuxPlayer");
}

TEST(Application, DeviceIdentifierIsAKeyedHashOfTheMachineIdThatRevealsNothing) {
    bextest::TempDir dir;
    const std::string machineId = "0123456789abcdef0123456789abcdef";
    // Ends in a newline, as a machine id file normally does.
    WriteFile(dir / "machine-id", machineId + "\n");
    // Each object has its own data folder, so equal identifiers must come from the machine id and
    // the key, not from a stored value.
    Application a(Opts(dir / "a", dir / "machine-id"));
    Application again(Opts(dir / "b", dir / "machine-id"));
    Application otherApp(Opts(dir / "c", dir / "machine-id", "another.app"));

    const std::string& id = a.DeviceUniqueIdentifier();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id, again.DeviceUniqueIdentifier());
    EXPECT_NE(id, otherApp.DeviceUniqueIdentifier());
    EXPECT_NE(id, machineId);
    // Nothing of the machine id is written into the data folder (only its lock file is there).
    for (const auto& entry : std::filesystem::directory_iterator(dir / "a"))
        EXPECT_EQ(entry.path().filename(), Application::LockFileName);
}

TEST(Application, WithoutAMachineIdARandomIdentifierIsMadeOnceAndKept) {
    bextest::TempDir dir;
    // The temporary object is gone at the end of the statement, so the second one can get the same
    // identifier only from the data folder.
    std::string first = Application(Opts(dir.Path(), dir / "none")).DeviceUniqueIdentifier();
    std::string second = Application(Opts(dir.Path(), dir / "none")).DeviceUniqueIdentifier();
    bextest::TempDir otherInstall;
    // The machine id is missing here too, but a new folder holds no stored identifier, so a
    // different one is made.
    std::string other = Application(Opts(otherInstall.Path(), dir / "none")).DeviceUniqueIdentifier();
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, other);
}

TEST(Application, OpenUrlRefusesAnythingButPlainWebAddresses) {
    bextest::TempDir dir;
    Application app(Opts(dir.Path()));
    EXPECT_FALSE(app.OpenURL("file:///etc/passwd"));
    EXPECT_FALSE(app.OpenURL("--help"));
    // The scheme is accepted in principle here; the space in the path is what makes the address
    // unacceptable.
    EXPECT_FALSE(app.OpenURL("https://127.0.0.1/a b"));
}

}  // namespace
