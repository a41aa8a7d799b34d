/*
 * Chooses a 64-bit seed for one start and can hand it to the global generator. A readable fixed
 * seed returns before the store is touched; otherwise the call advances the stored start count, so
 * calling it twice gives two different seeds.
 */
#include "progress/RandomSeeding.h"

#include <charconv>
#include <random>
#include <string>

#include "engine/core/Random.h"
#include "engine/platform/Console.h"
#include "engine/platform/PreferenceStore.h"

namespace bexmoor {

namespace {

// SplitMix64's finaliser: neighbouring inputs (start 1, start 2) give unrelated seeds.
std::uint64_t Mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

std::uint64_t Entropy() {
    std::random_device device;
    return (std::uint64_t(device()) << 32) ^ std::uint64_t(device());
}

}  // namespace

std::uint64_t RandomSeeding::SeedForThisStart(engine::PreferenceStore& prefs, std::string_view fixedSeed) {
    if (!fixedSeed.empty()) {
        std::uint64_t seed = 0;
        auto [end, error] = std::from_chars(fixedSeed.data(), fixedSeed.data() + fixedSeed.size(), seed);
        // from_chars stops at the first non-digit without an error, so "12ab" would pass as 12 if
        // the end were not checked too.
        if (error == std::errc() && end == fixedSeed.data() + fixedSeed.size()) return seed;
        engine::Console::Global().LogWarning("RandomSeed: '" + std::string(fixedSeed) +
                                             "' is not a whole number; the install's own seed is used.");
    }
    std::uint64_t install = 0;
    const std::string kept = prefs.GetString(InstallSeedKey);
    auto [end, error] = std::from_chars(kept.data(), kept.data() + kept.size(), install);
    // An empty text is the normal first start, so a seed is made without a warning.
    if (kept.empty() || error != std::errc() || end != kept.data() + kept.size()) {
        if (!kept.empty())
            engine::Console::Global().LogWarning("RandomSeed: the stored seed '" + kept +
                                                 "' is unreadable; a new one is made.");
        install = Entropy();
        prefs.SetString(InstallSeedKey, std::to_string(install));
    }
    const std::int64_t starts = prefs.GetInt(StartsKey, 0);
    prefs.SetInt(StartsKey, starts + 1);
    // Uses the count from before the increment, 0 on the first start. The inner Mix spreads the
    // small count over all 64 bits before it meets the install's seed.
    return Mix(install ^ Mix(std::uint64_t(starts)));
}

std::uint64_t RandomSeeding::SeedGlobal(engine::PreferenceStore& prefs, std::string_view fixedSeed) {
    const std::uint64_t seed = SeedForThisStart(prefs, fixedSeed);
    engine::Random::Global().Seed(seed);
    return seed;
}

}  // namespace bexmoor
