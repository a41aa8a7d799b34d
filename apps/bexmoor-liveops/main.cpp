// bexmoor-liveops: the live-ops service the game talks to — configurations, statistics events,
// error logs — with a dashboard for the game's maker. Binds 127.0.0.1 unless told otherwise;
// keeps its data (SQLite database, the dashboard token's hash) in --data-dir.
//
//   bexmoor-liveops --data-dir ~/.local/share/bexmoor-liveops --port 8780
//   bexmoor-liveops --store postgresql://liveops@db.internal/liveops --bind 0.0.0.0
//       --tls-cert server.crt --tls-key server.key
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "liveops/ConfigCatalog.h"
#include "liveops/DashboardAuth.h"
#include "liveops/LiveopsServer.h"
#include "liveops/OpenStore.h"
#include "liveops/Store.h"

namespace fs = std::filesystem;

namespace {

// An XDG_DATA_HOME or HOME that is set but empty counts as unset, so neither can turn the result
// into a path at the file system's root. With both missing, the folder is relative to the working
// directory.
fs::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "bexmoor-liveops";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/bexmoor-liveops";
    return "bexmoor-liveops-data";
}

// `relative` found in the executable's folder or one of its parents (the build tree links
// content/ next to the programs' folders).
fs::path FindUp(const fs::path& relative) {
    std::error_code ec;
    // When the link cannot be read, the path is empty and so is its parent: the loop below does
    // not run and the caller gets an empty path, which means "not found".
    fs::path dir = fs::read_symlink("/proc/self/exe", ec).parent_path();
    // Six folders at most are tried: the executable's own and five above it. For /a/b/bin/prog the
    // order is /a/b/bin, /a/b, /a, then /.
    for (int i = 0; i < 6 && !dir.empty(); ++i, dir = dir.parent_path()) {
        if (fs::exists(dir / relative, ec)) return dir / relative;
        // The root is its own parent, so without this check the remaining rounds would test the
        // same folder again.
        if (dir == dir.parent_path()) break;
    }
    return {};
}

