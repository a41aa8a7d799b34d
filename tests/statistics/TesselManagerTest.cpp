// The console bridge of the remote error log against log servers that hang or accept: bounded
// sends, repeated entries collapsed. BEXMOOR_SOAK_SECONDS sets the simulated length of the flood
// (default 20 s; 60 s or more for the long version).
#include <gtest/gtest.h>

#include <dirent.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "engine/platform/Console.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/WebRequestSystem.h"
#include "statistics/TesselManager.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"
#include "support/WebPump.h"

namespace {

std::size_t OpenFileHandles() {
    std::size_t count = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (::readdir(dir)) ++count;
        ::closedir(dir);
    }
    return count;
}

double SoakSeconds() {
    const char* text = std::getenv("BEXMOOR_SOAK_SECONDS");
    double seconds = text ? std::atof(text) : 0;
    return seconds > 0 ? seconds : 20;
}

class TesselManagerTest : public ::testing::Test {
protected:
    TesselManagerTest() { engine::Console::Global().SetStderrEnabled(false); }
    ~TesselManagerTest() override { engine::Console::Global().Reset(); }

    bexmoor::TesselManager& Start(const std::string& logUrl, const bexmoor::TesselManager::Bounds& bounds) {
        engine::PlatformOptions options;
        options.DataDir = data.Path();
        options.ReadEnvironment = false;
        options.SettingAssignments = {"RemoteLogUrl=" + logUrl};
        engine::PlatformServices::Install(world.Engine(), options);
        auto* tessel = world.Engine().CreateGameObject("TesselManager")->AddComponent<bexmoor::TesselManager>();
        tessel->Init(bounds);
        return *tessel;
    }

    bextest::TempDir data;
    bextest::TestWorld world{0.05};  // 20 frames a second of simulated time
    engine::WebRequestSystem& web = world.Engine().AddSystem<engine::WebRequestSystem>();
    bextest::WebPump pump{world, web};
};

// 20 distinct warnings a second against a server that accepts and never answers: the sends on
// the wire, the sockets and the file handles stay under the cap; the surplus is dropped, counted.
TEST_F(TesselManagerTest, AHangingLogServerUnderAFloodOfWarningsHoldsOnlyTheCap) {
    bextest::HangingServer hung;
    bexmoor::TesselManager::Bounds bounds;
    bounds.SendTimeoutSeconds = 1;
    bounds.MaxInFlight = 4;
    bounds.MaxQueued = 8;
    auto& tessel = Start(hung.Url("/"), bounds);
    const std::size_t handlesBefore = OpenFileHandles();
    const int frames = int(SoakSeconds() * 20);
    std::size_t peakInFlight = 0, peakQueued = 0, peakHandles = 0;
    for (int i = 0; i < frames; ++i) {
        engine::Console::Global().LogWarning("warning number " + std::to_string(i));
        pump.Frame();
        peakInFlight = std::max(peakInFlight, tessel.InFlightCount());
        peakQueued = std::max(peakQueued, tessel.QueuedCount());
        peakHandles = std::max(peakHandles, OpenFileHandles());
        ASSERT_LE(web.RunningCount(), bounds.MaxInFlight) << "frame " << i;
    }
    EXPECT_EQ(peakInFlight, bounds.MaxInFlight);
    EXPECT_LE(peakQueued, bounds.MaxQueued);
    // The server notices a hang-up a poll later than the client's next connection can arrive.
    EXPECT_LE(hung.PeakOpenConnections(), 2 * bounds.MaxInFlight);
    // Each send on the wire holds one socket here and one on the server's side.
    EXPECT_LE(peakHandles, handlesBefore + 2 * bounds.MaxInFlight + 2);
    EXPECT_GT(tessel.DroppedCount(), 0u);
    // Every entry was sent (one connection each), is waiting, or was dropped and counted; a send
    // on the wire may not have connected yet.
    const std::size_t accounted = tessel.DroppedCount() + tessel.QueuedCount() + hung.Accepted();
    EXPECT_LE(accounted, std::size_t(frames));
    EXPECT_GE(accounted + tessel.InFlightCount(), std::size_t(frames));
    std::printf(
        "[ figures  ] %d warnings over %.0f s simulated: peak %zu in flight, %zu queued, %zu connections, "
        "%zu file handles over the start (cap %u); %zu dropped; %zu sent\n",
        frames, SoakSeconds(), peakInFlight, peakQueued, hung.PeakOpenConnections(), peakHandles - handlesBefore,
        bounds.MaxInFlight, tessel.DroppedCount(), hung.Accepted());
}

TEST_F(TesselManagerTest, DroppedRecordsAreCountedAndReportedOnceTheServiceKeepsUp) {
    bextest::LoopbackServer server;
    server.On("POST", "/addlog", {.Body = "Success", .Delay = std::chrono::milliseconds(100)});
    bexmoor::TesselManager::Bounds bounds;
    bounds.MaxInFlight = 1;
    bounds.MaxQueued = 1;
    auto& tessel = Start(server.BaseUrl(), bounds);
    for (int i = 0; i < 5; ++i) engine::Console::Global().LogError("error " + std::to_string(i));
    EXPECT_EQ(tessel.DroppedCount(), 3u);
    ASSERT_TRUE(pump.Until([&] { return server.RequestCount() == 3 && web.RunningCount() == 0; }));
    pump.For(std::chrono::milliseconds(50));
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u) << "the drop report goes out once";
    EXPECT_NE(requests[0].Body.find("cond:error 0"), std::string::npos);
    EXPECT_NE(requests[1].Body.find("cond:error 1"), std::string::npos) << "the first waited, the rest were dropped";
    EXPECT_NE(requests[2].Body.find("cond:3 remote-log records were dropped"), std::string::npos) << requests[2].Body;
}

TEST_F(TesselManagerTest, ARepeatedEntryGoesOutOnceThenOnceMoreWithItsCount) {
    bextest::LoopbackServer server;
    server.On("POST", "/addlog", {.Body = "Success"});
    auto& tessel = Start(server.BaseUrl(), {});
    for (int i = 0; i < 100; ++i) {
        engine::Console::Global().LogWarning("the same thing again");
        if (i % 10 == 0) pump.Frame();
    }
    engine::Console::Global().LogError("something else");
    ASSERT_TRUE(pump.Until([&] { return server.RequestCount() == 2 && web.RunningCount() == 0; }));
    EXPECT_EQ(tessel.HeldBackCount(), 99u);
    world.StepSeconds(5.1);  // the window closes
    ASSERT_TRUE(pump.Until([&] { return server.RequestCount() == 3 && web.RunningCount() == 0; }));
    auto summary = server.Requests().at(2);
    EXPECT_EQ(summary.Param("type"), "Warning");
    EXPECT_EQ(summary.Param("uid"), server.Requests().at(0).Param("uid"));
    EXPECT_NE(summary.Body.find("cond:the same thing again (repeated 99 more times within 5 s) trace:"),
              std::string::npos)
        << summary.Body;
    world.StepSeconds(6);
    pump.For(std::chrono::milliseconds(50));
    EXPECT_EQ(server.RequestCount(), 3u) << "an entry without repeats gets no summary";
}

}  // namespace
