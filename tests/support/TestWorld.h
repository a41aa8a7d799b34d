#pragma once
// The headless test world: an engine on a manual clock, stepped frame by frame.
//
//   bextest::TestWorld world;           // 60 frames per second of simulated time
//   auto* go = world.Engine().CreateGameObject("tank");
//   world.Step(10);                     // ten frames
//   world.StepSeconds(1.5);             // as many frames as 1.5 s takes
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"

namespace bextest {

class TestWorld {
public:
    explicit TestWorld(double frameSeconds = 1.0 / 60.0);
    engine::Engine& Engine() { return *_engine; }
    engine::ManualClock& Clock() { return *_clock; }
    double FrameSeconds() const { return _frameSeconds; }
    void SetFrameSeconds(double seconds) { _frameSeconds = seconds; }

    // Advances the clock by one frame length and runs a frame, `frames` times.
    void Step(int frames = 1);
    // Runs frames until at least `seconds` of clock time have passed.
    void StepSeconds(double seconds);
    // Runs frames until `done()` holds, at most `maxFrames`; returns whether it held.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 10000);
    // Errors that escaped hooks or posted callbacks since the last call. Any left untaken when a
    // frame ends fail the running test.
    std::vector<std::exception_ptr> TakeErrors();
    void ExpectErrors(bool expect) { _expectErrors = expect; }

private:
    double _frameSeconds;
    engine::ManualClock* _clock;
    std::unique_ptr<engine::Engine> _engine;
    std::vector<std::exception_ptr> _errors;
    bool _expectErrors = false;
};

}  // namespace bextest
