/*
 * Builds request packets, reads replies through a cursor, and converts packets to encrypted frames
 * and back. The byte layout of each value is left to MISData; the readers here add the cursor
 * step. A request starts in packetFromCommand, takes its fields through the append calls and ends
 * in encrypt, which pads the same buffer, so fields must be appended before it. An incoming frame
 * goes through decryptFromData, which yields a packet with the cursor at 0. The protocol version
 * and the key words are shared by the whole process, and the version must be set before the first
 * request is built.
 */
#include "Protocol/MISMessagePacket.h"

#include "Core/MISConfig.h"
#include "Protocol/MISData.h"
#include "Protocol/xxtea.h"

#include <atomic>
#include <cstring>
#include <limits>
#include <mutex>

namespace {

// Atomic because PacketVersion() reads it without going through the once flag, possibly while
// another thread is setting it.
std::atomic<double> g_packetVersion{0.0};
std::once_flag g_packetVersionOnce;

struct KeyWords {
    uint32_t k[4];
    KeyWords() { xxtea_key_words(MISConfig::kXXTEAKey, k); }
};
// The key words are derived on the first call and kept in a function static, whose initialization
// C++ makes thread-safe. The pointer stays valid for later calls.
const uint32_t* frameKey() {
    static const KeyWords words;
    return words.k;
}

} // namespace

std::shared_ptr<MISMessagePacket> MISMessagePacket::create() { return std::make_shared<MISMessagePacket>(); }

std::shared_ptr<MISMessagePacket> MISMessagePacket::initWithData(const std::vector<uint8_t>& bytes) {
    return std::make_shared<MISMessagePacket>(bytes);
}

// Null or zero-length input gives an empty packet, not nullptr; the first read from it then throws
// RangeError.
std::shared_ptr<MISMessagePacket> MISMessagePacket::initWithData(const uint8_t* bytes, size_t length) {
    if (!bytes || length == 0) return create();
    return std::make_shared<MISMessagePacket>(std::vector<uint8_t>(bytes, bytes + length));
}

void MISMessagePacket::setPacketVersion(double version) {
    // The first call uses up the flag whatever it passes: after 1.5, a call with 2.0 changes
    // nothing, and a first call with 0 leaves the version out of the headers for good.
    std::call_once(g_packetVersionOnce, [version] { g_packetVersion.store(version); });
}

double MISMessagePacket::PacketVersion() { return g_packetVersion.load(); }

std::shared_ptr<MISMessagePacket> MISMessagePacket::packetFromCommand(int16_t commandCode) {
    auto packet = create();
    packet->appendShort(commandCode);
    const double version = PacketVersion();
    // The header is 10 bytes with a version (2 for the command, 8 for the double) and 2 bytes
    // without.
    if (version > 0) packet->appendDouble(version);
    return packet;
}

std::shared_ptr<MISMessagePacket> MISMessagePacket::packetDecodeFromData(const std::vector<uint8_t>& bytes) {
    auto packet = initWithData(bytes);
    // The leading int32 is read only to move the cursor past it; its value is dropped.
    if (!readGuarded([&] { packet->readInt(); })) return nullptr;
    return packet;
}

bool MISMessagePacket::appendByte(int8_t value) { return MISData::appendByte(data_, value); }
bool MISMessagePacket::appendShort(int16_t value) { return MISData::appendShort(data_, value); }
bool MISMessagePacket::appendInt(int32_t value) { return MISData::appendInt(data_, value); }
bool MISMessagePacket::appendLong(int64_t value) { return MISData::appendLong(data_, value); }
bool MISMessagePacket::appendDouble(double value) { return MISData::appendDouble(data_, value); }
bool MISMessagePacket::appendUTF8String(std::string_view string) {
    if (MISData::appendUTF8String(data_, string)) return true;
    // Nothing here clears this flag again, so one refused string marks the packet for good, even
    // if later appends succeed.
    refusedField_ = true;
    return false;
}

bool MISMessagePacket::appendData(const std::vector<uint8_t>& bytes) {
    data_.insert(data_.end(), bytes.begin(), bytes.end());
    return true;
}

bool MISMessagePacket::appendIdList(const std::vector<int64_t>& ids) {
    // Capped so that the written count and the number of ids agree. Three ids take 4 + 3 * 8 = 28
    // bytes.
    const size_t count = std::min<size_t>(ids.size(), INT32_MAX);
    appendInt(static_cast<int32_t>(count));
    for (size_t i = 0; i < count; ++i) appendLong(ids[i]);
    return true;
}

bool MISMessagePacket::appendData(const uint8_t* bytes, size_t length) {
    // A null pointer or a zero length appends nothing and still counts as success.
    if (bytes && length) data_.insert(data_.end(), bytes, bytes + length);
    return true;
}

int8_t MISMessagePacket::readByte() {
    // The cursor moves only after the value was read: when MISData throws, the step below is not
    // reached. The other fixed-width readers keep the same order.
    const int8_t v = MISData::readByte(data_, currentPostion_);
    currentPostion_ += 1;
    return v;
}

int16_t MISMessagePacket::readShort() {
    const int16_t v = MISData::readShort(data_, currentPostion_);
    currentPostion_ += 2;
    return v;
}

