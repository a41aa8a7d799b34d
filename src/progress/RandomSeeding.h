#pragma once
// RandomSeeding: the global random generator's seed for one start of the game, so that the draws
// of the shop's roulette, the chests and the rest differ from player to player and from start to
// start. Each install makes its own seed once (from the system's entropy) and keeps it in the
// store under "RandomSeed"; every start mixes it with the count of starts, kept under
// "RandomSeedStarts". A fixed seed (the RandomSeed setting) replaces both, for tests and for
// replaying a report.
//
//   engine::Random::Global().Seed(RandomSeeding::SeedForThisStart(prefs, settingText));
#include <cstdint>
#include <string_view>

namespace engine {
class PreferenceStore;
}

namespace bexmoor {

struct RandomSeeding {
    static constexpr const char* InstallSeedKey = "RandomSeed";
    static constexpr const char* StartsKey = "RandomSeedStarts";

    // The seed of this start: `fixedSeed` when it is a whole number (decimal), else the install's
    // seed (made and kept on the first call) mixed with the starts so far, whose count it then
    // advances and keeps. A fixed seed that is not a number is logged and ignored.
    static std::uint64_t SeedForThisStart(engine::PreferenceStore& prefs, std::string_view fixedSeed);
    // Seeds engine::Random::Global() with SeedForThisStart; returns the seed.
    static std::uint64_t SeedGlobal(engine::PreferenceStore& prefs, std::string_view fixedSeed);
};

}  // namespace bexmoor
