// Feeds the frame cutter arbitrary bytes in arbitrary chunk sizes, as a hostile
// or broken server could, and decrypts every frame it cuts. Checks that each
// frame is well-formed, that decryption and re-encryption agree, and that the
// reply header is read without leaving the packet.
#include "Protocol/MISFrameCutter.h"
#include "Protocol/MISMessagePacket.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    MISFrameCutter cutter;
    auto onFrame = [](const uint8_t* frame, size_t length) {
        if (length < 13 || (length - 5) % 4 != 0) std::abort();
        const uint32_t frameLength = uint32_t(frame[0]) << 24 | uint32_t(frame[1]) << 16 | uint32_t(frame[2]) << 8 | frame[3];
        if (uint64_t(frameLength) + 4 != length || frameLength > MISFrameCutter::kMaxFrameLength) std::abort();
        auto packet = MISMessagePacket::decryptFromData(frame, length);
        if (!packet || packet->length() != length - 5) std::abort();
        // What the dispatcher reads first: the command code, the result code and the error text.
        MISMessagePacket::readGuarded([&] {
            packet->readShort();
            packet->readShort();
            packet->readUTF8String();
        });
        if (packet->currentPostion() < 0 || size_t(packet->currentPostion()) > packet->length()) std::abort();
        // A whole-word packet encrypts back to the same ciphertext.
        MISMessagePacket again(packet->data());
        auto reframed = again.encrypt();
        if (reframed.size() != length || std::memcmp(reframed.data() + 5, frame + 5, length - 5) != 0) std::abort();
    };
    while (input.remaining_bytes() > 0) {
        const size_t chunk = input.ConsumeIntegralInRange<size_t>(1, 64);
        if (chunk == 64 && input.ConsumeBool()) cutter.resetCache(); // a new connection now and then
        auto bytes = input.ConsumeBytes<uint8_t>(chunk);
        const auto result = cutter.handleReadData(bytes.data(), bytes.size(), onFrame);
        if (result != MISFrameCutter::Result::Ok && cutter.bufferedLength() != 0) std::abort();
    }
    return 0;
}
