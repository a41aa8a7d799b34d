/*
 * Refills a client's bucket inside Allow, from the time since its last request, so no timer is
 * needed. One mutex guards the buckets and the rates, which ShareWith may change while requests
 * come in.
 */
#include "liveops/RateLimiter.h"

#include <algorithm>

namespace liveops {

RateLimiter::RateLimiter(double perSecond, double burst, std::size_t maxClients)
    : _fullPerSecond(perSecond),
      _fullBurst(std::max(1.0, burst)),
      _perSecond(_fullPerSecond),
      _burst(_fullBurst),
      _maxClients(std::max<std::size_t>(1, maxClients)) {}

void RateLimiter::ShareWith(int nodes) {
    std::lock_guard lock(_mutex);
    const double share = 1.0 / double(std::max(1, nodes));
    _perSecond = _fullPerSecond * share;
    // The floor of 1 keeps a whole token reachable: a burst of 5 over 10 nodes would give 0.5, and
    // Allow would then refuse every request.
    _burst = std::max(1.0, _fullBurst * share);
}

bool RateLimiter::Allow(const std::string& client, std::int64_t nowMs) {
    std::lock_guard lock(_mutex);
    if (_perSecond <= 0) return true;
    auto it = _buckets.find(client);
    if (it == _buckets.end()) {
        if (_buckets.size() >= _maxClients) {
            auto oldest = std::min_element(_buckets.begin(), _buckets.end(), [](const auto& a, const auto& b) {
                return a.second.LastMs < b.second.LastMs;
            });
            _buckets.erase(oldest);
        }
        it = _buckets.emplace(client, Bucket{_burst, nowMs}).first;
    }
    Bucket& b = it->second;
    // A clock that steps back counts as no time passed, so it takes no tokens away.
    double elapsed = double(std::max<std::int64_t>(0, nowMs - b.LastMs)) / 1000.0;
    b.Tokens = std::min(_burst, b.Tokens + elapsed * _perSecond);
    b.LastMs = nowMs;
    if (b.Tokens < 1.0) return false;
    b.Tokens -= 1.0;
    return true;
}

}  // namespace liveops
