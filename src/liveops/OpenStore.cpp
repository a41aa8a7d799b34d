/*
 * Chooses the store implementation by the prefix of the location text.
 */
#include "liveops/OpenStore.h"

#include "liveops/internal/PostgresStore.h"
#include "liveops/internal/SqliteStore.h"

namespace liveops {

std::unique_ptr<IStore> OpenStore(const std::string& location) {
    auto starts = [&](const char* prefix) { return location.rfind(prefix, 0) == 0; };
    if (starts("postgresql://") || starts("postgres://")) return std::make_unique<PostgresStore>(location);
    // URLs go to libpq whole, but pg: is no part of its syntax and is cut off.
    if (starts("pg:")) return std::make_unique<PostgresStore>(location.substr(3));
    if (starts("sqlite:")) return std::make_unique<SqliteStore>(location.substr(7));
    if (location.empty()) throw StoreError("no store given");
    // Anything without a known prefix is a path.
    return std::make_unique<SqliteStore>(location);
}

}  // namespace liveops
