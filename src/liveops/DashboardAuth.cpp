/*
 * Guards the dashboard with one token and short-lived sessions. The constructor either takes over
 * the stored token hash or makes a new token; Login checks a typed token against that hash and
 * opens a session, which Find looks up on later requests and Logout ends. Sessions go to the store
 * when one was given, otherwise to a map under _mutex, and in both places the key is the hash of
 * the id.
 */
#include "liveops/DashboardAuth.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "engine/platform/Sha256.h"

namespace liveops {

namespace {

std::string HashHex(const std::string& text) {
    auto digest = engine::Sha256(text);
    return engine::ToHex(digest.data(), digest.size());
}

// Writes a temporary file and renames it over the target, so a failure midway leaves the old file
// whole. O_EXCL after the unlink makes sure the file is newly created with mode 0600; the mode has
// no effect on a file that already exists.
void WriteSecretFile(const std::filesystem::path& path, const std::string& content) {
    std::filesystem::path temp = path;
    temp += ".tmp";
    ::unlink(temp.c_str());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot write " + temp.string() + ": " + std::strerror(errno));
    bool ok = ::write(fd, content.data(), content.size()) == ssize_t(content.size()) && ::fsync(fd) == 0;
    // close comes first in the condition so that it runs even when the write failed.
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0)
        throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(errno));
}

}  // namespace

DashboardAuth::DashboardAuth(std::filesystem::path hashFile, bool resetToken, IStore* sessions) : _store(sessions) {
    std::error_code ec;
    if (!resetToken && std::filesystem::exists(hashFile, ec)) {
        std::ifstream in(hashFile);
        std::getline(in, _tokenHash);
        // A SHA-256 is 32 bytes, hence 64 hex digits; getline has already dropped the newline
        // written after them.
        if (_tokenHash.size() == 64) {
            // An older copy may have been loosened by hand: keep the secret's file private.
            ::chmod(hashFile.c_str(), 0600);
            return;
        }
        throw std::runtime_error(hashFile.string() +
                                 " does not hold a token hash; start with --reset-token to make a new token");
    }
    _newToken = RandomHex(24);
    _tokenHash = HashHex(*_newToken);
    WriteSecretFile(hashFile, _tokenHash + "\n");
}

std::string DashboardAuth::RandomHex(std::size_t bytes) {
    std::vector<std::uint8_t> buffer(bytes);
    std::size_t filled = 0;
    // getrandom may return fewer bytes than asked for or be interrupted by a signal, so the loop
    // goes on until the buffer is full.
    while (filled < bytes) {
        ssize_t n = ::getrandom(buffer.data() + filled, bytes - filled, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error(std::string("no random source: ") + std::strerror(errno));
        }
        filled += std::size_t(n);
    }
    return engine::ToHex(buffer.data(), buffer.size());
}

bool DashboardAuth::ConstantTimeEquals(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    // Differences are gathered instead of returning at the first one, which would show in the
    // timing how much matched.
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

bool DashboardAuth::CheckToken(const std::string& token) const {
    return !token.empty() && ConstantTimeEquals(HashHex(token), _tokenHash);
}

std::optional<DashboardAuth::Session> DashboardAuth::Login(const std::string& token, std::int64_t nowMs) {
    if (!CheckToken(token)) return std::nullopt;
    // The cookie value has 64 hex digits and the anti-forgery value 32. The caller gets the plain
    // id here, as it cannot be recovered from the hash later.
    Session s{RandomHex(32), RandomHex(16), nowMs + SessionLifetimeMs};
    if (_store) {
        _store->AddSession({HashHex(s.Id), s.Csrf, s.ExpiresAtMs}, MaxSessions, nowMs);
        return s;
    }
    std::lock_guard lock(_mutex);
    std::erase_if(_sessions, [nowMs](const auto& kv) { return kv.second.ExpiresAtMs <= nowMs; });
    // Expired sessions were removed just before, so a live one gives way only when 1000 are held.
    // The map is ordered by hash, so the one dropped is not necessarily the oldest.
    if (_sessions.size() >= MaxSessions) _sessions.erase(_sessions.begin());
    // Sessions are keyed by the hash of their id: the map never holds a usable cookie value.
    _sessions[HashHex(s.Id)] = s;
    return s;
}

std::optional<DashboardAuth::Session> DashboardAuth::Find(const std::string& id, std::int64_t nowMs) {
    if (id.empty()) return std::nullopt;
    if (_store) {
        auto held = _store->FindSession(HashHex(id), nowMs);
        if (!held) return std::nullopt;
        // The store knows only the hash, so the id is filled in from the caller's value.
        return Session{id, held->Csrf, held->ExpiresAtMs};
    }
    std::lock_guard lock(_mutex);
    auto it = _sessions.find(HashHex(id));
    if (it == _sessions.end()) return std::nullopt;
    // A session ends at the exact millisecond of its expiry, and is removed when next asked for.
    if (it->second.ExpiresAtMs <= nowMs) {
        _sessions.erase(it);
        return std::nullopt;
    }
    return it->second;
}

void DashboardAuth::Logout(const std::string& id) {
    if (_store) return _store->DeleteSession(HashHex(id));
    std::lock_guard lock(_mutex);
    _sessions.erase(HashHex(id));
}

}  // namespace liveops
