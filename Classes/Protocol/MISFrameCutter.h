#pragma once
// The read side of the frame layer: collects the bytes a connection delivers and
// cuts complete frames (32-bit big-endian frameLength, then frameLength bytes)
// off the front, in arrival order. MISTCPHandler owns one and feeds it from its
// socket delegate queue; it is not thread-safe on its own.
//
// A frame no conforming server sends (frameLength below 9, a ciphertext that is
// not whole 32-bit words, or frameLength above 16 MiB) is a protocol error: it
// is reported as soon as its length field is complete, the buffer is dropped,
// and nothing more is delivered until resetCache() (a new connection).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class MISFrameCutter {
public:
    enum class Result {
        Ok,
        FrameTooShort,         // frameLength below kMinFrameLength
        CiphertextNotWords,    // frameLength - 1 not a multiple of 4
        FrameTooLong,          // frameLength above kMaxFrameLength
    };

    // One whole frame, its length field included. The bytes are valid only during the call.
    using FrameHandler = std::function<void(const uint8_t* frame, size_t length)>;

    static constexpr uint32_t kMinFrameLength = 9;                // padCount + two cipher words
    static constexpr uint32_t kMaxFrameLength = 16u * 1024 * 1024; // 16 MiB

    // Appends the chunk and hands every frame completed by it to `onFrame`, in order.
    // Frames before a bad length field are still delivered. The handler must not
    // call back into this cutter.
    Result handleReadData(const uint8_t* bytes, size_t length, const FrameHandler& onFrame);

    // Empties the buffer and clears a protocol error (a new connection starts at its first byte).
    void resetCache();

    // frameLength of the frame at the head of the buffer (missing low-order bytes of
    // an incomplete length field count as 0).
    uint32_t curPacketLength() const { return curPacketLength_; }
    size_t bufferedLength() const { return bufferData_.size(); }
    // The protocol error that stopped this buffer, or Ok.
    Result failure() const { return failure_; }

    static const char* describe(Result result);

private:
    std::vector<uint8_t> bufferData_;
    uint32_t curPacketLength_ = 0;
    Result failure_ = Result::Ok;
};
