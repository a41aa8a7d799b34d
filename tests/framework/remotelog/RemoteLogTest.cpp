// The remote-log clients against a loopback add endpoint.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/WebRequestSystem.h"
#include "framework/http/EngineHttpConnection.h"
#include "framework/http/HttpErrors.h"
#include "framework/remotelog/TesselConsts.h"
#include "framework/remotelog/TesselManagerFacade.h"
#include "support/LoopbackServer.h"
#include "support/TestWorld.h"

namespace {

using lumo::TesselFields;

class RemoteLogTest : public ::testing::Test {
protected:
    RemoteLogTest() {
        server.On("POST", "/addlog", {.Body = "Success"});
        tessel->OnSendException().Subscribe(
            [this](lumo::ITesselManager&, const lumo::ErrorSourceEventArgs& e) { reported.push_back(e.Exception); });
    }

    std::shared_ptr<lumo::TesselConfig> Config() {
        return std::make_shared<lumo::TesselConfig>(server.Url("/addlog"), "Kavu_bexmoor");
    }
    // Steps frames until `task` completes (5 s of real time at most).
    bool Finish(const lumo::TaskPtr<>& task) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (task->IsPending()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            web.WaitForActivity(5);
            world.Step();
        }
        return true;
    }
    std::string ErrorOf(const lumo::TaskPtr<>& task) {
        EXPECT_TRUE(Finish(task));
        EXPECT_EQ(task->Status(), lumo::LumoTaskStatus::Rejected);
        return engine::ExceptionMessage(task->Error());
    }

    bextest::LoopbackServer server;
    bextest::TestWorld world;
    engine::WebRequestSystem& web = world.Engine().AddSystem<engine::WebRequestSystem>();
    std::shared_ptr<lumo::EngineHttpConnection> connection = std::make_shared<lumo::EngineHttpConnection>();
    std::shared_ptr<lumo::TesselManagerV2Facade> tessel =
        std::make_shared<lumo::TesselManagerV2Facade>(Config(), connection, std::nullopt);
    std::vector<std::exception_ptr> reported;
};

TEST_F(RemoteLogTest, HelloVersionTwoPutsTheFieldsInTheQueryAndTheLogInTheBody) {
    TesselFields fields{{"uid", "dev 42"}};
    auto task = tessel->Send("Error", "type:Error cond:boom trace:at Main", fields);
    ASSERT_TRUE(Finish(task));
    EXPECT_EQ(task->Status(), lumo::LumoTaskStatus::Resolved);
    EXPECT_EQ(tessel->Version(), "2");

    auto r = server.Requests().at(0);
    EXPECT_EQ(r.Method, "POST");
    EXPECT_EQ(r.Path, "/addlog");
    EXPECT_EQ(r.Query, "uid=dev%2042&project=Kavu_bexmoor&type=Error&v=2");
    EXPECT_EQ(r.Body, "type:Error cond:boom trace:at Main");
    EXPECT_EQ(r.Header("Content-Type"), "text/plain; charset=utf-8");
    EXPECT_EQ(fields.size(), 1u) << "the caller's map is not changed";
}

TEST_F(RemoteLogTest, SuccessIsJudgedByTheBodyNotTheStatus) {
    struct Case {
        int Status;
        std::string Body;
        bool Accepted;
    };
    for (const Case& c : std::vector<Case>{{200, "Accepted", true},
                                           {200, "OK, SUCCESS", true},
                                           {500, "the word success anyway", true},
                                           {200, "ok", false},
                                           {200, "", false}}) {
        server.On("POST", "/addlog", {.Status = c.Status, .Body = c.Body});
        auto task = tessel->Send("Warning", "w");
        ASSERT_TRUE(Finish(task));
        EXPECT_EQ(task->Status() == lumo::LumoTaskStatus::Resolved, c.Accepted) << c.Body;
        if (!c.Accepted) {
            EXPECT_EQ(engine::ExceptionMessage(task->Error()), "Got unexpected server responce: " + c.Body);
        }
    }
}

