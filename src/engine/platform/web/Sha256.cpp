// The browser flavour of Sha256.cpp: SHA-256 (FIPS 180-4) and HMAC (RFC 2104) in portable C++,
// since the browser build has no libcrypto. The desktop build keeps libcrypto; a desktop test
// runs this file against it.
#include "engine/platform/Sha256.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

// Computes SHA-256 digests and, on top of them, HMACs. Hasher gathers input into 64-byte blocks
// and folds each full block into its eight state words; Finish pads the rest and writes the state
// out as bytes. A Hasher serves one message, since Finish alters its state.
constexpr std::uint32_t RoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// Needs n from 1 to 31, because a shift by 32 is undefined; the calls here use 2 to 25.
constexpr std::uint32_t Rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

class Hasher {
public:
    void Add(const std::uint8_t* data, std::size_t size) {
        _length += size;
        while (size > 0) {
            // Takes what still fits in the block. With 60 bytes held and 10 arriving, 4 complete
            // the block and trigger Compress, and the other 6 start the next one.
            std::size_t take = std::min(size, sizeof _block - _used);
            std::memcpy(_block + _used, data, take);
            _used += take;
            data += take;
            size -= take;
            if (_used == sizeof _block) {
                Compress();
                _used = 0;
            }
        }
    }
    void Add(std::string_view text) { Add(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()); }

    // Pads the message (a one bit, zeros, the length in bits) and returns the digest.
    Sha256Digest Finish() {
        // Taken before padding, because the Add calls below raise _length too.
        const std::uint64_t bits = _length * 8;
        const std::uint8_t one = 0x80, zero = 0;
        // Zeros follow until 8 bytes of the block are left for the length. If 60 bytes are held,
        // the marker makes 61, three zeros complete that block, and 56 more go into another.
        Add(&one, 1);
        while (_used != 56) Add(&zero, 1);
        std::uint8_t length[8];
        // Most significant byte first: a 3-byte message has 24 bits, so the last byte is 0x18 and
        // the others are 0.
        for (int i = 0; i < 8; ++i) length[i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
        // These 8 bytes fill the block exactly, so this Add runs the last Compress before the
        // state is read.
        Add(length, 8);
        Sha256Digest digest{};
        for (int i = 0; i < 8; ++i)
            for (int b = 0; b < 4; ++b) digest[4 * i + b] = static_cast<std::uint8_t>(_state[i] >> (24 - 8 * b));
        return digest;
    }

private:
    void Compress() {
        std::uint32_t w[64];
        for (int i = 0; i < 16; ++i)
            w[i] = std::uint32_t(_block[4 * i]) << 24 | std::uint32_t(_block[4 * i + 1]) << 16 |
                   std::uint32_t(_block[4 * i + 2]) << 8 | std::uint32_t(_block[4 * i + 3]);
        // Each further word mixes those 2, 7, 15 and 16 places back; unsigned sums wrap modulo
        // 2^32, as the algorithm requires.
        for (int i = 16; i < 64; ++i) {
            std::uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            std::uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        std::uint32_t a = _state[0], b = _state[1], c = _state[2], d = _state[3];
        std::uint32_t e = _state[4], f = _state[5], g = _state[6], h = _state[7];
        for (int i = 0; i < 64; ++i) {
            std::uint32_t t1 =
                h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + RoundConstants[i] + w[i];
            std::uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            // Shifted from h upwards so that each variable is read before it is overwritten; t1
            // and t2 already hold what the old values gave.
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        // Adding to the earlier state, not replacing it, chains each block to those before it.
        _state[0] += a;
        _state[1] += b;
        _state[2] += c;
        _state[3] += d;
        _state[4] += e;
        _state[5] += f;
        _state[6] += g;
        _state[7] += h;
    }

    std::uint32_t _state[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                               0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::uint8_t _block[64] = {};
    // Stays below 64 between Add calls, so there is always room for at least one more byte.
    std::size_t _used = 0;
    std::uint64_t _length = 0;
};

}  // namespace

Sha256Digest Sha256(std::string_view data) {
    Hasher hasher;
    hasher.Add(data);
    return hasher.Finish();
}

Sha256Digest HmacSha256(std::string_view key, std::string_view message) {
    std::uint8_t block[64] = {};
    // A key over 64 bytes is replaced by its 32-byte digest; a shorter one keeps the zeros after
    // it, and one of exactly 64 is used whole.
    if (key.size() > sizeof block) {
        Sha256Digest hashed = Sha256(key);
        std::memcpy(block, hashed.data(), hashed.size());
    } else {
        std::memcpy(block, key.data(), key.size());
    }
    std::uint8_t pad[64];
    for (std::size_t i = 0; i < sizeof pad; ++i) pad[i] = block[i] ^ 0x36;
    Hasher inner;
    inner.Add(pad, sizeof pad);
    inner.Add(message);
    Sha256Digest innerDigest = inner.Finish();
    // Built again from block, since pad now holds the inner key.
    for (std::size_t i = 0; i < sizeof pad; ++i) pad[i] = block[i] ^ 0x5c;
    Hasher outer;
    outer.Add(pad, sizeof pad);
    outer.Add(innerDigest.data(), innerDigest.size());
    return outer.Finish();
}

}  // namespace engine
