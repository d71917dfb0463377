#include "Protocol/MISData.h"

#include <bit>

namespace MISData {
namespace {

template <class U>
void appendBigEndian(std::vector<uint8_t>& data, U value) {
    uint8_t bytes[sizeof(U)];
    for (size_t i = 0; i < sizeof(U); ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * (sizeof(U) - 1 - i)));
    data.insert(data.end(), bytes, bytes + sizeof(U));
}

// The start of `count` bytes at `offset`, or RangeError when they are not all inside.
const uint8_t* range(const std::vector<uint8_t>& data, int64_t offset, int64_t count) {
    if (offset < 0 || count < 0 || static_cast<uint64_t>(offset) + static_cast<uint64_t>(count) > data.size())
        throw RangeError(offset, count, data.size());
    return data.data() + offset;
}

template <class U>
U readBigEndian(const std::vector<uint8_t>& data, int32_t offset) {
    const uint8_t* p = range(data, offset, sizeof(U));
    U value = 0;
    for (size_t i = 0; i < sizeof(U); ++i) value = static_cast<U>((value << 8) | p[i]);
    return value;
}

bool isContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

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

bool appendUTF8String(std::vector<uint8_t>& data, std::string_view string) {
    size_t length = string.size();
    if (length > kMaxUTF8StringLength) {
        // Cut before the character that crosses the limit: step back over at most
        // three continuation bytes to the start of that character.
        length = kMaxUTF8StringLength;
        for (int back = 0; back < 3 && length > 0 && isContinuation(static_cast<uint8_t>(string[length])); ++back)
            --length;
    }
    appendBigEndian(data, static_cast<uint16_t>(length));
    data.insert(data.end(), string.begin(), string.begin() + static_cast<std::ptrdiff_t>(length));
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
    const uint8_t* bytes = range(data, static_cast<int64_t>(offset) + 2, count);
    length = 2u + count;
    std::string_view text(reinterpret_cast<const char*>(bytes), count);
    if (!isValidUTF8(text)) return std::nullopt;
    return std::string(text);
}

bool isValidUTF8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        const uint8_t b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        size_t extra;
        uint8_t lo = 0x80, hi = 0xBF; // allowed range of the second byte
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
            return false;
        }
        if (n - i <= extra) return false;
        if (p[i + 1] < lo || p[i + 1] > hi) return false;
        for (size_t k = 2; k <= extra; ++k)
            if (!isContinuation(p[i + k])) return false;
        i += extra + 1;
    }
    return true;
}

} // namespace MISData
