/*
 * Steps an engine on simulated time: each step advances the clock, runs a frame, then reports the
 * errors the engine's handler collected.
 */
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>

namespace bextest {

TestWorld::TestWorld(double frameSeconds) : _frameSeconds(frameSeconds) {
    auto clock = std::make_unique<engine::ManualClock>();
    // Taken before the move, because the engine holds the clock afterwards.
    _clock = clock.get();
    _engine = std::make_unique<engine::Engine>(std::move(clock));
    _engine->SetUnhandledErrorHandler([this](std::exception_ptr e) { _errors.push_back(e); });
}

void TestWorld::Step(int frames) {
    for (int i = 0; i < frames; ++i) {
        _clock->Advance(_frameSeconds);
        _engine->Frame();
        if (!_expectErrors) {
            for (auto& e : _errors) ADD_FAILURE() << "unhandled error in frame: " << engine::ExceptionToString(e);
            _errors.clear();
        }
    }
}

void TestWorld::StepSeconds(double seconds) {
    // Taking off 1e-9 stops rounding noise from adding a frame: 1.5 s at 1/60 is 90 frames even if
    // the quotient lands just above 90.
    int frames = static_cast<int>(std::ceil(seconds / _frameSeconds - 1e-9));
    Step(frames);
}

bool TestWorld::StepUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        Step();
    }
    // The last frame may have met the condition.
    return done();
}

}  // namespace bextest

namespace bextest {
std::vector<std::exception_ptr> TestWorld::TakeErrors() { return std::exchange(_errors, {}); }
}  // namespace bextest