int32_t MISMessagePacket::readInt() {
    const int32_t v = MISData::readInt(data_, currentPostion_);
    currentPostion_ += 4;
    return v;
}

int64_t MISMessagePacket::readLong() {
    const int64_t v = MISData::readLong(data_, currentPostion_);
    currentPostion_ += 8;
    return v;
}

double MISMessagePacket::readDouble() {
    const double v = MISData::readDouble(data_, currentPostion_);
    currentPostion_ += 8;
    return v;
}

std::optional<std::string> MISMessagePacket::readUTF8String() {
    uint32_t consumed = 0;
    auto s = MISData::readUTF8String(data_, currentPostion_, consumed);
    currentPostion_ += static_cast<int32_t>(consumed);
    return s;
}

std::string MISMessagePacket::readUTF8StringOrEmpty() { return readUTF8String().value_or(""); }

// The count is unsigned on the wire but readShort() is signed. The cast restores it: 40000 arrives
// as -25536 and becomes 40000 again, where a negative count would be refused by readView().
void MISMessagePacket::skipUTF8String() { readView(static_cast<uint16_t>(readShort())); }

std::vector<uint8_t> MISMessagePacket::readData(int32_t n) {
    // Copies the bytes out of the view, so the result outlives the packet.
    const std::string_view bytes = readView(n);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The sums are made in 64 bits, as cursor plus n could overflow an int32_t. Reading exactly to the
// end is allowed: in a 10-byte packet at cursor 6, n = 4 passes and n = 5 throws.
std::string_view MISMessagePacket::readView(int32_t n) {
    // The cursor is 32 bits wide; a packet is never allowed to move it past that.
    if (n < 0 || static_cast<int64_t>(currentPostion_) + n > static_cast<int64_t>(data_.size()) ||
        static_cast<int64_t>(currentPostion_) + n > std::numeric_limits<int32_t>::max())
        throw MISData::RangeError(currentPostion_, n, data_.size());
    const std::string_view bytes(reinterpret_cast<const char*>(data_.data()) + currentPostion_, static_cast<size_t>(n));
    currentPostion_ += n;
    return bytes;
}

void MISMessagePacket::rewindTo(int32_t position) {
    // A position outside the packet is ignored and the cursor stays. A position equal to the size
    // is valid and means that all is read.
    if (position >= 0 && static_cast<size_t>(position) <= data_.size()) currentPostion_ = position;
}

// Catches only RangeError; another exception passes through to the caller. The cursor is not put
// back after a failed run.
bool MISMessagePacket::readGuarded(const std::function<void()>& reads) {
    try {
        reads();
        return true;
    } catch (const MISData::RangeError&) {
        return false;
    }
}

size_t MISMessagePacket::remaining() const {
    return currentPostion_ >= 0 && static_cast<size_t>(currentPostion_) < data_.size() ? data_.size() - currentPostion_
                                                                                       : 0;
}

// A 10-byte packet gets 2 zero bytes, so padCount is 2, frameLength 13 and the whole frame 17
// bytes. The padding stays in data_, so encrypting the same packet again adds none and writes
// padCount 0.
std::vector<uint8_t> MISMessagePacket::encrypt() {
    uint8_t padCount = 0;
    while (data_.size() < kMinCiphertextLength) {
        data_.push_back(0);
        ++padCount;
    }
    while (data_.size() % 4 != 0) {
        data_.push_back(0);
        ++padCount;
    }
    // Counts the padCount byte and the ciphertext, but not its own four bytes.
    const uint64_t frameLength = static_cast<uint64_t>(data_.size()) + 1;
    std::vector<uint8_t> frame(kFrameHeaderLength + data_.size());
    frame[0] = static_cast<uint8_t>(frameLength >> 24);
    frame[1] = static_cast<uint8_t>(frameLength >> 16);
    frame[2] = static_cast<uint8_t>(frameLength >> 8);
    frame[3] = static_cast<uint8_t>(frameLength);
    frame[4] = padCount;
    std::memcpy(frame.data() + kFrameHeaderLength, data_.data(), data_.size());
    // Encrypts in place behind the header, which stays plain so that the length can be read before
    // decryption.
    xxtea_encrypt_bytes(frame.data() + kFrameHeaderLength, data_.size(), frameKey());
    return frame;
}

// The ciphertext length is worked out from the length argument, so the caller must pass exactly
// one frame: 17 bytes give 12 of ciphertext.
std::shared_ptr<MISMessagePacket> MISMessagePacket::decryptFromData(const uint8_t* frame, size_t length) {
    if (!frame || length < kFrameHeaderLength + kMinCiphertextLength) return nullptr;
    const size_t cipherLength = length - kFrameHeaderLength;
    if (cipherLength % 4 != 0) return nullptr;
    // frame[4] is padCount: the padding stays in the packet, no reader relies on it.
    auto packet = std::make_shared<MISMessagePacket>(
        std::vector<uint8_t>(frame + kFrameHeaderLength, frame + length));
    // Works on the packet's own copy; the caller's frame is left unchanged.
    xxtea_decrypt_bytes(packet->data_.data(), cipherLength, frameKey());
    return packet;
}

std::shared_ptr<MISMessagePacket> MISMessagePacket::decryptFromData(const std::vector<uint8_t>& frame) {
    return decryptFromData(frame.data(), frame.size());
}
