/*
 * Runs the service's own server on a background thread, so a test can talk to it over HTTP and
 * also look straight into its store and catalog. Start builds store, catalog, auth, server, thread
 * and client in that order, and must run before LogIn or Edit. LogIn turns the token into the
 * cookie and CSRF value that Edit sends. TearDown ends the thread before the members are
 * destroyed.
 */
#pragma once
// A live-ops service inside the test process: SQLite in a temporary folder, seeded with the
// game's shipped configuration, serving on a free 127.0.0.1 port; a client for it; and a
// logged-in dashboard session.
#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <string>
#include <thread>

#include "liveops/ChildProcess.h"
#include "liveops/ConfigCatalog.h"
#include "liveops/DashboardAuth.h"
#include "liveops/LiveopsServer.h"
#include "liveops/internal/SqliteStore.h"
#include "support/TempDir.h"

namespace liveopstest {

inline std::string ShippedConfig() {
    return ReadFile(std::string(LIVEOPS_SOURCE_DIR) + "/content/resources/config.json");
}

class ServiceFixture : public testing::Test {
protected:
    void Start(liveops::ServerOptions options = {}) {
        // The caller's Host and Port are overwritten; port 0 lets the system pick a free one,
        // which Bind then returns.
        options.Host = "127.0.0.1";
        options.Port = 0;
        Store = std::make_unique<liveops::SqliteStore>((Dir / "liveops.db").string());
        Catalog = std::make_unique<liveops::ConfigCatalog>(*Store, bexmoor::ConfigValidationOptions{10});
        Catalog->Seed(ShippedConfig(), liveops::NowMs());
        Auth = std::make_unique<liveops::DashboardAuth>(Dir / "token.sha256");
        Token = *Auth->NewToken();
        Server = std::make_unique<liveops::LiveopsServer>(options, *Store, *Catalog, *Auth);
        Port = Server->Bind();
        _thread = std::thread([this] { Server->Listen(); });
        while (!Server->IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Client = std::make_unique<httplib::Client>("127.0.0.1", Port);
        Client->set_read_timeout(10, 0);
    }
    void TearDown() override {
        // Listen keeps the thread busy until Stop, so joining first would hang. The checks cover a
        // test that never called Start.
        if (Server) Server->Stop();
        if (_thread.joinable()) _thread.join();
    }
    // Logs in with the token; fills Cookie and Csrf.
    void LogIn() {
        auto res = Client->Post("/login", httplib::Params{{"token", Token}});
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 303);
        std::string set = res->get_header_value("Set-Cookie");
        // Keeps only the name=value part: "a=b; Path=/" gives "a=b", and without a semicolon the
        // whole header stays.
        Cookie = set.substr(0, set.find(';'));
        auto page = Client->Get("/", httplib::Headers{{"Cookie", Cookie}});
        ASSERT_TRUE(page);
        auto at = page->body.find("data-csrf=\"");
        ASSERT_NE(at, std::string::npos) << "not logged in";
        // The marker data-csrf=" is 11 characters long, so the 32-character value starts at + 11.
        Csrf = page->body.substr(at + 11, 32);
    }
    httplib::Result Edit(const std::string& key, const std::string& data, std::int64_t revision, bool withCsrf = true) {
        nlohmann::json body{{"data", data}, {"revision", revision}};
        httplib::Headers h{{"Cookie", Cookie}};
        if (withCsrf) h.emplace("X-Liveops-Csrf", Csrf);
        return Client->Post(("/api/configs/" + key).c_str(), h, body.dump(), "application/json");
    }

    bextest::TempDir Dir;
    std::unique_ptr<liveops::SqliteStore> Store;
    std::unique_ptr<liveops::ConfigCatalog> Catalog;
    std::unique_ptr<liveops::DashboardAuth> Auth;
    std::unique_ptr<liveops::LiveopsServer> Server;
    std::unique_ptr<httplib::Client> Client;
    std::string Token, Cookie, Csrf;
    int Port = 0;

private:
    std::thread _thread;
};

}  // namespace liveopstest
