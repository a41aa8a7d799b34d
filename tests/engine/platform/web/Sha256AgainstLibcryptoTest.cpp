// The browser's portable SHA-256 and HMAC agree with libcrypto byte for byte, on every message
// length across the padding boundaries (55, 56, 63, 64 bytes and their multiples) and on keys
// shorter than, equal to and longer than the 64-byte block.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <string>

#include "engine/platform/Sha256.h"

namespace {

std::string Pattern(std::size_t length, unsigned seed) {
    std::string text(length, '\0');
    for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>((i * 131 + seed * 7 + (i >> 3)) & 0xff);
    return text;
}

engine::Sha256Digest LibcryptoSha256(const std::string& data) {
    engine::Sha256Digest digest{};
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_sha256(), nullptr);
    return digest;
}

engine::Sha256Digest LibcryptoHmac(const std::string& key, const std::string& message) {
    engine::Sha256Digest digest{};
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(message.data()),
         message.size(), digest.data(), &length);
    return digest;
}

}  // namespace

TEST(PortableSha256, AgreesWithLibcryptoOnEveryLength) {
    for (std::size_t length = 0; length <= 300; ++length) {
        std::string data = Pattern(length, 1);
        EXPECT_EQ(engine::Sha256(data), LibcryptoSha256(data)) << "length " << length;
    }
    std::string large = Pattern(1 << 20, 2);
    EXPECT_EQ(engine::Sha256(large), LibcryptoSha256(large));
}

TEST(PortableHmacSha256, AgreesWithLibcryptoForEveryKeyShape) {
    for (std::size_t keyLength : {0, 1, 20, 63, 64, 65, 131, 200})
        for (std::size_t messageLength : {0, 1, 55, 56, 64, 119, 120, 1000}) {
            std::string key = Pattern(keyLength, 3), message = Pattern(messageLength, 4);
            EXPECT_EQ(engine::HmacSha256(key, message), LibcryptoHmac(key, message))
                << "key " << keyLength << ", message " << messageLength;
        }
}
