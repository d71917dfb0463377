/*
 * Checks how a received byte stream is cut into frames. Stream builds packets with their encrypted
 * frames, Collector feeds chunks of the joined bytes to a cutter and decrypts what its callback
 * delivers, and the tests compare that with the packets put in. A frame is a four-byte big-endian
 * length followed by that many bytes, so the same packets must come out wherever the stream is
 * cut. A malformed length leaves the cutter failed until resetCache(), which also discards a
 * partial frame. Collector keeps its packets across a reset, so a test that counts them afterwards
 * has to allow for earlier ones.
 */
#include "support/AppFixture.h"
#include "support/Hex.h"

#include "Protocol/MISFrameCutter.h"
#include "Protocol/MISMessagePacket.h"

using testsupport::hex;
using testsupport::toHex;
using Result = MISFrameCutter::Result;

namespace {

// Frames of distinct packets, and the stream of all of them back to back.
struct Stream {
    std::vector<std::vector<uint8_t>> packets; // padded, as they come out of decryption
    std::vector<std::vector<uint8_t>> frames;
    std::vector<uint8_t> bytes;

    // The expected packet is read back with data() once encrypt() has run, not taken from the
    // argument, because padding can make it longer than the bytes given. The frame is copied into
    // the joined stream before it is moved into frames; the other order would append an emptied
    // vector.
    void add(std::vector<uint8_t> packetBytes) {
        MISMessagePacket packet(std::move(packetBytes));
        auto frame = packet.encrypt();
        packets.push_back(packet.data());
        bytes.insert(bytes.end(), frame.begin(), frame.end());
        frames.push_back(std::move(frame));
    }
};

Stream threePackets() {
    Stream s;
    s.add(hex("01 06 00 00"));                                  // 4 bytes → 13-byte frame
    s.add(hex("21 03 00 00 00 02 68 69 00 00 00 00 00 00 00 09")); // 16 bytes, no padding
    s.add(std::vector<uint8_t>(301, 0x5A));
    return s;
}

// Feeds chunks and keeps the decrypted packets in the order they come out.
struct Collector {
    MISFrameCutter cutter;
    std::vector<std::vector<uint8_t>> packets;

    Result feed(const std::vector<uint8_t>& chunk) { return feed(chunk.data(), chunk.size()); }
    Result feed(const uint8_t* p, size_t n) {
        // ASSERT_TRUE returns from the enclosing function, here the lambda, so the lambda has to
        // return void. A frame that fails to decrypt adds no packet, while feed() still returns
        // the cutter's own result.
        return cutter.handleReadData(p, n, [&](const uint8_t* frame, size_t length) {
            auto packet = MISMessagePacket::decryptFromData(frame, length);
            ASSERT_TRUE(packet);
            packets.push_back(packet->data());
        });
    }
};

// Most significant byte first; each cast keeps the low eight bits, so 0x01000001 becomes 01 00 00
// 01.
std::vector<uint8_t> header(uint32_t frameLength) {
    return {uint8_t(frameLength >> 24), uint8_t(frameLength >> 16), uint8_t(frameLength >> 8), uint8_t(frameLength)};
}

} // namespace

class MISFrameCutterTest : public testsupport::AppFixture {};

TEST_F(MISFrameCutterTest, SeveralFramesInOneChunkComeOutInOrder) {
    auto s = threePackets();
    Collector c;
    EXPECT_EQ(c.feed(s.bytes), Result::Ok);
    EXPECT_EQ(c.packets, s.packets);
    EXPECT_EQ(c.cutter.bufferedLength(), 0u);
}

TEST_F(MISFrameCutterTest, EverySplitIntoTwoOrThreeChunksGivesTheSameFrames) {
    Stream s;
    s.add(hex("01 06 00 00"));
    s.add(hex("21 03 00 00 00 02 68 69 00"));
    const size_t n = s.bytes.size();
    for (size_t i = 0; i <= n; ++i) {
        // Starting j at i covers empty chunks too: i = 0 makes the first one empty, i == j the
        // middle one and j = n the last. An empty chunk must neither deliver a frame nor disturb a
        // partial one.
        for (size_t j = i; j <= n; ++j) {
            Collector c;
            c.feed(s.bytes.data(), i);
            c.feed(s.bytes.data() + i, j - i);
            c.feed(s.bytes.data() + j, n - j);
            ASSERT_EQ(c.packets, s.packets) << "split at " << i << ", " << j;
            ASSERT_EQ(c.cutter.bufferedLength(), 0u);
        }
    }
}

TEST_F(MISFrameCutterTest, OneByteAtATimeDeliversEachFrameWithItsLastByte) {
    auto s = threePackets();
    Collector c;
    size_t offset = 0, delivered = 0;
    for (size_t f = 0; f < s.frames.size(); ++f) {
        for (size_t k = 0; k < s.frames[f].size(); ++k) {
            // Checked before each byte, so a frame handed over ahead of its last byte fails here
            // and not only in the final comparison.
            EXPECT_EQ(c.packets.size(), delivered);
            EXPECT_EQ(c.feed(&s.bytes[offset++], 1), Result::Ok);
        }
        EXPECT_EQ(c.packets.size(), ++delivered);
    }
    EXPECT_EQ(c.packets, s.packets);
}

