/*
 * Draws integers and floats from one generator; an empty range returns its lower bound without a
 * draw, leaving the sequence where it was.
 */
#include "engine/core/Random.h"

namespace engine {

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Both bounds of the distribution are inclusive: Range(0, 3) draws 0, 1 or 2.
    std::uniform_int_distribution<int> dist(minInclusive, maxExclusive - 1);
    return dist(_engine);
}

float Random::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    std::uniform_real_distribution<float> dist(minInclusive, maxInclusive);
    return dist(_engine);
}

Random& Random::Global() {
    static Random random;
    return random;
}

}  // namespace engine