TEST_F(RemoteLogTest, AnOversizedLogIsCutAndTheCutAnnounced) {
    // 600,000 bytes are within the 2,048,000-byte limit: sent whole, nothing announced.
    ASSERT_TRUE(Finish(tessel->Send("Error", std::string(600000, 'x'))));
    EXPECT_EQ(server.Requests().at(0).Body.size(), 600000u);
    EXPECT_TRUE(reported.empty());

    auto task = tessel->Send("Error", std::string(2100000, 'x'));
    ASSERT_TRUE(Finish(task));
    EXPECT_EQ(task->Status(), lumo::LumoTaskStatus::Resolved);
    EXPECT_EQ(server.Requests().at(1).Body.size(), 512000u);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(engine::ExceptionMessage(reported[0]), "Log too long to send, original size: 2100000 bytes");
}

TEST_F(RemoteLogTest, ControlCharactersAreRemovedExceptLineBreaks) {
    auto kept = tessel->Send("Error",
                             "a\tb\x07"
                             "c\r\nd\x7f");
    ASSERT_TRUE(Finish(kept));
    EXPECT_EQ(server.Requests().at(0).Body, "abc\r\nd");

    EXPECT_EQ(ErrorOf(tessel->Send("Error", "\t\x07")),
              "Value cannot be null. (Parameter 'source cant be null or empty!')");
    EXPECT_EQ(server.RequestCount(), 1u);
}

TEST_F(RemoteLogTest, BadArgumentsRejectAndSendNothing) {
    EXPECT_NE(ErrorOf(tessel->Send("Error", "x", TesselFields{{"type", "mine"}})).find("same key"), std::string::npos);
    EXPECT_NE(ErrorOf(tessel->Send("", "x")).find(" can not be null or empty!"), std::string::npos);
    EXPECT_NE(ErrorOf(tessel->Send("Error", "")).find(" can not be null or empty!"), std::string::npos);
    EXPECT_NE(ErrorOf(tessel->SendException(nullptr)).find("'e'"), std::string::npos);
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(RemoteLogTest, ExceptionsAndCrashesAreAnnouncedThenSent) {
    std::vector<std::string> crashes;
    tessel->OnSendCrash().Subscribe([&](lumo::ITesselManager&, const lumo::ErrorSourceEventArgs& e) {
        crashes.push_back(engine::ExceptionMessage(e.Exception));
        EXPECT_EQ(server.RequestCount(), 1u) << "listeners run before the crash is sent";
    });
    auto plain = std::make_exception_ptr(std::runtime_error("no trace here"));
    ASSERT_TRUE(Finish(tessel->SendException(plain)));
    ASSERT_TRUE(Finish(tessel->SendCrash(engine::MakeError(engine::InvalidOperationException("broken")))));

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Param("type"), "exception");
    EXPECT_EQ(requests[0].Body, "no trace here StackTrace is null");
    EXPECT_EQ(requests[1].Param("type"), "crash");
    EXPECT_EQ(requests[1].Body.rfind("broken   at ", 0), 0u) << requests[1].Body;
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(crashes, std::vector<std::string>{"broken"});
}

TEST_F(RemoteLogTest, ADeadServerRejectsAndAFailingListenerDoesNotStopTheReport) {
    tessel->OnSendException().Subscribe(
        [](lumo::ITesselManager&, const lumo::ErrorSourceEventArgs&) { throw std::runtime_error("listener bug"); });
    auto dead = std::make_shared<lumo::TesselConfig>(
        "http://127.0.0.1:" + std::to_string(bextest::LoopbackServer::UnusedPort()) + "/addlog", "Kavu_bexmoor");
    lumo::TesselManagerV2 offline(dead, connection, std::nullopt);
    EXPECT_EQ(ErrorOf(offline.Send("Error", "x")), "Got unexpected server responce: ");

    auto task = tessel->SendException(engine::MakeError(engine::Exception("e")));
    ASSERT_TRUE(Finish(task));
    EXPECT_EQ(task->Status(), lumo::LumoTaskStatus::Resolved);
}