TEST_F(MISFrameCutterTest, PartOfALengthFieldWaitsForTheRest) {
    auto s = threePackets();
    const size_t firstFrame = s.frames[0].size();
    Collector c;
    c.feed(s.bytes.data(), firstFrame + 2); // the first frame and two bytes of the next length
    EXPECT_EQ(c.packets.size(), 1u);
    EXPECT_EQ(c.cutter.bufferedLength(), 2u);
    EXPECT_EQ(c.cutter.curPacketLength(), 0u); // its high bytes are 00 00, the rest still count as 0
    c.feed(s.bytes.data() + firstFrame + 2, 2);
    // The second packet has 16 bytes and its length field says 17: the field counts one byte
    // beyond the ciphertext but not its own four.
    EXPECT_EQ(c.cutter.curPacketLength(), 17u);
    c.feed(s.bytes.data() + firstFrame + 4, s.bytes.size() - firstFrame - 4);
    EXPECT_EQ(c.packets, s.packets);
}

TEST_F(MISFrameCutterTest, ResetStartsFramingAtTheNextFirstByte) {
    auto s = threePackets();
    Collector c;
    // Seven bytes into the second frame means its whole length field and three bytes of its body,
    // so both the buffer and the current length have something to reset.
    c.feed(s.bytes.data(), s.frames[0].size() + 7); // a connection dropped mid-frame
    EXPECT_GT(c.cutter.bufferedLength(), 0u);
    c.cutter.resetCache();
    EXPECT_EQ(c.cutter.bufferedLength(), 0u);
    EXPECT_EQ(c.cutter.curPacketLength(), 0u);
    c.packets.clear();
    c.feed(s.frames[2]);
    ASSERT_EQ(c.packets.size(), 1u);
    EXPECT_EQ(c.packets[0], s.packets[2]);
}

TEST_F(MISFrameCutterTest, MalformedLengthIsAProtocolErrorThatStopsTheBuffer) {
    // The expected results also fix the order of the checks. A length of 5 leaves 4 bytes after
    // the extra one, a whole word, and is still too short. A length of 8 is not whole words
    // either, yet counts as too short, and 0xFFFFFFFF is not whole words, yet counts as too long.
    // Only lengths within both limits, such as 10 (9 bytes of ciphertext), are reported as not
    // being words.
    struct Case {
        uint32_t frameLength;
        Result result;
    } cases[] = {
        {0, Result::FrameTooShort},
        {5, Result::FrameTooShort},
        {8, Result::FrameTooShort},
        {10, Result::CiphertextNotWords},
        {12, Result::CiphertextNotWords},
        {0x01000001, Result::FrameTooLong}, // first well-formed length above 16 MiB
        {0xFFFFFFFD, Result::FrameTooLong}, // frameLength + 4 would wrap in 32 bits
        {0xFFFFFFFF, Result::FrameTooLong},
    };
    auto s = threePackets();
    for (const auto& k : cases) {
        Collector c;
        std::vector<uint8_t> chunk = s.frames[0];
        auto bad = header(k.frameLength);
        chunk.insert(chunk.end(), bad.begin(), bad.end());
        chunk.insert(chunk.end(), s.frames[1].begin(), s.frames[1].end());
        // Reported as soon as the length field is whole; the frame before it still arrives.
        EXPECT_EQ(c.feed(chunk), k.result) << k.frameLength;
        EXPECT_EQ(c.packets.size(), 1u) << k.frameLength;
        // The failure is kept in the cutter as well as returned, and the buffer is emptied, so the
        // good frame behind the bad length is dropped with it.
        EXPECT_EQ(c.cutter.failure(), k.result);
        EXPECT_EQ(c.cutter.bufferedLength(), 0u);
        // Nothing more is delivered from this connection's bytes.
        EXPECT_EQ(c.feed(s.frames[2]), k.result);
        EXPECT_EQ(c.packets.size(), 1u);
        // A new connection frames again.
        c.cutter.resetCache();
        EXPECT_EQ(c.feed(s.frames[2]), Result::Ok);
        EXPECT_EQ(c.packets.size(), 2u);
    }
}

TEST_F(MISFrameCutterTest, BadLengthSplitAcrossChunksIsCaughtWhenComplete) {
    Collector c;
    auto bad = header(0x7FFFFFF1);
    // The first byte, 7F, already puts the length above the limit, but nothing is judged until all
    // four bytes are there.
    EXPECT_EQ(c.feed(bad.data(), 3), Result::Ok);
    EXPECT_EQ(c.feed(bad.data() + 3, 1), Result::FrameTooLong);
}

TEST_F(MISFrameCutterTest, LargestAllowedFrameWaitsForItsBytes) {
    Collector c;
    // Without its extra byte the length is 16777212, which is 4 * 4194303. Only the header is
    // sent, so the frame is accepted and stays pending.
    auto h = header(MISFrameCutter::kMaxFrameLength - 3); // 16 MiB - 3: whole words
    EXPECT_EQ(c.feed(h), Result::Ok);
    EXPECT_EQ(c.cutter.curPacketLength(), MISFrameCutter::kMaxFrameLength - 3);
    EXPECT_EQ(c.cutter.bufferedLength(), 4u);
    EXPECT_TRUE(c.packets.empty());
}

TEST_F(MISFrameCutterTest, BigFrameInManyChunksArrivesWhole) {
    Stream s;
    s.add(std::vector<uint8_t>(200000, 0x33));
    s.add(hex("01 06 00 00"));
    Collector c;
    // The frames take 200005 and 13 bytes, so 49 chunks are fed. The last holds 3410 bytes: the
    // tail of the big frame and all of the small one, which makes one call finish a frame and
    // deliver another.
    for (size_t at = 0; at < s.bytes.size(); at += 4096)
        c.feed(s.bytes.data() + at, std::min<size_t>(4096, s.bytes.size() - at));
    EXPECT_EQ(c.packets, s.packets);
}
