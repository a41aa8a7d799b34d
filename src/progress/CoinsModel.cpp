/*
 * Changes the coin balance by a clamped amount, tells listeners, then saves.
 */
#include "progress/CoinsModel.h"

#include "progress/internal/ModelFields.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace bexmoor {

template class PersistentModel<CoinsModel>;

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
    // Widened before negating, since the lowest int has no positive counterpart in int.
    CoinsCount = AddClamped(CoinsCount, -std::int64_t(coins));
    // The same limit applies to the event's int argument, so that one value is passed on
    // unnegated.
    CoinsChangedEvent.Raise(CoinsCount, coins == std::numeric_limits<int>::min() ? coins : -coins);
    Save();
}

}  // namespace bexmoor
