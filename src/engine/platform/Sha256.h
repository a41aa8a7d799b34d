#pragma once
// SHA-256 and HMAC-SHA-256 through OpenSSL's libcrypto, for deriving identifiers that must not
// reveal what they were derived from (the device identifier is keyed with the application's key).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

using Sha256Digest = std::array<std::uint8_t, 32>;

// The SHA-256 digest of `data`.
Sha256Digest Sha256(std::string_view data);
// HMAC-SHA-256 of `message` under `key`.
Sha256Digest HmacSha256(std::string_view key, std::string_view message);
// Lower-case hexadecimal text of `bytes` (two digits per byte).
std::string ToHex(const std::uint8_t* bytes, std::size_t count);

}  // namespace engine
