#pragma once
// DashboardAuth: who may open the dashboard and edit configurations. At its first start the
// service makes a random token, prints it once and keeps only its SHA-256 in a file of mode
// 0600 in the data folder; logging in with the token opens a session (a random cookie value,
// with its own anti-forgery value that changing requests must echo), kept by the hash of its
// cookie value only. Comparisons run in constant time.
//
//   DashboardAuth auth(dataDir / "dashboard-token.sha256");
//   if (auth.NewToken()) print(*auth.NewToken());
//   auto session = auth.Login(typedToken, nowMs);
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "liveops/Store.h"

namespace liveops {

class DashboardAuth {
public:
    struct Session {
        std::string Id;    // the cookie value
        std::string Csrf;  // the value changing requests send back in X-Liveops-Csrf
        std::int64_t ExpiresAtMs = 0;
    };

    static constexpr std::int64_t SessionLifetimeMs = 12LL * 3600 * 1000;
    static constexpr std::size_t MaxSessions = 1000;

    // Reads the token's hash from `hashFile`, or makes a new token and writes its hash there
    // (mode 0600); `resetToken` makes a new one anyway. Throws std::runtime_error when the file
    // cannot be read or written.
    // Sessions live in `sessions` when given (shared by every service on that store, and kept
    // across restarts), else in this object.
    explicit DashboardAuth(std::filesystem::path hashFile, bool resetToken = false, IStore* sessions = nullptr);

    // The token made by this start, to be shown once; nullopt when the stored one was kept.
    const std::optional<std::string>& NewToken() const { return _newToken; }
    // Whether `token` is the dashboard token.
    bool CheckToken(const std::string& token) const;
    // A new session when `token` is right.
    std::optional<Session> Login(const std::string& token, std::int64_t nowMs);
    // The live session with cookie value `id`.
    std::optional<Session> Find(const std::string& id, std::int64_t nowMs);
    void Logout(const std::string& id);

    // Random bytes as lower-case hex (from the system's random source).
    static std::string RandomHex(std::size_t bytes);
    // Equal texts, in time that depends only on their lengths.
    static bool ConstantTimeEquals(const std::string& a, const std::string& b);

private:
    std::string _tokenHash;  // hex SHA-256
    std::optional<std::string> _newToken;
    IStore* _store;
    std::mutex _mutex;
    std::map<std::string, Session> _sessions;
};

}  // namespace liveops
