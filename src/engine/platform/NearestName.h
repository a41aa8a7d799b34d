#pragma once
// Suggesting the name a typo meant: for refusing an unknown key or setting with "did you mean ...".
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace engine {

// The number of single-character insertions, deletions and substitutions between `a` and `b`,
// comparing ASCII letters without regard to case.
std::size_t EditDistance(std::string_view a, std::string_view b);

// The name of `known` nearest to `name` by EditDistance (the first of equals), when it is at most
// `maxDistance` edits away and closer than `name` is long; else empty.
std::string NearestName(std::string_view name, std::span<const std::string_view> known, std::size_t maxDistance = 3);

}  // namespace engine
