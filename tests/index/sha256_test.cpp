// SHA-256 against the published test vectors, fed whole and in pieces that
// straddle the 64-byte blocks.
#include <gtest/gtest.h>

#include <string>

#include "index/sha256.h"

namespace tarnel::index {
namespace {

TEST(Sha256, PublishedVectors) {
    EXPECT_EQ(Sha256Hex("", 0), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256Hex("abc", 3), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const std::string two = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    EXPECT_EQ(Sha256Hex(two.data(), two.size()), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(Sha256, PiecesGiveTheSameDigest) {
    const std::string million(1000000, 'a');
    Sha256 sha;
    for (size_t at = 0, step = 1; at < million.size(); at += step, step = step % 97 + 13)
        sha.Update(million.data() + at, std::min(step, million.size() - at));
    EXPECT_EQ(sha.HexDigest(), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

} // namespace
} // namespace tarnel::index
