#pragma once
// RateLimiter: a token bucket per client address. Each client may send `burst` requests at
// once and `perSecond` requests a second after that; a rate of 0 turns the limit off. The table
// of clients is bounded (the longest idle are forgotten first).
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace liveops {

class RateLimiter {
public:
    RateLimiter(double perSecond, double burst, std::size_t maxClients = 10000);

    // Takes one request's token for `client` at `nowMs`; false when it has none left.
    bool Allow(const std::string& client, std::int64_t nowMs);
    // Grants this limiter 1/`nodes` of the rate and the burst: with `nodes` services behind one
    // balancer each grants its share, so a client gets at most the whole however its requests
    // are spread.
    void ShareWith(int nodes);

private:
    struct Bucket {
        double Tokens = 0;
        std::int64_t LastMs = 0;
    };
    const double _fullPerSecond;
    const double _fullBurst;
    double _perSecond;
    double _burst;
    std::size_t _maxClients;
    std::mutex _mutex;
    std::unordered_map<std::string, Bucket> _buckets;
};

}  // namespace liveops