TEST_F(RemoteLogTest, ThePackagesTextFollowsEveryLog) {
    lumo::TesselManagerV2 withPackages(Config(), connection, std::string("SQLite:3.40 fmt:9"));
    ASSERT_TRUE(Finish(withPackages.Send("Error", "boom")));
    EXPECT_EQ(server.Requests().at(0).Body, "boom Used Packages: SQLite:3.40 fmt:9");
}

TEST_F(RemoteLogTest, VersionOneSendsOneFormBody) {
    lumo::TesselManagerV1Facade v1(Config(), connection, std::nullopt);
    auto task = v1.Send("Error", "a b&c=d é", TesselFields{{"uid", "7"}});
    ASSERT_TRUE(Finish(task));
    EXPECT_EQ(task->Status(), lumo::LumoTaskStatus::Resolved);
    auto r = server.Requests().at(0);
    EXPECT_EQ(r.Query, "");
    EXPECT_EQ(r.Body, "uid=7&project=Kavu_bexmoor&type=Error&log=a+b%26c%3Dd+%C3%A9");
    EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");

    server.On("POST", "/addlog", {.Status = 500, .Body = "nope"});
    EXPECT_EQ(ErrorOf(v1.Send("Error", "x")),
              "Got unexpected server responce: HTTPCode:InternalServerError text: nope");
}

TEST(TesselStrings, CutsCountCharactersAndKeepThemWhole) {
    std::string cut;
    EXPECT_FALSE(lumo::TesselManagerBase::CutStringToSize("abcd", cut, 4));
    EXPECT_EQ(cut, "abcd");
    EXPECT_TRUE(lumo::TesselManagerBase::CutStringToSize("abcdefghij", cut, 9));
    EXPECT_EQ(cut, "ab");
    EXPECT_TRUE(lumo::TesselManagerBase::CutStringToSize("abcde", cut, 3));
    EXPECT_EQ(cut, "a") << "at least one character";
    // Two-byte characters: 5 of them are 10 bytes; a limit of 8 keeps 2 characters (4 bytes).
    EXPECT_TRUE(lumo::TesselManagerBase::CutStringToSize("ééééé", cut, 8));
    EXPECT_EQ(cut, "éé");
    std::string v1(200000, 'y');
    EXPECT_TRUE(lumo::TesselManagerBase::CutStringToSizeUrlEncoded(v1 + "   ", cut, 2048000) == false);
    EXPECT_TRUE(lumo::TesselManagerBase::CutStringToSizeUrlEncoded(std::string(700000, '&'), cut, 2048000));
    EXPECT_EQ(cut.size(), 170666u);
    EXPECT_THROW(lumo::TesselManagerBase::CutStringToSize("", cut, 10), engine::ArgumentNullException);
    EXPECT_THROW(lumo::TesselManagerBase::CutStringToSize("a", cut, 0), engine::ArgumentOutOfRangeException);
}

TEST(TesselConfigs, RefuseEmptyValuesAndDefaultThePath) {
    EXPECT_THROW(lumo::TesselConfig("", "p"), engine::ArgumentNullException);
    EXPECT_THROW(lumo::TesselConfig("u", ""), engine::ArgumentNullException);
    EXPECT_THROW(lumo::TesselManagerV2(nullptr, std::make_shared<lumo::EngineHttpConnection>(), std::nullopt),
                 engine::ArgumentNullException);
    EXPECT_THROW(lumo::TesselManagerV2(std::make_shared<lumo::TesselConfig>("u", "p"), nullptr, std::nullopt),
                 engine::ArgumentNullException);
    EXPECT_EQ(lumo::WithDefaultPath("http://127.0.0.1:8783", "/addlog"), "http://127.0.0.1:8783/addlog");
    EXPECT_EQ(lumo::WithDefaultPath("http://127.0.0.1:8783/", "/addlog"), "http://127.0.0.1:8783/addlog");
    EXPECT_EQ(lumo::WithDefaultPath("https://logs.example/v2/addlog", "/addlog"), "https://logs.example/v2/addlog");
}

}  // namespace
