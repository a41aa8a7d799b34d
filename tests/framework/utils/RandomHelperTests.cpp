// Weighted choice and the two shuffles, on seeded generators so every run draws the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "engine/core/Exceptions.h"
#include "framework/utils/RandomHelper.h"
#include "framework/utils/internal/EnumerableExtensions.h"

namespace {

using lumo::RandomHelper;

// Weights 1 and 3 should split the 4000 draws into about 1000 and 3000, so the test compares the
// ratio of the two counts with 3.
TEST(RandomHelperTest, HelloWeightedChoice) {
    engine::Random random(7);
    std::vector<std::pair<std::string, int>> items = {{"a", 1}, {"b", 3}};
    std::map<std::string, int> counts;
    for (int i = 0; i < 4000; ++i) ++counts[RandomHelper::GetElementByWeight(items, random)];
    EXPECT_NEAR(counts["b"] / static_cast<double>(counts["a"]), 3.0, 0.35);
}

TEST(RandomHelperTest, IndexByWeightFollowsTheRunningSum) {
    engine::Random random(1);
    // The sum is 5, so r runs from 0 to 4. The leading 0 leaves the running sum at 0, which
    // exceeds no r, and the 5 then takes every draw.
    for (int i = 0; i < 200; ++i) EXPECT_EQ(RandomHelper::GetIndexByWeight({0, 5, 0}, random), 1);
    EXPECT_EQ(RandomHelper::GetIndexByWeight({}, random), -1);
    EXPECT_EQ(RandomHelper::GetIndexByWeight({0, 0}, random), -1);
    // A sum of zero or less leaves nothing to draw from: here -3 + 1 = -2. The index form reports
    // that as -1, while GetElementByWeight throws.
    EXPECT_EQ(RandomHelper::GetIndexByWeight({-3, 1}, random), -1);
    // Each r in [0, 6) maps to the first entry whose running sum exceeds it: 0 -> 0, 1..2 -> 1, 3..5 -> 2.
    std::vector<int> seen(3);
    for (int i = 0; i < 6000; ++i) ++seen[static_cast<std::size_t>(RandomHelper::GetIndexByWeight({1, 2, 3}, random))];
    // The weights sum to 6, so 6000 draws give each unit of weight about 1000 hits.
    EXPECT_NEAR(seen[0], 1000, 150);
    EXPECT_NEAR(seen[1], 2000, 150);
    EXPECT_NEAR(seen[2], 3000, 150);
}

TEST(RandomHelperTest, HugeTotalsDoNotWrap) {
    engine::Random random(3);
    // Three of these sum to 6,000,000,000, more than an int holds. A total wrapped to 32 bits
    // would be 1,705,032,704, which is below the first weight, so each draw would land on index 0
    // instead of spreading evenly.
    int big = 2'000'000'000;
    std::vector<int> weights = {big, big, big};
    std::vector<int> seen(3);
    for (int i = 0; i < 3000; ++i) ++seen[static_cast<std::size_t>(RandomHelper::GetIndexByWeight(weights, random))];
    for (int count : seen) EXPECT_NEAR(count, 1000, 150);
}

TEST(RandomHelperTest, ElementByWeightErrors) {
    std::vector<std::pair<char, int>> zero = {{'a', 0}};
    try {
        RandomHelper::GetElementByWeight(zero);
        // Reached only if the call returned normally, so a missing exception fails the test
        // instead of passing unnoticed.
        FAIL();
    } catch (const engine::Exception& e) {
        EXPECT_STREQ(e.what(), "Element not found");
    }
    EXPECT_THROW(RandomHelper::GetElementByWeight(std::vector<std::pair<char, int>>{}), engine::Exception);
    // The pointer overload tells an absent list from an empty one: null names the offending
    // parameter, while an empty list gives the general exception above.
    const std::vector<std::pair<char, int>>* absent = nullptr;
    try {
        RandomHelper::GetElementByWeight(absent);
        FAIL();
    } catch (const engine::ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), "itemsWithProbability");
    }
}

TEST(RandomHelperTest, ShufflesArePermutationsAndConsumeTheSequenceDifferently) {
    std::vector<int> original(10);
    std::iota(original.begin(), original.end(), 0);
    auto forward = original, backward = original;
    // Both generators start from the same seed, so a difference in the results comes from how the
    // two shuffles use the numbers, not from the numbers.
    engine::Random a(42), b(42);
    RandomHelper::Shuffle(forward, a);
    lumo::IListExtensions::Shuffle(backward, b);
    EXPECT_TRUE(std::is_permutation(forward.begin(), forward.end(), original.begin()));
    EXPECT_TRUE(std::is_permutation(backward.begin(), backward.end(), original.begin()));
    EXPECT_NE(forward, backward);
    // Same seed, same order: tests and replays can rely on it.
    auto again = original;
    engine::Random c(42);
    RandomHelper::Shuffle(again, c);
    EXPECT_EQ(again, forward);
}

TEST(RandomHelperTest, ShufflesAreUniformOverThreeElements) {
    engine::Random random(9);
    std::map<std::vector<int>, int> forward, backward;
    for (int i = 0; i < 6000; ++i) {
        std::vector<int> f = {0, 1, 2}, b = {0, 1, 2};
        RandomHelper::Shuffle(f, random);
        lumo::IListExtensions::Shuffle(b, random);
        ++forward[f];
        ++backward[b];
    }
    // Three elements have 3! = 6 orders, about 1000 hits each in 6000 rounds. The size is asserted
    // first because the loops below visit only orders that occurred and would miss an absent one.
    ASSERT_EQ(forward.size(), 6u);
    ASSERT_EQ(backward.size(), 6u);
    for (const auto& [order, n] : forward) EXPECT_NEAR(n, 1000, 150);
    for (const auto& [order, n] : backward) EXPECT_NEAR(n, 1000, 150);
}

TEST(RandomHelperTest, TinyListsDrawNothing) {
    // Twin generators with one seed: if either shuffle drew a number, random would be ahead of
    // untouched and the final draws would come from different places in the sequence.
    engine::Random random(5), untouched(5);
    std::vector<int> empty, one = {7};
    RandomHelper::Shuffle(empty, random);
    lumo::IListExtensions::Shuffle(one, random);
    EXPECT_EQ(one, std::vector<int>{7});
    EXPECT_EQ(random.Range(0, 1000000), untouched.Range(0, 1000000));
}

TEST(RandomHelperTest, RandomElement) {
    engine::Random random(11);
    std::vector<int> items = {4, 5, 6};
    std::map<int, int> seen;
    for (int i = 0; i < 300; ++i) ++seen[lumo::EnumerableExtensions::GetRandomElement(items, random)];
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(lumo::EnumerableExtensions::GetRandomElement(std::vector<std::string>{}, random), "");
}

}  // namespace
