#pragma once
// The flower count (0x210B, answered by 0x210C), the kind the road's tests ask most: which
// parents the server was asked about, what the session announced, and an answer's body.
#include "Protocol/SessionTestSupport.h"

#include "Protocol/Chat/MISSafflowerCountProtocol.h"

#include <any>
#include <memory>
#include <string>
#include <vector>

namespace flowercountwire {

inline constexpr int16_t kCount = 0x210B;
inline constexpr int16_t kCountReply = 0x210C;

// The parents whose counts the server was asked for, in order.
inline std::vector<int64_t> parentsAsked(const testsupport::FakeMessageServer& server) {
    std::vector<int64_t> parents;
    for (const auto& r : server.requestsWithCode(kCount)) parents.push_back(r.body()->readLong());
    return parents;
}

// The counts announced, as "parent:count".
inline std::vector<std::string> countsShown(const std::vector<platform::Notification>& posted) {
    std::vector<std::string> shown;
    for (const auto& n : posted) {
        if (n.name != MISNotifyMISSafflowerCount) continue;
        auto body = std::any_cast<std::shared_ptr<MISSafflowerCountProtocol>>(n.object);
        shown.push_back(std::to_string(body->parentID) + ":" + std::to_string(body->totalCount));
    }
    return shown;
}

// An answer's body: the count.
inline std::vector<uint8_t> countBody(int32_t n) {
    return sessiontest::bytesOf([&](MISMessagePacket& p) { p.appendInt(n); });
}

} // namespace flowercountwire
