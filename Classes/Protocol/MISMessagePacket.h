#pragma once
// One packet of the message protocol: a byte buffer that writers append to and
// readers consume through a cursor. Request packets begin with the command code
// and the protocol version; reply and push packets with the command code and a
// result code. encrypt() / decryptFromData() turn a packet into a frame and back.
//
// Reads are bounds-checked: a read whose bytes are not all in the packet throws
// MISData::RangeError and leaves the cursor where it was. Decoders run inside
// readGuarded(), which turns that into a quiet stop.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class MISMessagePacket {
public:
    MISMessagePacket() = default;
    explicit MISMessagePacket(std::vector<uint8_t> bytes) : data_(std::move(bytes)) {}

    static std::shared_ptr<MISMessagePacket> create();
    // A packet over a copy of the bytes, cursor 0.
    static std::shared_ptr<MISMessagePacket> initWithData(const std::vector<uint8_t>& bytes);
    static std::shared_ptr<MISMessagePacket> initWithData(const uint8_t* bytes, size_t length);

    // The protocol version written into every request header; 0 until set. Only the
    // first call takes effect, for the life of the process.
    static void setPacketVersion(double version);
    static double PacketVersion();

    // A new request packet: the command code, then the version when it is above 0.
    static std::shared_ptr<MISMessagePacket> packetFromCommand(int16_t commandCode);
    // The bytes in a packet with the cursor after a leading int32 (nullptr when
    // they are too short for it).
    static std::shared_ptr<MISMessagePacket> packetDecodeFromData(const std::vector<uint8_t>& bytes);

    // ---- writers: append to the end; true, except for a string that does not fit ----
    bool appendByte(int8_t value);
    bool appendShort(int16_t value);
    bool appendInt(int32_t value);
    bool appendLong(int64_t value);
    bool appendDouble(double value);
    // A string whose UTF-8 form does not fit the 16-bit count is not written: false,
    // and the packet keeps that it lacks a field (hasRefusedField).
    bool appendUTF8String(std::string_view string);
    bool appendData(const std::vector<uint8_t>& bytes);
    bool appendData(const uint8_t* bytes, size_t length);
    // An int32 count, then that many int64 ids (as many as the count can tell).
    bool appendIdList(const std::vector<int64_t>& ids);
    // Whether a string field was refused: the packet does not hold its request as
    // asked, and the transport never sends it.
    bool hasRefusedField() const { return refusedField_; }

    // ---- readers: the value at the cursor, which moves past it ----
    int8_t readByte();
    int16_t readShort();
    int32_t readInt();
    int64_t readLong();
    double readDouble();
    // Empty for the count 0, else the bytes as UTF-8 with each ill-formed piece
    // replaced by U+FFFD (MISData::decodeUTF8): always a text. The cursor moves by 2 + L.
    std::optional<std::string> readUTF8String();
    // The same, as a plain text.
    std::string readUTF8StringOrEmpty();
    // Moves the cursor past a string field as readUTF8String does, decoding nothing.
    void skipUTF8String();
    // The next n bytes; a negative n is out of range.
    std::vector<uint8_t> readData(int32_t n);
    // The next n bytes where they lie in the packet, not copied: valid while the packet
    // lives unchanged. For reading a long field once (decoding it, or passing over it).
    std::string_view readView(int32_t n);

    // Runs `reads`; when one of them runs past the end of the packet, stops there
    // quietly and returns false. Every value read before keeps what it was given.
    static bool readGuarded(const std::function<void()>& reads);

    int32_t currentPostion() const { return currentPostion_; }
    // Puts the cursor back where it was (a currentPostion() read before): a reader that
    // looked ahead (which request a reply answers) leaves the packet as it found it.
    void rewindTo(int32_t position);
    // Bytes not yet read.
    size_t remaining() const;
    size_t length() const { return data_.size(); }
    // The packet's bytes (for the transport and for writing them out).
    const std::vector<uint8_t>& data() const { return data_; }

    // ---- frames ----
    // The complete frame: 32-bit big-endian frameLength, padCount, ciphertext. Pads
    // this packet's own buffer with zero bytes to at least 8 bytes and a multiple
    // of 4 first; the packet keeps its (padded) plain bytes.
    std::vector<uint8_t> encrypt();
    // The packet in one whole frame (frameLength field included), decrypted,
    // cursor 0; it keeps the zero padding at its end. nullptr for bytes that are no
    // frame: fewer than 13, or a ciphertext that is not whole 32-bit words.
    static std::shared_ptr<MISMessagePacket> decryptFromData(const uint8_t* frame, size_t length);
    static std::shared_ptr<MISMessagePacket> decryptFromData(const std::vector<uint8_t>& frame);

    // Frame layout.
    static constexpr size_t kFrameHeaderLength = 5;   // frameLength + padCount
    static constexpr size_t kMinCiphertextLength = 8; // two words at least

private:
    std::vector<uint8_t> data_;
    int32_t currentPostion_ = 0;
    bool refusedField_ = false;
};
