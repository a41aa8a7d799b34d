// Haptics over the counting backend: pulses reach it while enabled, none while disabled, and a
// burst merges into its strongest pulse. The SDL rumble backend is a quiet no-op without a pad.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Exceptions.h"
#include "engine/haptics/CountingHapticsBackend.h"
#include "engine/haptics/Haptics.h"
#include "engine/haptics/SdlRumbleBackend.h"
#include "support/TestWorld.h"

namespace {

using engine::HapticPulse;

TEST(Haptics, HelloPulsesReachTheBackendAndStopWhenSwitchedOff) {
    bextest::TestWorld world;
    auto backend = std::make_unique<engine::CountingHapticsBackend>();
    // Taken before the move: ownership passes to Haptics, but the backend object stays where it
    // is, so the reference remains good for reading the counts.
    engine::CountingHapticsBackend& counts = *backend;
    engine::Haptics& haptics = engine::Haptics::Install(world.Engine(), std::move(backend));
    EXPECT_EQ(engine::Haptics::Find(world.Engine()), &haptics);

    haptics.Pulse(HapticPulse::Short);
    // Frames pass between pulses so that burst merging, tested below, cannot swallow one and upset
    // the counts.
    world.Step(6);
    haptics.Pulse(HapticPulse::Heavy);
    world.Step(6);
    EXPECT_EQ(counts.Count(HapticPulse::Short), 1);
    EXPECT_EQ(counts.Count(HapticPulse::Heavy), 1);

    haptics.SetEnabled(false);
    for (auto pulse : {HapticPulse::Short, HapticPulse::Medium, HapticPulse::Heavy}) {
        haptics.Pulse(pulse);
        world.Step(6);
    }
    EXPECT_EQ(counts.Total(), 2) << "nothing while vibration is off";
    haptics.SetEnabled(true);
    haptics.Pulse(HapticPulse::Medium);
    // Read without a step in between: Pulse hands over to the backend during the call, not at the
    // next frame.
    EXPECT_EQ(counts.Total(), 3);
    // Pulses made while switched off are not counted as sent, nor are they kept and played once
    // vibration is back on.
    EXPECT_EQ(haptics.PulsesSent(), 3);
    // An engine takes one Haptics; a second Install throws and does not replace the first.
    EXPECT_THROW(engine::Haptics::Install(world.Engine(), std::make_unique<engine::CountingHapticsBackend>()),
                 engine::InvalidOperationException);
}

TEST(Haptics, ABurstInOneFrameIsOneBuzzUnlessAStrongerOneComes) {
    bextest::TestWorld world;
    auto backend = std::make_unique<engine::CountingHapticsBackend>();
    engine::CountingHapticsBackend& counts = *backend;
    engine::Haptics& haptics = engine::Haptics::Install(world.Engine(), std::move(backend));
    world.Step();
    for (int i = 0; i < 5; ++i) haptics.Pulse(HapticPulse::Short);  // five coins landing at once
    haptics.Pulse(HapticPulse::Heavy);                              // a barrel among them
    haptics.Pulse(HapticPulse::Medium);
    // No frame passes during the burst. One short pulse gets through and its equals are dropped,
    // the heavy one is stronger and still goes out, and the medium one after it is weaker and
    // dropped. The backend therefore hears two pulses, not seven.
    EXPECT_EQ(counts.Count(HapticPulse::Short), 1);
    EXPECT_EQ(counts.Count(HapticPulse::Heavy), 1);
    EXPECT_EQ(counts.Count(HapticPulse::Medium), 0);
}

TEST(SdlRumbleBackend, WithoutAControllerPulsesDoNothing) {
    // Set before the backend is constructed. The final 0 keeps a value already present in the
    // environment.
    setenv("SDL_JOYSTICK_DISABLE", "1", 0);
    engine::SdlRumbleBackend rumble;
    EXPECT_FALSE(rumble.HasController());
    for (int i = 0; i < 40; ++i) rumble.Poll();
    // Nothing is asserted from here on: the test passes if the calls return without throwing or
    // crashing.
    rumble.Pulse(HapticPulse::Heavy, 1.f, 90);
    rumble.Stop();
}

}  // namespace
