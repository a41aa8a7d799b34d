#include "engine/platform/Sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Hex(const engine::Sha256Digest& d) { return engine::ToHex(d.data(), d.size()); }

}  // namespace

// Known vectors: FIPS 180-2 appendix B for SHA-256, RFC 4231 test cases 1, 2 and 6 for HMAC (6 has a
// key longer than the block, which is hashed first).
TEST(Sha256, KnownVectors) {
    EXPECT_EQ(Hex(engine::Sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Hex(engine::Sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Hex(engine::Sha256("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(HmacSha256, Rfc4231Vectors) {
    EXPECT_EQ(Hex(engine::HmacSha256(std::string(20, '\x0b'), "Hi There")),
              "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
    EXPECT_EQ(Hex(engine::HmacSha256("Jefe", "what do ya want for nothing?")),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    EXPECT_EQ(
        Hex(engine::HmacSha256(std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First")),
        "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
}
