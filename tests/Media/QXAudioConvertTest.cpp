/*
 * Checks the conversion of recorded voice between PCM, bare or in a CAF file, and AMR, bare or in
 * a 3GP container. Small builders put together inputs byte by byte, with sizes that may be false
 * on purpose, and table-driven tests compare what comes out. The arithmetic behind the expected
 * sizes is the same throughout: 160 samples, or 320 bytes of 16-bit PCM, make one AMR frame of 32
 * bytes, behind a magic of 6. Further tests take the CAF and 3GP parsers alone, and one sends a
 * tone both ways.
 */
#include "Media/Audio/QXAudioConvert.h"
#include "Media/Audio/QXAudioFormats.h"

#include "support/VoiceSamples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using testsupport::amrFile;
using testsupport::cafFile;
using testsupport::pcmBytes;
using testsupport::samplesOfWav;
using testsupport::tone;
using testsupport::zeroCrossingsPerSecond;

// Most significant byte first, as CAF and 3GP store their sizes: 24 gives 00 00 00 18.
std::string be32(uint32_t v) {
    std::string s;
    for (int i = 3; i >= 0; --i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return s;
}

// The high word goes first; the casts cut the value into its two halves.
std::string be64(uint64_t v) { return be32(uint32_t(v >> 32)) + be32(uint32_t(v)); }

// A chunk header is 12 bytes, the type and a 64-bit size. `size` is separate from the body so that
// a test can claim a length the body doesn't have.
std::string chunk(const std::string& type, uint64_t size, const std::string& body) { return type + be64(size) + body; }

// The bytes pass through uint8_t, or a signed char of 0x80 and up would spread its sign over the
// higher bytes. Four bytes must exist from `at` on.
uint32_t le32At(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
           uint32_t(uint8_t(s[at + 3])) << 24;
}

uint16_t le16At(const std::string& s, size_t at) { return uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8); }

// Number of 32-byte mode-7 frames behind the magic, each starting with the header 0x3C.
bool allFramesAreMode7(const std::string& amr) {
    // The magic alone passes, with no frame to look at. A string shorter than 6 wraps round to a
    // remainder of 26 to 31 and fails.
    if ((amr.size() - 6) % 32 != 0) return false;
    for (size_t at = 6; at < amr.size(); at += 32)
        if (uint8_t(amr[at]) != 0x3C) return false;
    return true;
}

struct EncodeCase {
    const char* name;
    std::string input;
    // Size of the whole output, magic included; 6 means AMR without a frame, which is different
    // from nothing.
    std::optional<size_t> amrSize; // nullopt: nothing
};

std::vector<EncodeCase> encodeCases() {
    // 8000 samples are 16000 bytes, so 50 frames and 6 + 50 × 32 = 1606 bytes. One byte short of
    // 320 gives no frame at all, since an incomplete one is dropped.
    const std::string second = pcmBytes(tone(8000, 440, 0.5));
    const std::string desc(32, '\1');
    // The length 4 is passed because a string built from the literal alone would stop at its first
    // zero byte. The header comes to 8 + 44 + 20 = 72 bytes, and a bare 'data' header after it
    // ends at 84.
    const std::string head = "caff" + std::string("\0\1\0\0", 4) + chunk("desc", 32, desc) + chunk("free", 8, std::string(8, '\0'));
    // 8 + 44 + 1012 = 1064 bytes; the 6 added below make 1070, enough for three frames when the
    // input is taken whole.
    std::string longFree = "caff" + std::string("\0\1\0\0", 4) + chunk("desc", 32, desc) + chunk("free", 1000, std::string(1000, '\0'));
    return {
        // 16004 bytes from the offset: the edit count becomes the first two samples, the last 4 bytes are dropped.
        {"CafWithOneSecond", cafFile(tone(8000, 440, 0.5)), 1606},
        {"PlainPcmOf16000Bytes", second, 1606},
        {"PlainPcmOf319Bytes", second.substr(0, 319), 6},
        {"PlainPcmOf320Bytes", second.substr(0, 320), 38},
        // Cut in the middle of the 'data' chunk header: the whole 1070 bytes are PCM (3 frames).
        {"CafCutInAChunkHeader", longFree + "dat" + std::string(3, '\0'), 6 + 3 * 32},
        // A 'free' body that claims to run past the input: not recognised, whole input as PCM.
        {"CafChunkPastTheEnd", "caff" + std::string("\0\1\0\0", 4) + chunk("desc", 32, desc) + chunk("free", 1u << 20, std::string(1200, '\0')), 6 + 3 * 32},
        // The data chunk header ends exactly at the end: offset = length, nothing.
        {"CafWithoutAudio", head + chunk("data", 4, ""), std::nullopt},
        {"Empty", "", std::nullopt},
    };
}

