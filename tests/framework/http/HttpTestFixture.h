#pragma once
// Shared set-up of the HTTP tests: a loopback server, a headless engine with a WebRequestSystem,
// and a log handler that keeps every line of the log bus.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/WebRequestSystem.h"
#include "framework/logging/ILogHandler.h"
#include "framework/logging/LogManager.h"
#include "framework/tasks/ILumoTask.h"
#include "support/LoopbackServer.h"
#include "support/TestWorld.h"
#include "support/WebPump.h"

namespace httptest {

struct LogLine {
    std::string Tag;
    lumo::LogLevel Level;
    std::string Message;
};

class CapturingLogHandler : public lumo::ILogHandler {
public:
    void Init() override {}
    void Uninit() override {}
    void Log(const std::string& tag, lumo::LogLevel level, const std::string& message) override {
        Lines.push_back({tag, level, message});
    }
    std::vector<LogLine> Lines;
};

class HttpTest : public ::testing::Test {
protected:
    HttpTest() { lumo::LogManager::Instance().RegisterLogHandler(log); }
    ~HttpTest() override { lumo::LogManager::ResetInstance(); }

    // Steps frames, waiting on the sockets between them, until `done` holds or 5 s pass.
    bool StepUntil(const std::function<bool()>& done) { return pump.Until(done); }
    bool Finish(const lumo::TaskPtr<>& task) {
        return StepUntil([&] { return task->IsCompleted(); });
    }

    bextest::LoopbackServer server;  // outlives the engine, whose requests close their sockets first
    bextest::TestWorld world;
    engine::WebRequestSystem& web = world.Engine().AddSystem<engine::WebRequestSystem>();
    bextest::WebPump pump{world, web};
    std::shared_ptr<CapturingLogHandler> log = std::make_shared<CapturingLogHandler>();
};

}  // namespace httptest
