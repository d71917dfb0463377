/*
 * These tests pin the wire frame that encrypt builds and decryptFromData opens: a big-endian
 * 32-bit length, one unencrypted pad-count byte, then the ciphertext of the zero-padded packet.
 * Two tests check the built frame field by field, one sends random packets through both calls, and
 * the last feeds malformed input to decryptFromData.
 */
#include "support/AppFixture.h"
#include "support/Hex.h"

#include "Core/MISConfig.h"
#include "Protocol/MISMessagePacket.h"
#include "Protocol/xxtea.h"

#include <random>

using testsupport::hex;
using testsupport::toHex;

class MISMessagePacketFrameTest : public testsupport::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        MISMessagePacket::setPacketVersion(1.5);
    }

    static MISMessagePacket packetOfLength(size_t n) {
        std::vector<uint8_t> bytes(n);
        // In the short cases the bytes run 1, 8, 15 up to 85 with no zero among them, so content
        // cannot pass for padding.
        for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
        return MISMessagePacket(bytes);
    }
};

TEST_F(MISMessagePacketFrameTest, PaddingAndFrameLengthFollowThePacketLength) {
    struct Case {
        size_t packet;
        uint8_t padCount;
        // Counts the pad-count byte and the padded packet, but not the four length bytes. Padding
        // reaches at least 8 bytes and then a multiple of 4: a 9-byte packet takes 3 zeros, so 1 +
        // 12 = 13.
        uint32_t frameLength;
    } cases[] = {
        {0, 8, 9}, {1, 7, 9}, {8, 0, 9}, {9, 3, 13}, {10, 2, 13}, {11, 1, 13}, {12, 0, 13}, {13, 3, 17}, {1024, 0, 1025},
    };
    for (const auto& c : cases) {
        auto packet = packetOfLength(c.packet);
        // Has to be copied before encrypt, which changes the buffer compared below.
        const auto original = packet.data();
        auto frame = packet.encrypt();
        ASSERT_EQ(frame.size(), 4 + c.frameLength) << c.packet;
        const uint32_t frameLength = uint32_t(frame[0]) << 24 | uint32_t(frame[1]) << 16 | uint32_t(frame[2]) << 8 | frame[3];
        EXPECT_EQ(frameLength, c.frameLength) << c.packet;
        EXPECT_EQ(frame[4], c.padCount) << c.packet;
        // The packet's own buffer is padded in place with zeros.
        auto padded = original;
        padded.resize(original.size() + c.padCount, 0);
        EXPECT_EQ(packet.data(), padded) << c.packet;
    }
}

TEST_F(MISMessagePacketFrameTest, HeartbeatBecomesASeventeenByteFrame) {
    auto frame = MISMessagePacket::packetFromCommand(0x0105)->encrypt();
    // The 10-byte header takes 2 zeros; 12 bytes plus the pad count make 13 (0x0D), and the length
    // field brings the total to 17.
    ASSERT_EQ(frame.size(), 17u);
    EXPECT_EQ(toHex({frame.begin(), frame.begin() + 5}), "00 00 00 0D 02");
    // The ciphertext is the padded packet under the configured key, words little-endian.
    auto expected = hex("01 05 3F F8 00 00 00 00 00 00 00 00");
    uint32_t key[4];
    xxtea_key_words(MISConfig::kXXTEAKey, key);
    xxtea_encrypt_bytes(expected.data(), expected.size(), key);
    EXPECT_EQ(toHex({frame.begin() + 5, frame.end()}), toHex(expected));
}

TEST_F(MISMessagePacketFrameTest, DecryptingAFrameGivesThePacketWithItsPadding) {
    std::mt19937 rng(11);
    for (size_t n : {0u, 1u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 100u, 1023u, 65536u}) {
        std::vector<uint8_t> bytes(n);
        for (auto& b : bytes) b = static_cast<uint8_t>(rng());
        MISMessagePacket packet(bytes);
        auto frame = packet.encrypt();
        auto back = MISMessagePacket::decryptFromData(frame);
        ASSERT_TRUE(back) << n;
        EXPECT_EQ(back->currentPostion(), 0);
        const size_t padCount = frame[4];
        ASSERT_EQ(back->length(), n + padCount) << n;
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), back->data().begin())) << n;
        for (size_t i = n; i < back->length(); ++i) EXPECT_EQ(back->data()[i], 0) << n;
    }
}

TEST_F(MISMessagePacketFrameTest, BytesThatAreNoFrameDecryptToNothing) {
    EXPECT_EQ(MISMessagePacket::decryptFromData(nullptr, 17), nullptr);
    EXPECT_EQ(MISMessagePacket::decryptFromData(hex("00 00 00 05 00 01 02 03 04")), nullptr); // 4-byte ciphertext
    // Length 10 leaves 9 ciphertext bytes, which is not a whole number of 4-byte words.
    EXPECT_EQ(MISMessagePacket::decryptFromData(hex("00 00 00 0A 00 01 02 03 04 05 06 07 08 09")), nullptr);
    EXPECT_NE(MISMessagePacket::decryptFromData(hex("00 00 00 09 00 01 02 03 04 05 06 07 08")), nullptr);
}
