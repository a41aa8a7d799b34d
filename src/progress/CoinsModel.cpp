#include "progress/CoinsModel.h"

#include "progress/ModelFields.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace bexmoor {

template class PersistentModel<CoinsModel>;
namespace {

// The balance stops at the ends of its range instead of wrapping around.
int AddClamped(int balance, std::int64_t change) {
    std::int64_t sum = std::int64_t(balance) + change;
    return static_cast<int>(
        std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

template <>
const JsonFields<CoinsModel>& JsonRecord<CoinsModel>::Fields() {
    static const auto fields = JsonFields<CoinsModel>().Add("CoinsCount", &CoinsModel::CoinsCount);
    return fields;
}

void CoinsModel::AddCoins(int coins) {
    CoinsCount = AddClamped(CoinsCount, coins);
    CoinsChangedEvent.Raise(CoinsCount, coins);
    Save();
}

void CoinsModel::SpentCoins(int coins) {
    CoinsCount = AddClamped(CoinsCount, -std::int64_t(coins));
    CoinsChangedEvent.Raise(CoinsCount, coins == std::numeric_limits<int>::min() ? coins : -coins);
    Save();
}

}  // namespace bexmoor
