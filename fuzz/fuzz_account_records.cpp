// Arbitrary bytes read as a list of account records (EC codes, classes, parents),
// the way a reply decoder reads them: every record either reads inside the packet
// or stops quietly at its end.
#include "Data/Contacts/MISContactClassInfo.h"
#include "Data/Contacts/MISContactParentInfo.h"
#include "Data/Contacts/SchoolEcCodeInfo.h"
#include "Protocol/MISMessagePacket.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t kind = data[0] % 3;
    MISMessagePacket packet(std::vector<uint8_t>(data + 1, data + size));
    MISMessagePacket::readGuarded([&] {
        // At most one record per byte: every record takes at least one byte.
        for (size_t i = 0; i < size && packet.remaining() > 0; ++i) {
            if (kind == 0) SchoolEcCodeInfo().clientUnpackImpl(packet);
            else if (kind == 1) MISContactClassInfo().clientUnpackImpl(packet);
            else MISContactParentInfo().clientUnpackImpl(packet);
        }
    });
    if (packet.currentPostion() < 0 || size_t(packet.currentPostion()) > packet.length()) std::abort();
    return 0;
}