bool IsLoopback(const std::string& host) {
    return host == "127.0.0.1" || host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

// The data folder's name for itself: made once (random), kept in the folder, and given in every
// /healthz answer, so a script can tell whether the service answering on a port is the one that
// keeps this folder. Empty when it can be neither read nor made.
std::string InstanceId(const fs::path& dataDir) {
    const fs::path file = dataDir / "instance-id";
    std::string id;
    if (std::ifstream in(file); in && std::getline(in, id) && id.size() == 32) return id;
    std::ifstream random("/dev/urandom", std::ios::binary);
    unsigned char bytes[16] = {};
    if (!random.read(reinterpret_cast<char*>(bytes), sizeof bytes)) return {};
    static constexpr char Hex[] = "0123456789abcdef";
    id.clear();
    for (unsigned char b : bytes) id += {Hex[b >> 4], Hex[b & 15]};
    const fs::path partial = dataDir / "instance-id.partial";
    if (std::ofstream out(partial, std::ios::trunc); !(out << id << '\n')) return {};
    std::error_code ec;
    fs::rename(partial, file, ec);
    return ec ? std::string() : id;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "bexmoor-liveops: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"bexmoor-liveops: configurations, statistics and error logs for Bexmoor, with a dashboard."};
    liveops::ServerOptions server;
    std::string dataDir = DefaultDataDir().string();
    std::string store, seedConfig, levelsDir;
    bool resetToken = false;
    app.add_option("--data-dir", dataDir, "Folder of the SQLite database and the dashboard token's hash");
    app.add_option("--store", store, "sqlite:<file> (default <data-dir>/liveops.db) or postgresql://... (libpq URI)");
    app.add_option("--bind", server.Host, "Address to listen on (default 127.0.0.1)");
    app.add_option("--port", server.Port, "Port (default 8780; 0 picks a free one)")->check(CLI::Range(0, 65535));
    app.add_option("--tls-cert", server.TlsCertFile, "PEM certificate: serve HTTPS");
    app.add_option("--tls-key", server.TlsKeyFile, "PEM private key of --tls-cert");
    app.add_option("--threads", server.Threads, "The most request threads, made as connections need them (default 256)")
        ->check(CLI::Range(1, 4096));
    app.add_option("--request-timeout", server.RequestTimeoutSeconds,
                   "Seconds a request's headers and body may take together (default 30)")
        ->check(CLI::Range(1, 3600));
    app.add_option("--keep-alive", server.KeepAliveSeconds,
                   "Seconds an idle connection is kept for its next request (default 5)")
        ->check(CLI::Range(0, 300));
    app.add_option("--rate-limit", server.RatePerSecond, "Requests per second per client address (0: no limit)")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--rate-burst", server.RateBurst, "Requests a client may send at once")->check(CLI::PositiveNumber);
    app.add_option("--allow-origin", server.AllowedOrigins,
                   "A web page origin (e.g. http://127.0.0.1:8080) whose game may call the game's endpoints "
                   "(repeatable)");
    app.add_option("--trusted-proxy", server.TrustedProxies,
                   "Address of a balancer in front of the service whose X-Forwarded-For names the client "
                   "(repeatable)");
    app.add_option("--seed-config", seedConfig, "Configuration answer to start from (default: the game's shipped one)");
    app.add_option("--levels-dir", levelsDir, "The game's level files, to check the Levels configuration against");
    app.add_flag("--reset-token", resetToken, "Make a new dashboard token (the old one stops working)");
    CLI11_PARSE(app, argc, argv);

    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) return Fail("cannot create the data folder '" + dataDir + "': " + ec.message());
    ::chmod(dataDir.c_str(), 0700);

    if (store.empty()) store = "sqlite:" + (fs::path(dataDir) / "liveops.db").string();
    // One service per data folder (the token file); the SQLite store locks its database file
    // as well, wherever it lies.
    int lockFd = -1;
    if (store.rfind("sqlite:", 0) == 0) {
        std::string lockPath = (fs::path(dataDir) / "liveops.lock").string();
        lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lockFd < 0 || ::flock(lockFd, LOCK_EX | LOCK_NB) != 0)
            return Fail("another bexmoor-liveops is already using " + dataDir);
    }

    server.InstanceId = InstanceId(dataDir);
    if (seedConfig.empty()) seedConfig = FindUp("content/resources/config.json").string();
    if (levelsDir.empty()) levelsDir = FindUp("content/levels").string();
    bexmoor::ConfigValidationOptions checks;
    if (!levelsDir.empty() && fs::is_directory(levelsDir, ec))
        for (const auto& entry : fs::directory_iterator(levelsDir, ec))
            if (entry.path().extension() == ".json") ++checks.LevelTemplates;

    try {
        auto db = liveops::OpenStore(store);
        liveops::ConfigCatalog catalog(*db, checks);
        std::ifstream seed(seedConfig);
        if (seed) {
            std::stringstream text;
            text << seed.rdbuf();
            try {
                catalog.Seed(text.str(), liveops::NowMs());
            } catch (const std::runtime_error& e) {
                // Events and logs are still taken; the game falls back on its own copy.
                std::fprintf(stderr, "bexmoor-liveops: cannot start from '%s' (%s); serving what the store holds\n",
                             seedConfig.c_str(), e.what());
                catalog.Reload();
            }
        } else {
            std::fprintf(stderr,
                         "bexmoor-liveops: no configuration to start from at '%s'; serving what the store holds\n",
                         seedConfig.c_str());
            catalog.Reload();
        }
        for (const auto& notice : catalog.Notices()) std::fprintf(stderr, "liveops: %s\n", notice.c_str());
        fs::path tokenFile = fs::path(dataDir) / "dashboard-token.sha256";
        liveops::DashboardAuth auth(tokenFile, resetToken, db.get());

        if (!IsLoopback(server.Host))
            std::fprintf(stderr, "bexmoor-liveops: listening on %s, beyond this machine%s\n", server.Host.c_str(),
                         server.TlsCertFile.empty()
                             ? " and without TLS: the dashboard token crosses the network in the clear"
                             : "");

        // SIGINT and SIGTERM stop the server from a thread of its own (stopping is not signal-safe).
        sigset_t stopSignals;
        sigemptyset(&stopSignals);
        sigaddset(&stopSignals, SIGINT);
        sigaddset(&stopSignals, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
        // A client gone mid-answer is that connection's end, not the service's.
        std::signal(SIGPIPE, SIG_IGN);

        liveops::LiveopsServer http(server, *db, catalog, auth);
        int port = http.Bind();
        std::string scheme = http.UsesTls() ? "https" : "http";
        std::string host = server.Host.find(':') != std::string::npos ? "[" + server.Host + "]" : server.Host;
        if (auth.NewToken())
            std::printf("liveops: dashboard token (shown only now; its hash is kept in %s): %s\n", tokenFile.c_str(),
                        auth.NewToken()->c_str());
        std::printf("liveops: serving %s://%s:%d (store %s, dashboard %s://%s:%d/)\n", scheme.c_str(), host.c_str(),
                    port, store.rfind("sqlite:", 0) == 0 ? store.c_str() : "postgresql", scheme.c_str(), host.c_str(),
                    port);
        std::fflush(stdout);

        std::thread stopper([&http, stopSignals] {
            int signal = 0;
            sigwait(&stopSignals, &signal);
            http.Stop();
        });
        // Beside other services on the same database: a configuration another one saves is
        // served here at once, and the request budgets are shared out among the live services.
        db->WatchConfigs([&catalog] {
            try {
                catalog.Reload();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "liveops: cannot re-read the configurations: %s\n", e.what());
            }
        });
        std::atomic<bool> serving{true};
        std::thread heartbeat([&] {
            const std::string node = liveops::DashboardAuth::RandomHex(8);
            int shared = 1;
            while (serving) {
                try {
                    int nodes = db->Heartbeat(node, liveops::NowMs());
                    if (nodes != shared)
                        std::fprintf(stderr,
                                     "liveops: %d services share this store; each grants 1/%d of a "
                                     "client's request budget\n",
                                     nodes, nodes);
                    shared = nodes;
                    http.ShareLimitsWith(nodes);
                } catch (const std::exception&) {
                    // The store is away; the last share holds until it is back.
                }
                for (int i = 0; i < 10 && serving; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
        bool ok = http.Listen();
        serving = false;
        heartbeat.join();
        db->WatchConfigs(nullptr);
        // Wake the stopper when the server ended on its own.
        ::kill(::getpid(), SIGTERM);
        stopper.join();
        std::printf("liveops: stopped\n");
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}
