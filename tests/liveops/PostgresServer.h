#pragma once
// PostgresServer: a private PostgreSQL server for one test process, made with Debian's initdb
// and pg_ctl in a temporary folder, listening only on a Unix socket in that folder. Running as
// root (as CI does), the server runs as the unprivileged user "nobody". One per test process,
// made on first use and stopped at exit.
//
//   auto* pg = liveopstest::PostgresServer::Shared();
//   if (!pg) GTEST_SKIP() << liveopstest::PostgresServer::WhyMissing();
//   auto store = liveops::OpenStore(pg->FreshDatabase());
#include <filesystem>
#include <memory>
#include <string>

namespace liveopstest {

class PostgresServer {
public:
    // The running server, or null when PostgreSQL cannot run here (see WhyMissing). Its writes
    // are not synced to disk (tests measure behaviour, not durability).
    static PostgresServer* Shared();
    static const std::string& WhyMissing();
    // A server of its own; `durable` keeps fsync on (for measurements). Null with `why` filled
    // when PostgreSQL cannot run here.
    static std::unique_ptr<PostgresServer> Launch(bool durable, std::string& why);

    // A new empty database; its libpq connection string ("pg:host=... dbname=...").
    std::string FreshDatabase();
    ~PostgresServer();

private:
    PostgresServer() = default;
    bool Start(bool durable, std::string& why);

    std::filesystem::path _dir;
    std::string _bin;
    std::string _runAs;  // "" or the user the server runs as
    int _databases = 0;
};

}  // namespace liveopstest
