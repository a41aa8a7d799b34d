#pragma once
// Weighted random choice and shuffling on the engine's process-wide, seedable generator (pass
// another generator to keep a draw apart from the shared sequence).
//
//   int index = RandomHelper::GetIndexByWeight({10, 30, 60});        // 2 six times in ten
//   SkinConfig skin = RandomHelper::GetElementByWeight(skinsWithWeights);
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Exceptions.h"
#include "engine/core/Random.h"

namespace lumo {

class RandomHelper {
public:
    RandomHelper() = delete;

    // The index drawn with probability proportional to its weight: r is drawn from [0, total) and
    // the first entry whose running weight sum exceeds r wins. -1 for no entries or no positive total.
    static int GetIndexByWeight(std::span<const int> probabilities, engine::Random& random = engine::Random::Global());
    static int GetIndexByWeight(std::initializer_list<int> probabilities,
                                engine::Random& random = engine::Random::Global()) {
        return GetIndexByWeight(std::span<const int>(probabilities.begin(), probabilities.size()), random);
    }

    // The item drawn with probability proportional to its weight. No entries or no positive total:
    // Exception "Element not found".
    template <typename T>
    static T GetElementByWeight(const std::vector<std::pair<T, int>>& itemsWithProbability,
                                engine::Random& random = engine::Random::Global()) {
        std::vector<int> weights;
        weights.reserve(itemsWithProbability.size());
        for (const auto& item : itemsWithProbability) weights.push_back(item.second);
        int index = GetIndexByWeight(weights, random);
        if (index < 0) throw engine::Exception("Element not found");
        return itemsWithProbability[static_cast<std::size_t>(index)].first;
    }
    // As above; a null list throws ArgumentNullException naming "itemsWithProbability".
    template <typename T>
    static T GetElementByWeight(const std::vector<std::pair<T, int>>* itemsWithProbability,
                                engine::Random& random = engine::Random::Global()) {
        if (!itemsWithProbability) throw engine::ArgumentNullException("itemsWithProbability");
        return GetElementByWeight(*itemsWithProbability, random);
    }

    // Shuffles in place, front to back: each position i swaps with one drawn from [i, count).
    template <typename List>
    static void Shuffle(List& ts, engine::Random& random = engine::Random::Global()) {
        const int count = static_cast<int>(ts.size());
        for (int i = 0; i < count - 1; ++i) {
            int j = random.Range(i, count);
            using std::swap;
            swap(ts[static_cast<std::size_t>(i)], ts[static_cast<std::size_t>(j)]);
        }
    }

    // A whole number drawn uniformly from [0, total), also for totals beyond the int range.
    static std::int64_t DrawBelow(std::int64_t total, engine::Random& random = engine::Random::Global());
};

class IListExtensions {
public:
    IListExtensions() = delete;
    // Shuffles in place, back to front: while n > 1, k is drawn from [0, n), n shrinks by one and
    // positions k and n swap.
    template <typename List>
    static void Shuffle(List& list, engine::Random& random = engine::Random::Global()) {
        int n = static_cast<int>(list.size());
        while (n > 1) {
            int k = random.Range(0, n);
            --n;
            using std::swap;
            swap(list[static_cast<std::size_t>(k)], list[static_cast<std::size_t>(n)]);
        }
    }
};

}  // namespace lumo
