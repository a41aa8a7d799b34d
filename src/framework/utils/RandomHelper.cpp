/*
 * Picks an index in proportion to integer weights: the weights are summed, one number below the
 * sum is drawn, and a second pass finds the entry it falls in.
 */
#include "framework/utils/RandomHelper.h"

#include <climits>
#include <random>

namespace lumo {

std::int64_t RandomHelper::DrawBelow(std::int64_t total, engine::Random& random) {
    if (total <= 0) return 0;
    if (total <= INT_MAX) return random.Range(0, static_cast<int>(total));
    std::uniform_int_distribution<std::int64_t> dist(0, total - 1);
    return dist(random.Engine());
}

int RandomHelper::GetIndexByWeight(std::span<const int> probabilities, engine::Random& random) {
    // Summed in 64 bits: many large weights must not wrap into a negative total.
    std::int64_t total = 0;
    for (int weight : probabilities) total += weight;
    if (probabilities.empty() || total <= 0) return -1;
    std::int64_t r = DrawBelow(total, random);
    std::int64_t running = 0;
    // Weights {10, 30, 60} give running sums 10, 40 and 100, so r = 40 passes index 1 and picks 2.
    for (std::size_t i = 0; i < probabilities.size(); ++i) {
        running += probabilities[i];
        if (r < running) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace lumo
