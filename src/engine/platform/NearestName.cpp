/*
 * Finds the known name closest to a given one by case-blind edit distance, or returns an empty
 * string when none is near enough.
 */
#include "engine/platform/NearestName.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace engine {

std::size_t EditDistance(std::string_view a, std::string_view b) {
    auto same = [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    };
    // One row of the Levenshtein table suffices, because `diagonal` saves the previous row's value
    // before it is overwritten; "cat" to "Cut" gives 1.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same(a[i - 1], b[j - 1]) ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string NearestName(std::string_view name, std::span<const std::string_view> known, std::size_t maxDistance) {
    std::string_view best;
    // An exclusive bound: with maxDistance 3, a two-letter name allows distance 1, so replacing
    // both letters never matches.
    std::size_t bestDistance = std::min(maxDistance, name.size() == 0 ? 0 : name.size() - 1) + 1;
    for (std::string_view candidate : known) {
        const std::size_t distance = EditDistance(name, candidate);
        // Strictly less, so the earliest of equally near names wins.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate;
        }
    }
    return std::string(best);
}

}  // namespace engine
