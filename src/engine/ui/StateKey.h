#pragma once
// StateKey: a 64-bit digest of the values something is drawn from, so a kept result can be reused
// while the digest stays the same. Values go in by their bytes: equal values give equal keys; a
// change gives another key except by a chance of about one in 2^64.
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace engine {

class StateKey {
public:
    template <typename T>
    requires std::is_trivially_copyable_v<T> StateKey& Add(const T& value) { return AddBytes(&value, sizeof(T)); }
    // The text's bytes and its length (so "ab" + "c" differs from "a" + "bc").
    StateKey& Add(std::string_view text) {
        AddBytes(text.data(), text.size());
        return Add(text.size());
    }
    std::uint64_t Value() const {
        // A final mix, so every input bit reaches every output bit.
        std::uint64_t h = _hash;
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 33;
        return h;
    }

private:
    // Eight bytes at a time (the tail zero-padded): a graphic's key is a few hundred bytes a frame.
    StateKey& AddBytes(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t at = 0; at < size; at += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes + at, size - at < 8 ? size - at : 8);
            _hash = (_hash ^ word) * 0x100000001b3ull + 0x9e3779b97f4a7c15ull;
            _hash ^= _hash >> 29;
        }
        return *this;
    }
    std::uint64_t _hash = 14695981039346656037ull;
};

}  // namespace engine
