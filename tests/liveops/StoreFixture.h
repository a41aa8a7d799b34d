#pragma once
// The stores under test: every test of StoreTest runs against SQLite and against a private
// PostgreSQL server (skipped, saying why, where PostgreSQL cannot run).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "liveops/PostgresServer.h"
#include "liveops/Store.h"
#include "support/TempDir.h"

namespace liveopstest {

enum class StoreKind { Sqlite, Postgres };

inline std::string StoreKindName(const testing::TestParamInfo<StoreKind>& info) {
    return info.param == StoreKind::Sqlite ? "Sqlite" : "Postgres";
}

// A location OpenStore understands for a fresh, empty store of `kind` (skips the test when
// PostgreSQL is missing).
#define LIVEOPS_FRESH_STORE_LOCATION(kind, tempDir, out)                                            \
    do {                                                                                            \
        if ((kind) == ::liveopstest::StoreKind::Sqlite) {                                           \
            out = "sqlite:" + ((tempDir) / "liveops.db").string();                                  \
        } else {                                                                                    \
            auto* pg = ::liveopstest::PostgresServer::Shared();                                     \
            if (!pg) GTEST_SKIP() << "PostgreSQL: " << ::liveopstest::PostgresServer::WhyMissing(); \
            out = pg->FreshDatabase();                                                              \
        }                                                                                           \
    } while (0)

}  // namespace liveopstest
