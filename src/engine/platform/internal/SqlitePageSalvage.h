#pragma once
// Reading the records of a damaged SQLite file straight from its pages, for the rows its b-trees
// can no longer lead to (a file cut in half keeps most leaf pages intact but loses the interior
// pages above them). Every page of a b-tree kind is read on its own; pages on the freelist are
// skipped (they hold rows that were deleted). Which table a record belonged to is not known: the
// caller tells its rows apart by their shape. Every length and offset is checked against the
// bytes there are, so any input, however damaged, is safe to read.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

using SalvagedValue = std::variant<std::monostate, std::int64_t, double, std::string>;

struct SalvagedRecord {
    bool TableRow = false;   // from a table b-tree leaf (then RowId is its rowid), else an index b-tree
    std::int64_t RowId = 0;  // table rows only
    std::vector<SalvagedValue> Columns;
};

// The records of the b-tree pages (table leaves, index leaves and index interiors) of the SQLite
// database file `bytes`, in page order; a record whose payload or overflow chain is cut off is
// left out. Nothing when `bytes` has no SQLite header.
std::vector<SalvagedRecord> SalvageSqliteRecords(std::string_view bytes);

}  // namespace engine
