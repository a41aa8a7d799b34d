#pragma once
// CountingHapticsBackend: a backend that only counts the pulses it is asked for, per strength,
// for tests and tools that check when the game buzzes.
#include <array>

#include "engine/haptics/IHapticsBackend.h"

namespace engine {

class CountingHapticsBackend : public IHapticsBackend {
public:
    void Pulse(HapticPulse pulse, float, int) override { ++_counts[std::size_t(pulse)]; }
    int Count(HapticPulse pulse) const { return _counts[std::size_t(pulse)]; }
    int Total() const { return _counts[0] + _counts[1] + _counts[2]; }

private:
    std::array<int, 3> _counts{};
};

}  // namespace engine
