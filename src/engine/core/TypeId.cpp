/*
 * Hands out ids from one atomic counter, so concurrent callers get different ids.
 */
#include "engine/core/TypeId.h"

#include <atomic>

namespace engine::detail {

TypeId NextTypeId() {
    static std::atomic<TypeId> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace engine::detail
