/*
 * Writes and reads byte fields behind an int32 count. Both writers share appendBytes, and the
 * readers each take the count first, so the cursor ends past the field when they succeed.
 */
#include "Protocol/MISByteField.h"

#include "Protocol/MISData.h"
#include "Protocol/MISMessagePacket.h"

#include <algorithm>
#include <limits>

namespace MISByteField {

namespace {
void appendBytes(MISMessagePacket& packet, const uint8_t* bytes, size_t size) {
    // Clamped before the cast, so the count cannot turn negative.
    const size_t count = std::min(size, static_cast<size_t>(std::numeric_limits<int32_t>::max()));
    packet.appendInt(static_cast<int32_t>(count));
    if (count > 0) packet.appendData(bytes, count);
}
} // namespace

void append(MISMessagePacket& packet, const std::vector<uint8_t>& bytes) {
    appendBytes(packet, bytes.data(), bytes.size());
}

void appendText(MISMessagePacket& packet, std::string_view text) {
    appendBytes(packet, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

std::vector<uint8_t> read(MISMessagePacket& packet) {
    const int32_t count = packet.readInt();
    if (count <= 0) return {};
    return packet.readData(count);
}

std::optional<std::string> readText(MISMessagePacket& packet) {
    // Decoded where the bytes lie: a text of megabytes is copied once, into the text.
    const int32_t count = packet.readInt();
    if (count <= 0) return std::nullopt;
    // decodeUTF8 returns its own string, so the result does not depend on the view.
    return MISData::decodeUTF8(packet.readView(count));
}

void skip(MISMessagePacket& packet) {
    const int32_t count = packet.readInt();
    // The view is dropped; the call is made for its cursor move and range check.
    if (count > 0) packet.readView(count);
}

} // namespace MISByteField
