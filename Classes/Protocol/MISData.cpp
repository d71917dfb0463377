/*
 * Encodes and decodes the protocol's fields on a byte vector. Multi-byte integers and doubles pass
 * through two templates that work on unsigned values of the same width, so the typed functions
 * only convert. Reads go through range(), the one bounds check, before a byte is touched. Text
 * decoding is built on characterAt: isValidUTF8 stops at the first ill-formed piece, and
 * decodeUTF8 runs it first and walks the text again only when a repair is needed.
 */
#include "Protocol/MISData.h"

#include <bit>
#include <cstring>

namespace MISData {
namespace {

// Shifts instead of copying memory, so the result does not depend on the device's byte order: for
// 0x1234 the shifts are 8 and 0, giving 12 and then 34.
template <class U>
void appendBigEndian(std::vector<uint8_t>& data, U value) {
    uint8_t bytes[sizeof(U)];
    for (size_t i = 0; i < sizeof(U); ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * (sizeof(U) - 1 - i)));
    data.insert(data.end(), bytes, bytes + sizeof(U));
}

// The start of `count` bytes at `offset`, or RangeError when they are not all inside.
const uint8_t* range(const std::vector<uint8_t>& data, int64_t offset, int64_t count) {
    // Negative values are refused first; two non-negative 64-bit values then add up as unsigned
    // without wrapping.
    if (offset < 0 || count < 0 || static_cast<uint64_t>(offset) + static_cast<uint64_t>(count) > data.size())
        throw RangeError(offset, count, data.size());
    return data.data() + offset;
}

template <class U>
U readBigEndian(const std::vector<uint8_t>& data, int32_t offset) {
    const uint8_t* p = range(data, offset, sizeof(U));
    U value = 0;
    // Bytes 12 34 give 0x12, then 0x1200 | 0x34 = 0x1234.
    for (size_t i = 0; i < sizeof(U); ++i) value = static_cast<U>((value << 8) | p[i]);
    return value;
}

bool isContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// The length (1 to 4) of the well-formed character at p[i], or 0 when there is none;
// `piece` then receives the length of the ill-formed piece there (at least 1).
size_t characterAt(const uint8_t* p, size_t n, size_t i, size_t& piece) {
    const uint8_t b = p[i];
    piece = 1;
    if (b < 0x80) return 1;
    size_t extra;
    uint8_t lo = 0x80, hi = 0xBF; // allowed range of the second byte
    // C0 and C1 are left out because they could only start overlong forms.
    if (b >= 0xC2 && b <= 0xDF) {
        extra = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
        extra = 2;
        if (b == 0xE0) lo = 0xA0;      // no overlong forms
        else if (b == 0xED) hi = 0x9F; // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        extra = 3;
        if (b == 0xF0) lo = 0x90;      // no overlong forms
        else if (b == 0xF4) hi = 0x8F; // nothing above U+10FFFF
    } else {
        return 0;
    }
    for (size_t k = 1; k <= extra; ++k) {
        // The text ends inside a character: E2 82 at the end returns 0 with `piece` 2, so both
        // bytes become one replacement.
        if (i + k >= n) return 0;
        const uint8_t c = p[i + k];
        if (k == 1 ? (c < lo || c > hi) : !isContinuation(c)) return 0;
        // Grows only once a byte is accepted, so the byte that breaks a character is looked at
        // again as a start: in F0 9F 41 the piece is 2 and 41 survives as "A".
        piece = k + 1;
    }
    return extra + 1;
}

} // namespace

RangeError::RangeError(int64_t offset, int64_t count, size_t length)
    : std::out_of_range("read of " + std::to_string(count) + " bytes at " + std::to_string(offset) +
                        " outside a buffer of " + std::to_string(length)) {}

bool appendByte(std::vector<uint8_t>& data, int8_t value) {
    data.push_back(static_cast<uint8_t>(value));
    return true;
}

bool appendShort(std::vector<uint8_t>& data, int16_t value) {
    appendBigEndian(data, static_cast<uint16_t>(value));
    return true;
}

bool appendInt(std::vector<uint8_t>& data, int32_t value) {
    appendBigEndian(data, static_cast<uint32_t>(value));
    return true;
}

bool appendLong(std::vector<uint8_t>& data, int64_t value) {
    appendBigEndian(data, static_cast<uint64_t>(value));
    return true;
}

bool appendDouble(std::vector<uint8_t>& data, double value) {
    appendBigEndian(data, std::bit_cast<uint64_t>(value));
    return true;
}

bool fitsUTF8String(std::string_view string) { return string.size() <= kMaxUTF8StringLength; }

bool appendUTF8String(std::vector<uint8_t>& data, std::string_view string) {
    // Tested before the count is written, so a refusal leaves the buffer unchanged.
    if (!fitsUTF8String(string)) return false;
    appendBigEndian(data, static_cast<uint16_t>(string.size()));
    data.insert(data.end(), string.begin(), string.end());
    return true;
}

int8_t readByte(const std::vector<uint8_t>& data, int32_t offset) {
    return static_cast<int8_t>(*range(data, offset, 1));
}

int16_t readShort(const std::vector<uint8_t>& data, int32_t offset) {
    return static_cast<int16_t>(readBigEndian<uint16_t>(data, offset));
}

int32_t readInt(const std::vector<uint8_t>& data, int32_t offset) {
    return static_cast<int32_t>(readBigEndian<uint32_t>(data, offset));
}

int64_t readLong(const std::vector<uint8_t>& data, int32_t offset) {
    return static_cast<int64_t>(readBigEndian<uint64_t>(data, offset));
}

double readDouble(const std::vector<uint8_t>& data, int32_t offset) {
    return std::bit_cast<double>(readBigEndian<uint64_t>(data, offset));
}

std::optional<std::string> readUTF8String(const std::vector<uint8_t>& data, int32_t offset, uint32_t& length) {
    const uint16_t count = readBigEndian<uint16_t>(data, offset);
    // The bytes are checked against the buffer before `length` is set, so a throw leaves the
    // caller's value as it was.
    const uint8_t* bytes = range(data, static_cast<int64_t>(offset) + 2, count);
    length = 2u + count;
    return decodeUTF8(std::string_view(reinterpret_cast<const char*>(bytes), count));
}

bool isValidUTF8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t n = bytes.size();
    size_t piece = 0;
    for (size_t i = 0; i < n;) {
        // A run of ASCII, eight bytes at a time: a text of megabytes is checked at the
        // speed of reading it.
        while (i + 8 <= n) {
            uint64_t eight;
            std::memcpy(&eight, p + i, 8);
            // The mask tests the top bit of all eight bytes at once. On a hit, characterAt takes
            // one character below and the run is tried again after it.
            if (eight & 0x8080808080808080ull) break;
            i += 8;
        }
        if (i >= n) break;
        const size_t length = characterAt(p, n, i, piece);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string decodeUTF8(std::string_view bytes) {
    if (isValidUTF8(bytes)) return std::string(bytes);
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t n = bytes.size();
    std::string text;
    // A starting guess only: a replacement is three bytes, so a text of many single broken bytes
    // grows past it.
    text.reserve(n + n / 2);
    size_t piece = 0;
    for (size_t i = 0; i < n;) {
        const size_t length = characterAt(p, n, i, piece);
        if (length == 0) {
            text += kReplacement;
            // At least 1, so the loop moves on.
            i += piece;
        } else {
            text.append(bytes.substr(i, length));
            i += length;
        }
    }
    return text;
}

} // namespace MISData