void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }

class EncodeTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeTest, GivesTheExpectedAmrSizeInMode7) {
    const auto& c = GetParam();
    const auto amr = QXAudioConvert::amrDataFromWaveData(c.input);
    ASSERT_EQ(amr.has_value(), c.amrSize.has_value());
    // The assertion above has settled that nothing was expected, so there is nothing left to
    // compare.
    if (!amr) return;
    EXPECT_EQ(amr->size(), *c.amrSize);
    EXPECT_EQ(amr->substr(0, 6), "#!AMR\n");
    EXPECT_TRUE(allFramesAreMode7(*amr));
}

// The names become part of the test names, where googletest allows only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(QXAudioConvert, EncodeTest, ::testing::ValuesIn(encodeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(QXAudioConvertTest, ARecognisedCafIsEncodedFromItsDataBodyWithTheEditCountAsTwoSamples) {
    const auto samples = tone(8000, 440, 0.5);
    const std::string caf = cafFile(samples);
    auto withEditCount = samples;
    // The edit count is 4 zero bytes at the start of the data body, which read as two silent
    // 16-bit samples.
    withEditCount.insert(withEditCount.begin(), {0, 0});
    EXPECT_EQ(QXAudioConvert::amrDataFromWaveData(caf), testsupport::amrFile(withEditCount));
    // Taken whole, the headers would make different frames of the same count.
    const auto* whole = reinterpret_cast<const uint8_t*>(caf.data());
    EXPECT_NE(QXAudioConvert::amrDataFromWaveData(caf), EncodePCMToAMR(whole, caf.size(), 1, 16));
}

TEST(QXAudioConvertTest, SkipCaffHeadFindsTheDataBodyOnlyInTheExpectedLayout) {
    const std::string desc(32, '\1');
    const std::string top = "caff" + std::string("\0\1\0\0", 4);
    // The audio starts at 80: file header 8, 'desc' 12 + 32, 'free' 12 + 4 and the 'data' header
    // 12.
    const std::string good = top + chunk("desc", 32, desc) + chunk("free", 4, "abcd") + chunk("data", 8, "EEEEPPPP");
    struct Case {
        const char* name;
        std::string file;
        // 0 stands for a layout that isn't recognised.
        size_t offset;
    };
    // Only the low 32 bits of a size count, so 2^40 + 32 is read as 32. In "free first" the sizes
    // add up to 80 as well and only the order differs. The cut at 75 falls inside the 'data'
    // header, which runs from 68 to 80.
    const std::vector<Case> cases = {
        {"recognised", good, 8 + 44 + 16 + 12},
        {"size high bits ignored", top + chunk("desc", (1ull << 40) | 32, desc) + chunk("free", 4, "abcd") + chunk("data", 8, "EEEEPPPP"), 80},
        {"data body past the end still starts there", top + chunk("desc", 32, desc) + chunk("free", 4, "abcd") + chunk("data", 999, "EE"), 80},
        {"no caff", "CAFF" + good.substr(4), 0},
        {"free first", top + chunk("free", 32, desc) + chunk("desc", 4, "abcd") + chunk("data", 8, "EEEEPPPP"), 0},
        {"zero body size", top + chunk("desc", 0, "") + chunk("free", 4, "abcd") + chunk("data", 8, "EEEEPPPP"), 0},
        {"zero data size", top + chunk("desc", 32, desc) + chunk("free", 4, "abcd") + chunk("data", 0, "EEEE"), 0},
        {"desc past the end", top + chunk("desc", 4000, desc), 0},
        {"cut in the data header", good.substr(0, 75), 0},
        {"file header only", top, 0},
        {"three bytes", "caf", 0},
    };
    for (const auto& c : cases) {
        const auto* p = reinterpret_cast<const uint8_t*>(c.file.data());
        EXPECT_EQ(SkipCaffHead(p, c.file.size()), c.offset) << c.name;
    }
}

TEST(QXAudioConvertTest, FrameSizesFollowTheModeTable) {
    // Indexed by mode, header byte included. The mode sits above the low three bits of the header:
    // 7 << 3 | 4 is 0x3C. Modes 8 to 15 have size 0.
    const std::vector<int> sizes = {13, 14, 16, 18, 20, 21, 27, 32};
    for (int mode = 0; mode < 16; ++mode)
        EXPECT_EQ(QXAmrFrameSize(uint8_t(mode << 3 | 4)), mode < 8 ? sizes[size_t(mode)] : 0) << mode;
}

