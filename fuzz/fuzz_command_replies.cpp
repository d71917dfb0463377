// Arbitrary bytes read as the reply body of a sign-in or account command, the way
// the session reads them: every decoder either reads inside the packet or stops
// quietly at its end, and every list it fills holds only whole entries.
#include "Protocol/Account/MISHomePageTopicCountProtocol.h"
#include "Protocol/Account/MISPubAccountSearchProtocol.h"
#include "Protocol/Account/MISUserGetAdInfoProtocol.h"
#include "Protocol/Account/MISUserInfoGetProtocol.h"
#include "Protocol/Account/MISUserInfoUpdateNewProtocol.h"
#include "Protocol/MISMessagePacket.h"
#include "Protocol/SignIn/MISClientUpgradeCheckProtocol.h"
#include "Protocol/SignIn/MISNewVersionCheckProtocol.h"
#include "Protocol/SignIn/MISUserActiveProtocol.h"
#include "Protocol/SignIn/MISUserGetBySchoolEcCodeProtocol.h"
#include "Protocol/SignIn/MISUserLoginProtocol.h"

#include <cstdlib>
#include <memory>

namespace {
std::unique_ptr<MISProtocol> decoderFor(uint8_t kind) {
    switch (kind % 10) {
    case 0: return std::make_unique<MISUserActiveProtocol>();
    case 1: return std::make_unique<MISUserLoginProtocol>();
    case 2: return std::make_unique<MISClientUpgradeCheckProtocol>();
    case 3: return std::make_unique<MISNewVersionCheckProtocol>();
    case 4: return std::make_unique<MISUserGetBySchoolEcCodeProtocol>();
    case 5: return std::make_unique<MISUserInfoGetProtocol>();
    case 6: return std::make_unique<MISUserInfoUpdateNewProtocol>();
    case 7: return std::make_unique<MISHomePageTopicCountProtocol>();
    case 8: return std::make_unique<MISUserGetAdInfoProtocol>();
    default: return std::make_unique<MISPubAccountSearchProtocol>();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    MISMessagePacket packet(std::vector<uint8_t>(data + 1, data + size));
    auto decoder = decoderFor(data[0]);
    decoder->unpackFrom(packet);
    if (packet.currentPostion() < 0 || size_t(packet.currentPostion()) > packet.length()) std::abort();
    return 0;
}
