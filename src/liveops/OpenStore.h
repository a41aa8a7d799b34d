#pragma once
// OpenStore: the store a location names (its two implementations live beside it).
#include <memory>
#include <string>

#include "liveops/Store.h"

namespace liveops {

// "sqlite:<path>" or a plain path opens SQLite; "postgresql://..." or "postgres://..." or a libpq
// key=value string starting with "pg:" opens PostgreSQL. Throws StoreError.
std::unique_ptr<IStore> OpenStore(const std::string& location);

}  // namespace liveops
