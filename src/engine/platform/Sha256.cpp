/*
 * Hashes bytes with libcrypto's one-shot calls and returns the raw 32-byte digest by value,
 * throwing InvalidOperationException when the library reports failure or writes another length, so
 * a caller does not receive a partly filled digest.
 */
#include "engine/platform/Sha256.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "engine/core/Exceptions.h"

namespace engine {

Sha256Digest Sha256(std::string_view data) {
    Sha256Digest digest{};
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
        length != digest.size())
        throw InvalidOperationException("SHA-256: libcrypto failed to hash");
    return digest;
}

Sha256Digest HmacSha256(std::string_view key, std::string_view message) {
    Sha256Digest digest{};
    unsigned int length = 0;
    // HMAC signals failure with a null pointer, unlike EVP_Digest's status of 1.
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest.data(), &length) ||
        length != digest.size())
        throw InvalidOperationException("HMAC-SHA-256: libcrypto failed to hash");
    return digest;
}

}  // namespace engine
