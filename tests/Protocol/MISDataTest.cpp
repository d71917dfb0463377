/*
 * Pins down the byte layout that MISData writes and reads: signed big-endian integers, eight-byte
 * doubles, and strings led by a two-byte count of their bytes. Writers append to the caller's
 * vector, while readers take a buffer and an offset; the string reader also reports how many bytes
 * it used, so a caller can step to the next field. The failure rules are checked as well: a read
 * outside the buffer throws, ill-formed text is replaced rather than rejected, and text too long
 * for its count is not written. Each test builds its own buffers, mostly from hex text, and none
 * depends on another.
 */
#include "support/AppFixture.h"
#include "support/Hex.h"

#include "Protocol/MISData.h"

#include <bit>
#include <cmath>
#include <functional>
#include <limits>

using testsupport::hex;
using testsupport::toHex;

namespace {

// One row of the writer table: write appends a single value to the vector it is given, and wire is
// the hex of that value alone, without the byte already in the buffer.
struct Encoding {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> write;
    const char* wire;
};

} // namespace

class MISDataTest : public testsupport::AppFixture {};

TEST_F(MISDataTest, WritersProduceBigEndianFields) {
    // The count in front of a string is in bytes, not characters: the two Chinese characters take
    // three bytes each, hence 00 06. For 1.5 the biased exponent is 3FF and the top fraction bit
    // is set, which gives 3F F8.
    const Encoding cases[] = {
        {"byte 1", [](auto& d) { MISData::appendByte(d, 1); }, "01"},
        {"byte -128", [](auto& d) { MISData::appendByte(d, -128); }, "80"},
        {"short 0x0105", [](auto& d) { MISData::appendShort(d, 0x0105); }, "01 05"},
        {"short -1", [](auto& d) { MISData::appendShort(d, -1); }, "FF FF"},
        {"int client version", [](auto& d) { MISData::appendInt(d, 0x01020001); }, "01 02 00 01"},
        {"int -2", [](auto& d) { MISData::appendInt(d, -2); }, "FF FF FF FE"},
        {"long", [](auto& d) { MISData::appendLong(d, 0x0102030405060708LL); }, "01 02 03 04 05 06 07 08"},
        {"long min", [](auto& d) { MISData::appendLong(d, std::numeric_limits<int64_t>::min()); }, "80 00 00 00 00 00 00 00"},
        {"double 1.5", [](auto& d) { MISData::appendDouble(d, 1.5); }, "3F F8 00 00 00 00 00 00"},
        {"double -2", [](auto& d) { MISData::appendDouble(d, -2.0); }, "C0 00 00 00 00 00 00 00"},
        {"empty string", [](auto& d) { MISData::appendUTF8String(d, ""); }, "00 00"},
        {"abc", [](auto& d) { MISData::appendUTF8String(d, "abc"); }, "00 03 61 62 63"},
        {"two Chinese characters", [](auto& d) { MISData::appendUTF8String(d, "中文"); }, "00 06 E4 B8 AD E6 96 87"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> data = hex("AA"); // writers append after what is there
        c.write(data);
        std::vector<uint8_t> expected = hex("AA");
        auto wire = hex(c.wire);
        expected.insert(expected.end(), wire.begin(), wire.end());
        EXPECT_EQ(toHex(data), toHex(expected)) << c.name;
    }
}

TEST_F(MISDataTest, ReadersAreSignedAndBigEndian) {
    // The top bit is the sign at every width, so 80 reads as -128 and not 128. Values with that
    // bit set would expose a reader that widens without sign.
    EXPECT_EQ(MISData::readByte(hex("80"), 0), -128);
    EXPECT_EQ(MISData::readByte(hex("7F"), 0), 127);
    EXPECT_EQ(MISData::readShort(hex("FF FF"), 0), -1);
    EXPECT_EQ(MISData::readShort(hex("80 00"), 0), std::numeric_limits<int16_t>::min());
    EXPECT_EQ(MISData::readShort(hex("01 05"), 0), 0x0105);
    EXPECT_EQ(MISData::readInt(hex("FF FF FF FF"), 0), -1);
    EXPECT_EQ(MISData::readInt(hex("80 00 00 00"), 0), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(MISData::readLong(hex("FF FF FF FF FF FF FF FE"), 0), -2);
    EXPECT_EQ(MISData::readLong(hex("01 02 03 04 05 06 07 08"), 0), 0x0102030405060708LL);
    EXPECT_EQ(MISData::readDouble(hex("3F F8 00 00 00 00 00 00"), 0), 1.5);
}

TEST_F(MISDataTest, DoublesRoundTripBitForBit) {
    // Covers values that a conversion through text or a narrower type would damage: the sign of
    // zero, the smallest denormal, infinity and a time with a fraction.
    const double values[] = {0.0, -0.0, 1.5, -1e300, std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::infinity(), 1700000000.123};
    for (double v : values) {
        std::vector<uint8_t> data;
        MISData::appendDouble(data, v);
        ASSERT_EQ(data.size(), 8u);
        // Compared as bits because 0.0 == -0.0 holds, so an ordinary comparison would miss a lost
        // sign.
        EXPECT_EQ(std::bit_cast<uint64_t>(MISData::readDouble(data, 0)), std::bit_cast<uint64_t>(v)) << v;
    }
    std::vector<uint8_t> data;
    MISData::appendDouble(data, std::numeric_limits<double>::quiet_NaN());
    // NaN is unequal even to itself, so this checks only that a NaN comes back, not which bit
    // pattern it has.
    EXPECT_TRUE(std::isnan(MISData::readDouble(data, 0)));
}

TEST_F(MISDataTest, ReadsAtAnOffsetLeaveTheBufferAlone) {
    const auto data = hex("00 12 34 56");
    // Offset 1 is not aligned for a short; the value must be put together from bytes 12 and 34,
    // without the 00 before them.
    EXPECT_EQ(MISData::readShort(data, 1), 0x1234);
    EXPECT_EQ(MISData::readByte(data, 3), 0x56);
    EXPECT_EQ(toHex(data), "00 12 34 56");
}

TEST_F(MISDataTest, ReadsOutsideTheBufferThrowRangeError) {
    const auto data = hex("00 12 34 56");
    // The buffer has four bytes, so offset 4 is the first one outside. The short at 3 and the int
    // at 1 begin inside but would each need byte 4, so the check has to cover the whole width and
    // not just the start.
    EXPECT_THROW(MISData::readByte(data, 4), MISData::RangeError);
    EXPECT_THROW(MISData::readShort(data, 3), MISData::RangeError);
    EXPECT_THROW(MISData::readInt(data, 1), MISData::RangeError);
    EXPECT_THROW(MISData::readLong(data, 0), MISData::RangeError);
    EXPECT_THROW(MISData::readDouble(data, 0), MISData::RangeError);
    EXPECT_THROW(MISData::readByte(data, -1), MISData::RangeError);
    // Adding the width of 4 to the largest 32-bit offset would overflow in 32-bit arithmetic, so a
    // bound check built on that sum could let this read through.
    EXPECT_THROW(MISData::readInt(data, std::numeric_limits<int32_t>::max()), MISData::RangeError);
    EXPECT_THROW(MISData::readByte({}, 0), MISData::RangeError);
}

TEST_F(MISDataTest, StringReadsGiveEmptyOrTheTextWithTheBytesConsumed) {
    // consumed includes the two count bytes: "abc" uses 2 + 3 = 5, and the FF behind it is left
    // for the next field. An empty string still uses 2.
    struct Case {
        const char* wire;
        std::optional<std::string> text;
        uint32_t consumed;
    } cases[] = {
        {"00 00", std::string(), 2},
        {"00 03 61 62 63 FF", std::string("abc"), 5},
        {"00 06 E4 B8 AD E6 96 87", std::string("中文"), 8},
        {"00 02 C3 28", std::string("\uFFFD("), 4},  // not UTF-8: replaced, and the field is consumed
        {"00 01 00", std::string(1, '\0'), 3},
    };
    for (const auto& c : cases) {
        uint32_t consumed = 0;
        auto text = MISData::readUTF8String(hex(c.wire), 0, consumed);
        EXPECT_EQ(text, c.text) << c.wire;
        EXPECT_EQ(consumed, c.consumed) << c.wire;
    }
}

TEST_F(MISDataTest, BytesThatAreNotUTF8AreReplacedOnePieceAtATimeAndTheTextAroundThemKept) {
    // Each ill-formed piece (the longest start of a character that could still have
    // been one, or a single byte) becomes one U+FFFD.
    struct Case {
        const char* bytes;
        std::string text;
    } cases[] = {
        {"E4 BD A0 E5 A5 BD FF FE", "你好\uFFFD\uFFFD"},
        {"61 E4 BD 62", "a\uFFFDb"},                // a three-byte character cut after two
        {"E4 BD", "\uFFFD"},                        // cut at the end
        {"E0 80 80", "\uFFFD\uFFFD\uFFFD"},         // overlong: no start of a character
        {"ED A0 80 61", "\uFFFD\uFFFD\uFFFD" "a"},   // a surrogate
        {"F0 9F 98 80 F0 9F 98", "😀\uFFFD"},
        {"F4 90 80 80", "\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
        {"C0 AF 41", "\uFFFD\uFFFD" "A"},
        {"80 BF", "\uFFFD\uFFFD"},
        {"E4 B8 AD 00 E6 96 87", std::string("中\0文", 7)},
    };
    for (const auto& c : cases) {
        const auto bytes = hex(c.bytes);
        // Builds the count by hand, high byte first, so the reader is tested without relying on
        // the writer; eight bytes of text give 00 08.
        std::vector<uint8_t> field{static_cast<uint8_t>(bytes.size() >> 8), static_cast<uint8_t>(bytes.size())};
        field.insert(field.end(), bytes.begin(), bytes.end());
        uint32_t consumed = 0;
        auto text = MISData::readUTF8String(field, 0, consumed);
        ASSERT_TRUE(text.has_value()) << c.bytes;
        EXPECT_EQ(*text, c.text) << c.bytes;
        // Whatever the input was, the text handed back is well-formed, so later code can store or
        // send it without another repair.
        EXPECT_TRUE(MISData::isValidUTF8(*text)) << c.bytes;
        // Measured on the wire, not on the result: F4 90 80 80 grows into four replacements of
        // three bytes each, 12 bytes of text, yet the field used is 2 + 4 = 6.
        EXPECT_EQ(consumed, field.size()) << c.bytes;
    }
}

TEST_F(MISDataTest, StringWhoseCountRunsPastTheEndThrows) {
    uint32_t consumed = 0;
    // The count promises 5 bytes and 2 are there. In the next line the count itself is cut short.
    // Both throw, and consumed keeps its starting value.
    EXPECT_THROW(MISData::readUTF8String(hex("00 05 61 62"), 0, consumed), MISData::RangeError);
    EXPECT_THROW(MISData::readUTF8String(hex("00"), 0, consumed), MISData::RangeError);
    EXPECT_EQ(consumed, 0u);
}

TEST_F(MISDataTest, LongestStringFieldReportsItsFullLengthWithoutWrapping) {
    std::vector<uint8_t> data = hex("FF FF");
    // Fills up the largest count two bytes can hold. The total of 2 + 65535 = 65537 no longer fits
    // 16 bits and would come out as 1 if it were kept in that width.
    data.resize(2 + 65535, 'x');
    uint32_t consumed = 0;
    auto text = MISData::readUTF8String(data, 0, consumed);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->size(), 65535u);
    EXPECT_EQ(consumed, 65537u);
}

TEST_F(MISDataTest, UTF8ValidationRefusesMalformedSequences) {
    // The rows sit on both sides of the limits: F4 8F BF BF is U+10FFFF, the last code point, and
    // F4 90 80 80 is one past it. C0 80 and E0 80 80 are overlong forms, and ED A0 80 is a
    // surrogate.
    struct Case {
        const char* bytes;
        bool valid;
    } cases[] = {
        {"", true},           {"61 00 62", true},      {"E4 B8 AD", true},    {"F0 9F 98 80", true},
        {"C3 28", false},     {"C0 80", false},        {"E0 80 80", false},   {"ED A0 80", false},
        {"F4 90 80 80", false}, {"F5 80 80 80", false}, {"E4 B8", false},     {"80", false},
        {"EF BF BF", true},   {"F4 8F BF BF", true},
    };
    for (const auto& c : cases) {
        auto b = hex(c.bytes);
        // The length is passed explicitly because one row contains a zero byte, which would end a
        // plain C string after the first letter.
        EXPECT_EQ(MISData::isValidUTF8(std::string_view(reinterpret_cast<const char*>(b.data()), b.size())), c.valid)
            << c.bytes;
    }
}

// Runs of ASCII are checked eight bytes at a time: a bad byte anywhere in or after such a
// run is still found, and a character of several bytes after one still read whole.
TEST_F(MISDataTest, UTF8ValidationFindsABadByteAtEveryPlaceOfALongAsciiRun) {
    // The lengths lie just below, on and just above multiples of eight, so the bad byte falls into
    // full blocks as well as into the leftover bytes after them.
    for (size_t length : {7u, 8u, 9u, 16u, 17u, 33u}) {
        for (size_t at = 0; at < length; ++at) {
            std::string text(length, 'a');
            text[at] = '\x80';
            EXPECT_FALSE(MISData::isValidUTF8(text)) << length << " bytes, bad at " << at;
            // A lone 80 has no lead byte, so it alone is replaced and its neighbours stay. The
            // text grows by two bytes, from 8 to 10 for instance.
            EXPECT_EQ(MISData::decodeUTF8(text), std::string(text).replace(at, 1, "\xEF\xBF\xBD"));
        }
        const std::string ascii(length, 'a');
        // The second run checks that the scan picks up again after a multi-byte character. The
        // next two lines cut that character short, once at the end of the text and once in front
        // of more ASCII.
        EXPECT_TRUE(MISData::isValidUTF8(ascii + "\xE4\xB8\xAD" + ascii));
        EXPECT_FALSE(MISData::isValidUTF8(ascii + "\xE4\xB8"));
        EXPECT_FALSE(MISData::isValidUTF8(ascii + "\xE4\xB8" + ascii));
    }
}

TEST_F(MISDataTest, AStringThatDoesNotFitTheCountIsRefusedAndNothingIsWritten) {
    auto repeat = [](const std::string& unit, size_t n) {
        std::string s;
        for (size_t i = 0; i < n; ++i) s += unit;
        return s;
    };
    // The limit is counted in bytes: 21845 three-byte characters make exactly 65535 and fit, while
    // one more makes 65538 and does not.
    struct Case {
        const char* name;
        std::string text;
        bool fits;
    } cases[] = {
        {"exactly the limit", repeat("a", 65535), true},
        {"three-byte characters up to the limit", repeat("中", 21845), true},
        {"one byte over", repeat("a", 65536), false},
        {"three-byte characters over the limit", repeat("中", 21846), false},
        {"far over", repeat("a", 200000), false},
    };
    for (const auto& c : cases) {
        // The byte already present shows that a refused write leaves the buffer alone, with not
        // even a count added.
        std::vector<uint8_t> data = hex("7F");
        EXPECT_EQ(MISData::fitsUTF8String(c.text), c.fits) << c.name;
        EXPECT_EQ(MISData::appendUTF8String(data, c.text), c.fits) << c.name;
        if (!c.fits) {
            // Never a cut text: the buffer is as it was.
            EXPECT_EQ(data, hex("7F")) << c.name;
            continue;
        }
        // One byte from before, two for the count, then the text. The read below therefore starts
        // at offset 1.
        ASSERT_EQ(data.size(), 1 + 2 + c.text.size()) << c.name;
        uint32_t consumed = 0;
        EXPECT_EQ(MISData::readUTF8String(data, 1, consumed), std::optional<std::string>(c.text)) << c.name;
    }
}
