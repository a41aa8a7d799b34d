#pragma once
// Stepping a headless test world while web requests are on the wire: each frame first waits
// briefly (real time) for socket activity, so a request goes out as soon as its connection stands
// and an answer is taken as soon as it arrives.
//
//   bextest::WebPump pump(world, web);
//   ASSERT_TRUE(pump.Until([&] { return task->IsCompleted(); }));
#include <chrono>
#include <functional>

#include "engine/platform/WebRequestSystem.h"
#include "support/TestWorld.h"

namespace bextest {

class WebPump {
public:
    WebPump(TestWorld& world, engine::WebRequestSystem& web) : _world(world), _web(web) {}

    // One frame, after waiting up to `waitMs` for activity on the running requests' sockets.
    void Frame(int waitMs = 5);
    // Frames until `done()` holds or `timeout` of real time passes; returns whether it held.
    bool Until(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Frames for `duration` of real time.
    void For(std::chrono::milliseconds duration);

private:
    TestWorld& _world;
    engine::WebRequestSystem& _web;
};

}  // namespace bextest
