// Runs arbitrary sequences of reads, the way reply decoders do, over arbitrary
// packets. Every read either succeeds inside the packet or stops with the range
// error; the cursor never leaves the packet.
#include "Protocol/MISData.h"
#include "Protocol/MISMessagePacket.h"
#include "Protocol/MISProtocol.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

namespace {

// A list decoder driven by counts taken from the packet itself.
class ListReply : public MISProtocol {
public:
    std::vector<std::pair<int64_t, std::optional<std::string>>> entries;
    void clientUnpackImpl(MISMessagePacket& p) override {
        p.readShort();
        const int32_t count = p.readInt();
        // The count comes from the packet and is not checked first: a negative one runs no pass,
        // and one too large ends at the first read that goes past the end.
        for (int32_t i = 0; i < count; ++i) {
            const int64_t id = p.readLong();
            auto name = p.readUTF8String();
            const int32_t blob = p.readInt();
            p.readData(blob);
            // Added only after the id, name and blob have all been read, so an entry cut off by
            // the packet's end is never kept.
            entries.emplace_back(id, std::move(name));
        }
    }
};

// A cursor equal to the length is allowed: it means everything has been read.
void checkCursor(const MISMessagePacket& p) {
    if (p.currentPostion() < 0 || size_t(p.currentPostion()) > p.length()) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const auto script = input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange<size_t>(0, 64));
    const auto bytes = input.ConsumeRemainingBytes<uint8_t>();

    MISMessagePacket packet(bytes);
    size_t s = 0;
    // Builds an operand from up to four script bytes, high byte first: 01 02 at the script's end
    // gives 258, FF FF FF FF gives -1, and a used-up script gives 0. The shift is unsigned so that
    // high bits don't overflow a signed value.
    auto arg = [&]() -> int32_t {
        int32_t v = 0;
        for (int i = 0; i < 4 && s < script.size(); ++i) v = int32_t(uint32_t(v) << 8 | script[s++]);
        return v;
    };
    while (s < script.size()) {
        const uint8_t op = script[s++] % 9;
        // The guard ends only this operation on a range error, so the next one runs from wherever
        // the cursor was left.
        MISMessagePacket::readGuarded([&] {
            switch (op) {
            case 0: packet.readByte(); break;
            case 1: packet.readShort(); break;
            case 2: packet.readInt(); break;
            case 3: packet.readLong(); break;
            case 4: packet.readDouble(); break;
            case 5: {
                auto text = packet.readUTF8String();
                if (text && !MISData::isValidUTF8(*text)) std::abort();
                break;
            }
            case 6: {
                const int32_t n = arg();
                const int32_t before = packet.currentPostion();
                auto out = packet.readData(n);
                // Reached only if the read returned, so a negative length must already have
                // stopped inside it.
                if (n < 0 || out.size() != size_t(n) || packet.currentPostion() != before + n) std::abort();
                break;
            }
            case 7: { // the buffer operations at any offset
                uint32_t consumed = 0;
                const int32_t offset = arg();
                MISData::readUTF8String(packet.data(), offset, consumed);
                // An offset past the end must stop in the read too: returning aborts here even
                // with nothing consumed.
                if (uint64_t(offset) + consumed > packet.length()) std::abort();
                break;
            }
            case 8: MISData::readLong(packet.data(), arg()); break;
            }
        });
        checkCursor(packet);
    }

    // A new packet, because the script has moved the first one's cursor.
    MISMessagePacket fresh(bytes);
    ListReply reply;
    reply.unpackFrom(fresh);
    checkCursor(fresh);
    if (reply.entries.size() > bytes.size()) std::abort();
    return 0;
}