TEST(QXAudioConvertTest, WavHeaderIsFortyEightBytesWithATwentyByteFormatBlock) {
    const auto wav = QXAudioConvert::wavDataFromAmrData(amrFile(tone(3 * 160, 300, 0.3)));
    ASSERT_TRUE(wav);
    // Three frames decode to 960 bytes, 1008 with the header; the RIFF size leaves out its first 8
    // bytes and is 1000.
    ASSERT_EQ(wav->size(), 48u + 3 * 320);
    EXPECT_EQ(wav->substr(0, 4), "RIFF");
    EXPECT_EQ(le32At(*wav, 4), 320u * 3 + 40);
    EXPECT_EQ(wav->substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le32At(*wav, 16), 20u);
    EXPECT_EQ(le16At(*wav, 20), 1);
    EXPECT_EQ(le16At(*wav, 22), 1);
    EXPECT_EQ(le32At(*wav, 24), 8000u);
    EXPECT_EQ(le32At(*wav, 28), 16000u);
    EXPECT_EQ(le16At(*wav, 32), 2);
    EXPECT_EQ(le16At(*wav, 34), 16);
    // The 4 bytes by which the format block exceeds the usual 16; they push 'data' from 36 to 40.
    EXPECT_EQ(le32At(*wav, 36), 0u);
    EXPECT_EQ(wav->substr(40, 4), "data");
    EXPECT_EQ(le32At(*wav, 44), 320u * 3);
}

// Frames in a 3GP container: 'ftyp' (size 24: brand, version, two compatible brands),
// then a box holding the frames without the magic.
std::string threeGP(const std::string& frames, uint32_t boxSize) {
    // `boxSize` should count the 8 header bytes of the box; tests pass other values to see them
    // refused, or 0 for a box that runs to the end.
    return be32(24) + "ftyp" + "3gp4" + be32(0) + "isom3gp4" + be32(boxSize) + "mdat" + frames;
}

struct DecodeCase {
    const char* name;
    std::string input;
    // Itself means the input comes back unchanged, in cases where the magic is there but no first
    // frame can be decoded.
    enum { Nothing, Itself, Wave } result;
    size_t frames = 0; // for Wave
    std::string itself = {};
};

