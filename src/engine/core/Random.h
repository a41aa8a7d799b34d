#pragma once
// The engine's random generator: one process-wide, seedable instance, so a run (or a test) with a
// fixed seed repeats exactly.
#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    explicit Random(std::uint64_t seed = 5489u) : _engine(seed) {}
    void Seed(std::uint64_t seed) { _engine.seed(seed); }

    // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // A float in [minInclusive, maxInclusive].
    float Range(float minInclusive, float maxInclusive);
    // A float in [0, 1].
    float Value() { return Range(0.f, 1.f); }
    std::mt19937_64& Engine() { return _engine; }

    // The shared generator (seeded with a fixed value until Seed is called).
    static Random& Global();

private:
    std::mt19937_64 _engine;
};

}  // namespace engine
