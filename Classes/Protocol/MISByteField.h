#pragma once
// The length-prefixed byte field of command bodies: an int32 byte count followed
// by that many raw bytes (pictures, voice clips, long texts). An absent field is
// the count 0 and nothing else.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class MISMessagePacket;

namespace MISByteField {

// The count, then the bytes. Bytes beyond what an int32 count can tell are left
// out, so the count always tells the truth about what follows.
void append(MISMessagePacket& packet, const std::vector<uint8_t>& bytes);
void appendText(MISMessagePacket& packet, std::string_view text);

// The field at the cursor. A count of 0 or less reads nothing more and gives no
// bytes. A count beyond the packet's end throws MISData::RangeError (cursor after
// the count), as every read past the end does.
std::vector<uint8_t> read(MISMessagePacket& packet);
// The field's bytes as UTF-8 text, each ill-formed piece replaced by U+FFFD
// (MISData::decodeUTF8); nullopt for a count of 0 or less.
std::optional<std::string> readText(MISMessagePacket& packet);
// Moves the cursor past the field, reading nothing of its bytes (RangeError as read).
void skip(MISMessagePacket& packet);

} // namespace MISByteField
