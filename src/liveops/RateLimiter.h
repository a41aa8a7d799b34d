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

private:
    struct Bucket {
        double Tokens = 0;
        std::int64_t LastMs = 0;
    };
    double _perSecond;
    double _burst;
    std::size_t _maxClients;
    std::mutex _mutex;
    std::unordered_map<std::string, Bucket> _buckets;
};

}  // namespace liveops
