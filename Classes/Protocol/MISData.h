#pragma once
// The field codec of the message protocol, as operations on a growable byte
// buffer: big-endian integers, IEEE 754 doubles (most significant byte first) and
// UTF-8 strings behind a 16-bit byte count.
//
// Every read takes its bytes by range and throws MISData::RangeError when the
// range does not lie wholly inside the buffer; nothing is ever read out of
// bounds. Reply decoders catch it through MISMessagePacket::readGuarded().
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace MISData {

// A read ran past the end of the buffer (or started before its beginning).
class RangeError : public std::out_of_range {
public:
    RangeError(int64_t offset, int64_t count, size_t length);
};

// The largest byte count a string field can carry.
inline constexpr size_t kMaxUTF8StringLength = 0xFFFF;

// Whether a text fits a string field: its UTF-8 form is at most 65,535 bytes.
bool fitsUTF8String(std::string_view string);

// Writers append at the end and succeed, except a string that does not fit.
bool appendByte(std::vector<uint8_t>& data, int8_t value);
bool appendShort(std::vector<uint8_t>& data, int16_t value);
bool appendInt(std::vector<uint8_t>& data, int32_t value);
bool appendLong(std::vector<uint8_t>& data, int64_t value);
bool appendDouble(std::vector<uint8_t>& data, double value);
// An empty string is the count 0 and nothing else. A string whose UTF-8 form is
// longer than 65,535 bytes does not fit the count, and a cut one would reach the
// server as another text (a receiver list as broken JSON): nothing is written and
// the answer is false, for the packet to refuse its request.
bool appendUTF8String(std::vector<uint8_t>& data, std::string_view string);

// Readers at a byte offset; the buffer is not changed. Throw RangeError.
int8_t readByte(const std::vector<uint8_t>& data, int32_t offset);
int16_t readShort(const std::vector<uint8_t>& data, int32_t offset);
int32_t readInt(const std::vector<uint8_t>& data, int32_t offset);
int64_t readLong(const std::vector<uint8_t>& data, int32_t offset);
double readDouble(const std::vector<uint8_t>& data, int32_t offset);
// The string field at `offset`: an empty string for the count 0, else its bytes read
// as UTF-8 (decodeUTF8), so it always holds a text. `length` receives the bytes the
// field takes (2 + L); it is 32 bits wide so that a count near 65,535 does not wrap.
std::optional<std::string> readUTF8String(const std::vector<uint8_t>& data, int32_t offset, uint32_t& length);

// Whether `bytes` are well-formed UTF-8 (no overlong forms, surrogates or code
// points above U+10FFFF).
bool isValidUTF8(std::string_view bytes);

// The text of bytes sent as UTF-8: every well-formed character as it is, and each
// ill-formed piece replaced by one U+FFFD, a piece being the longest start of a
// character that could still have been completed, or else one byte (the practice
// Unicode recommends). A server's text with a few broken bytes keeps the rest.
std::string decodeUTF8(std::string_view bytes);

} // namespace MISData
