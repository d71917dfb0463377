#include "Protocol/MISFrameCutter.h"

namespace {

// The big-endian length at `p` from the `available` bytes there; missing
// low-order bytes count as 0.
uint32_t frameLengthAt(const uint8_t* p, size_t available) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = (value << 8) | (i < available ? p[i] : 0u);
    return value;
}

MISFrameCutter::Result check(uint32_t frameLength) {
    if (frameLength < MISFrameCutter::kMinFrameLength) return MISFrameCutter::Result::FrameTooShort;
    if (frameLength > MISFrameCutter::kMaxFrameLength) return MISFrameCutter::Result::FrameTooLong;
    if ((frameLength - 1) % 4 != 0) return MISFrameCutter::Result::CiphertextNotWords;
    return MISFrameCutter::Result::Ok;
}

} // namespace

MISFrameCutter::Result MISFrameCutter::handleReadData(const uint8_t* bytes, size_t length,
                                                      const FrameHandler& onFrame) {
    if (failure_ != Result::Ok) return failure_;
    if (!bytes || length == 0) return Result::Ok;

    // With nothing buffered, frames are cut straight from the chunk and only the
    // tail is kept; otherwise the chunk joins the buffered bytes.
    const bool fromChunk = bufferData_.empty();
    if (!fromChunk) bufferData_.insert(bufferData_.end(), bytes, bytes + length);
    const uint8_t* begin = fromChunk ? bytes : bufferData_.data();
    const uint8_t* end = fromChunk ? bytes + length : bufferData_.data() + bufferData_.size();

    const uint8_t* p = begin;
    for (;;) {
        const size_t available = static_cast<size_t>(end - p);
        curPacketLength_ = frameLengthAt(p, available);
        if (available < 4) break;
        const Result verdict = check(curPacketLength_);
        if (verdict != Result::Ok) {
            failure_ = verdict;
            bufferData_.clear();
            bufferData_.shrink_to_fit();
            return verdict;
        }
        // 64-bit sum: a length near 2^32 cannot wrap (and is refused above anyway).
        const uint64_t frameSize = static_cast<uint64_t>(curPacketLength_) + 4;
        if (available < frameSize) break;
        onFrame(p, static_cast<size_t>(frameSize));
        p += frameSize;
    }

    if (fromChunk) {
        bufferData_.assign(p, end);
    } else {
        bufferData_.erase(bufferData_.begin(), bufferData_.begin() + (p - begin));
    }
    return Result::Ok;
}

void MISFrameCutter::resetCache() {
    bufferData_.clear();
    bufferData_.shrink_to_fit();
    curPacketLength_ = 0;
    failure_ = Result::Ok;
}

const char* MISFrameCutter::describe(Result result) {
    switch (result) {
    case Result::Ok: return "ok";
    case Result::FrameTooShort: return "frame length below 9";
    case Result::CiphertextNotWords: return "ciphertext not a multiple of 4 bytes";
    case Result::FrameTooLong: return "frame length above 16 MiB";
    }
    return "unknown";
}
