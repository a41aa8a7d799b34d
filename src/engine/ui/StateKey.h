#pragma once
// StateKey: a 64-bit digest (FNV-1a) of the values something is drawn from, so a kept result can
// be reused while the digest stays the same. Values go in by their bytes: equal values give equal
// keys; a change gives another key except by a 1 in 2^64 chance.
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace engine {

class StateKey {
public:
    template <typename T>
    requires std::is_trivially_copyable_v<T> StateKey& Add(const T& value) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (unsigned char b : bytes) Mix(b);
        return *this;
    }
    // The text's bytes and its length (so "ab" + "c" differs from "a" + "bc").
    StateKey& Add(std::string_view text) {
        for (char c : text) Mix(static_cast<unsigned char>(c));
        return Add(text.size());
    }
    std::uint64_t Value() const { return _hash; }

private:
    void Mix(unsigned char byte) { _hash = (_hash ^ byte) * 1099511628211ull; }
    std::uint64_t _hash = 14695981039346656037ull;
};

}  // namespace engine
