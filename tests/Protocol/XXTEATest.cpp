/*
 * Checks the XXTEA cipher routines on whole words, on byte buffers and on key text. Encryption and
 * decryption overwrite the buffer they are given, so the tests keep the plaintext apart and run
 * the second call on the output of the first. Fixed vectors pin the exact output, while the longer
 * blocks are checked by round trip alone. Sizes below two words must leave the data as it was.
 */
#include "support/AppFixture.h"
#include "support/Hex.h"

#include "Protocol/xxtea.h"

#include <array>
#include <random>
#include <vector>

using testsupport::hex;
using testsupport::toHex;

namespace {

struct Vector {
    std::array<uint32_t, 4> key;
    std::vector<uint32_t> plain;
    std::vector<uint32_t> cipher;
};

// Published XXTEA test vectors (TeaCrypt, by Logan J. Drews), 2, 3 and 4 words.
const Vector kVectors[] = {
    {{0, 0, 0, 0}, {0x00000000, 0x00000000}, {0x053704AB, 0x575D8C80}},
    {{0, 0, 0, 0}, {0x01020304, 0x05060708}, {0xE6911910, 0x0C35DCDA}},
    {{0x00112233, 0x44556677, 0x8899AABB, 0xCCDDEEFF}, {0x01020304, 0x05060708}, {0x961D49FC, 0x61FF12D6}},
    {{0x00112233, 0x44556677, 0x8899AABB, 0xCCDDEEFF}, {0x01234567, 0x89ABCDEF}, {0x34354989, 0xDD7D1A7A}},
    {{0, 0, 0, 0}, {0, 0, 0}, {0x5E3CD3F0, 0xE109E3CE, 0x79D7C945}},
    {{0, 0, 0, 0}, {0x00010203, 0x04050607, 0x08090A0B}, {0x5A545AAC, 0x684EB2CB, 0x3E1B8AA0}},
    {{0x00112233, 0x44556677, 0x8899AABB, 0xCCDDEEFF},
     {0x00010203, 0x04050607, 0x08090A0B},
     {0x2E77CCEC, 0x674F5149, 0xA0E56496}},
    {{0x00112233, 0x44556677, 0x8899AABB, 0xCCDDEEFF},
     {0x01234567, 0x89ABCDEF, 0x01234567},
     {0xEBC5DD46, 0xBE0FEE71, 0xC6BF7193}},
    {{0, 0, 0, 0}, {0, 0, 0, 0}, {0xE6C8D5FF, 0x070FB6E4, 0x98A534F7, 0xAC03E399}},
    {{0, 0, 0, 0},
     {0x00010203, 0x04050607, 0x08090A0B, 0x0C0D0E0F},
     {0xAF5CFB0E, 0xAE73552B, 0x1D968A9F, 0x5CB94509}},
    {{0x00112233, 0x44556677, 0x8899AABB, 0xCCDDEEFF},
     {0x00010203, 0x04050607, 0x08090A0B, 0x0C0D0E0F},
     {0x3EA0E16C, 0x9969535A, 0xE4796D50, 0xF217EEEA}},
    {{0x00112233, 0x44556677, 0x8899AABB, 0xCCDDEEFF},
     {0x01234567, 0x89ABCDEF, 0x01234567, 0x89ABCDEF},
     {0x2B4AB1A4, 0x0E487B6D, 0x9A3AACC7, 0xE4132216}},
};

} // namespace

class XXTEATest : public testsupport::AppFixture {};

TEST_F(XXTEATest, MatchesPublishedVectorsBothWays) {
    for (size_t i = 0; i < std::size(kVectors); ++i) {
        // The table is shared and const, so the cipher works on a copy. Decryption then starts
        // from the computed words, not from t.cipher, so a wrong encryption can fail both checks
        // of a vector.
        const auto& t = kVectors[i];
        auto words = t.plain;
        xxtea_encrypt(words.data(), words.size(), t.key.data());
        EXPECT_EQ(words, t.cipher) << "vector " << i;
        xxtea_decrypt(words.data(), words.size(), t.key.data());
        EXPECT_EQ(words, t.plain) << "vector " << i;
    }
}

TEST_F(XXTEATest, BytesAreTakenAsLittleEndianWords) {
    // Vector 1 above with each word written least significant byte first.
    auto bytes = hex("04 03 02 01 08 07 06 05 AA");
    // Nine bytes make two whole words and one spare byte. The ciphertext word 0xE6911910 comes
    // back as 10 19 91 E6.
    const uint32_t zero[4] = {0, 0, 0, 0};
    xxtea_encrypt_bytes(bytes.data(), bytes.size(), zero);
    EXPECT_EQ(toHex(bytes), "10 19 91 E6 DA DC 35 0C AA"); // the odd trailing byte is left alone
    xxtea_decrypt_bytes(bytes.data(), bytes.size(), zero);
    EXPECT_EQ(toHex(bytes), "04 03 02 01 08 07 06 05 AA");
}

TEST_F(XXTEATest, KeyWordsTakeCharacterOneAsTheLeastSignificantByte) {
    uint32_t k[4];
    xxtea_key_words("0123456789ABCDEF", k);
    EXPECT_EQ(k[0], 0x33323130u);
    EXPECT_EQ(k[1], 0x37363534u);
    // The characters '8', '9', 'A', 'B' are 38 39 41 42 in hex; with the first one lowest they
    // read 0x42413938.
    EXPECT_EQ(k[2], 0x42413938u);
    EXPECT_EQ(k[3], 0x46454443u);
    xxtea_key_words("ab", k); // short keys are zero-filled
    EXPECT_EQ(k[0], 0x00006261u);
    EXPECT_EQ(k[3], 0u);
}

TEST_F(XXTEATest, NothingHappensWithoutWordsOrPointers) {
    const uint32_t key[4] = {1, 2, 3, 4};
    std::vector<uint32_t> one = {0x12345678};
    xxtea_encrypt(one.data(), 0, key);
    xxtea_encrypt(one.data(), 1, key);
    xxtea_decrypt(one.data(), 1, key);
    xxtea_encrypt(nullptr, 4, key);
    xxtea_encrypt(one.data(), 1, nullptr);
    EXPECT_EQ(one[0], 0x12345678u);
    // Seven bytes hold 7 / 4 = 1 whole word, one short of the two the cipher needs.
    std::vector<uint8_t> shortBytes = hex("01 02 03 04 05 06 07");
    xxtea_encrypt_bytes(shortBytes.data(), shortBytes.size(), key); // one whole word only
    EXPECT_EQ(toHex(shortBytes), "01 02 03 04 05 06 07");
}

TEST_F(XXTEATest, LongBlocksRoundTrip) {
    // The fixed seed gives the same key and blocks on every run, so a failing size can be
    // reproduced.
    std::mt19937 rng(7);
    const uint32_t key[4] = {uint32_t(rng()), uint32_t(rng()), uint32_t(rng()), uint32_t(rng())};
    // Standard XXTEA runs 6 + 52 / n rounds, so these sizes go from 32 rounds at n = 2 down to 6
    // from n = 53 on.
    for (size_t n : {2u, 5u, 13u, 53u, 256u, 16384u}) {
        std::vector<uint32_t> plain(n);
        for (auto& w : plain) w = uint32_t(rng());
        auto words = plain;
        xxtea_encrypt(words.data(), n, key);
        // Without this check, a pair of routines that did nothing would pass the round trip.
        EXPECT_NE(words, plain) << n;
        xxtea_decrypt(words.data(), n, key);
        EXPECT_EQ(words, plain) << n;
    }
}