std::vector<DecodeCase> decodeCases() {
    const std::string three = amrFile(tone(3 * 160, 300, 0.3));
    const std::string one = three.substr(0, 6 + 32);
    const std::string frames = three.substr(6);
    // Two frames, then a mode-0 frame and a stray byte between them, then a third.
    const std::string mode0Frame = std::string(1, char(0x04)) + std::string(12, '\x11');
    // The 13 + 1 bytes in between must add no samples, so three frames come out and not four.
    const std::string mixed = "#!AMR\n" + frames.substr(0, 64) + mode0Frame + "\x01" + frames.substr(64);
    // 0x7C is mode 15, which has no frame size, so decoding can't get past it to the good frames
    // behind.
    const std::string noDataFirst = std::string("#!AMR\n") + char(0x7C) + frames;
    // The true size is 8 + 96 = 104; the case with 9 claims one byte more than there is.
    std::string padded = threeGP(frames, uint32_t(8 + frames.size()));
    return {
        {"ThreeFramesAllDecoded", three, DecodeCase::Wave, 3},
        {"OneFrameEndingAtTheEnd", one, DecodeCase::Wave, 1},
        {"OtherModesBetweenFramesSkipped", mixed, DecodeCase::Wave, 3},
        {"FirstFrameCut", one.substr(0, 20), DecodeCase::Itself, 0, one.substr(0, 20)},
        {"HeaderWithoutAByteAfterIt", one.substr(0, 7), DecodeCase::Itself, 0, one.substr(0, 7)},
        {"Mode15First", noDataFirst, DecodeCase::Itself, 0, noDataFirst},
        {"MagicOnly", "#!AMR\n", DecodeCase::Itself, 0, "#!AMR\n"},
        {"ThreeGPBox", padded, DecodeCase::Wave, 3},
        {"ThreeGPBoxSizeZeroRunsToTheEnd", threeGP(frames, 0), DecodeCase::Wave, 3},
        {"ThreeGPBoxShorterThanItsHeader", threeGP(frames, 7), DecodeCase::Nothing},
        {"ThreeGPBoxPastTheEnd", threeGP(frames, uint32_t(9 + frames.size())), DecodeCase::Nothing},
        {"ThreeGPFtypPastTheEnd", be32(4000) + padded.substr(4), DecodeCase::Nothing},
        {"ThreeGPOf49Bytes", threeGP(frames, 0).substr(0, 49), DecodeCase::Nothing},
        {"NeitherMagicNorFtyp", std::string(100, 'x'), DecodeCase::Nothing},
        {"ShorterThanTheMagic", "#!AMR", DecodeCase::Nothing},
        {"Empty", "", DecodeCase::Nothing},
    };
}

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, GivesWavTheAmrItselfOrNothing) {
    const auto& c = GetParam();
    const auto out = QXAudioConvert::wavDataFromAmrData(c.input);
    switch (c.result) {
    case DecodeCase::Nothing:
        EXPECT_FALSE(out);
        break;
    case DecodeCase::Itself:
        ASSERT_TRUE(out);
        EXPECT_EQ(*out, c.itself);
        break;
    case DecodeCase::Wave:
        ASSERT_TRUE(out);
        ASSERT_EQ(out->substr(0, 4), "RIFF");
        // The size in the header and the real length are checked separately, so neither can drift
        // from the other.
        EXPECT_EQ(le32At(*out, 44), 320 * c.frames);
        EXPECT_EQ(out->size(), 48 + 320 * c.frames);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(QXAudioConvert, DecodeTest, ::testing::ValuesIn(decodeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(QXAudioConvertTest, AToneKeepsItsPitchThroughEncodingAndDecoding) {
    const auto samples = tone(8000 * 2, 440, 0.5);
    const auto amr = QXAudioConvert::amrDataFromWaveData(cafFile(samples));
    ASSERT_TRUE(amr);
    // Two seconds and the edit count are 16002 samples: 100 frames, with 2 samples left over.
    EXPECT_EQ(amr->size(), 6u + 100 * 32);
    const auto wav = QXAudioConvert::wavDataFromAmrData(*amr);
    ASSERT_TRUE(wav);
    const auto decoded = samplesOfWav(*wav);
    ASSERT_EQ(decoded.size(), 100u * 160);
    // A sine crosses zero twice a period, so 440 Hz gives 880; the margin allows for the lossy
    // codec.
    EXPECT_NEAR(zeroCrossingsPerSecond(decoded, 8000), 880, 10);
}

TEST(QXAudioConvertTest, ThreeGPUnwrappingGivesTheFramesBehindTheMagic) {
    const std::string frames = amrFile(tone(2 * 160, 300, 0.3)).substr(6);
    // An 'ftyp' whose size is not a multiple of 4 past 16: the next box starts at 16 + 4 * floor(b / 4).
    const std::string odd = be32(26) + "ftyp" + "3gp4" + be32(0) + "isom3gp4" + be32(8 + uint32_t(frames.size())) +
                            "mdat" + frames + std::string(20, '\0');
    EXPECT_EQ(ExtractAMRFrom3GP(odd), "#!AMR\n" + frames);
    // 60 bytes, so it is the absent 'ftyp' and not the length that leaves it as it is.
    const std::string notBoxed = std::string(60, 'a');
    EXPECT_EQ(ExtractAMRFrom3GP(notBoxed), notBoxed);
}

TEST(QXAudioConvertTest, TheBoxAfterFtypStartsAt16PlusTheWholeWordsOfItsSizePast16) {
    // 'ftyp' of each size, followed where the rule puts the next box by a box of frames;
    // every byte between is a brand byte 'b'. The box lies at 16 + 4 * floor(b / 4) for
    // b = size - 16 of at least 4, else at 16.
    struct Case {
        uint32_t ftypSize;
        size_t box;
    };
    // Filler is enough here, as unwrapping copies the bytes without decoding them.
    const std::string frames = std::string(40, '\x3C');
    for (const Case c : {Case{8, 16}, Case{16, 16}, Case{19, 16}, Case{20, 20}, Case{23, 20}, Case{24, 24}}) {
        SCOPED_TRACE(c.ftypSize);
        std::string input = be32(c.ftypSize) + "ftyp";
        // Fills up from the 8 bytes written so far to the start of the box, whatever size 'ftyp'
        // claims.
        input += std::string(c.box - input.size(), 'b');
        input += be32(8 + uint32_t(frames.size())) + "mdat" + frames;
        EXPECT_EQ(ExtractAMRFrom3GP(input), "#!AMR\n" + frames);
    }
}

TEST(QXAudioConvertTest, ThreeGPDataOf49BytesOrFewerIsLeftAsItIs) {
    // 'ftyp' of 16 and a box holding the rest: 50 bytes unwrap, 49 stay as they are.
    for (const size_t length : {49u, 50u}) {
        SCOPED_TRACE(length);
        // 16 bytes of 'ftyp' and 8 of box header come before the payload, which makes the total
        // exactly `length`.
        const std::string payload(length - 24, '\x3C');
        const std::string input = be32(16) + "ftyp" + "3gp4" + be32(0) + be32(8 + uint32_t(payload.size())) + "mdat" +
                                  payload;
        ASSERT_EQ(input.size(), length);
        EXPECT_EQ(ExtractAMRFrom3GP(input), length == 49 ? input : "#!AMR\n" + payload);
    }
}

} // namespace
