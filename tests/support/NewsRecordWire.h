#pragma once
// A chat record carrying a news item, as the server writes it in a pull or a history
// page: message id, sender, receiver type and id, content kind, time, the news JSON as
// a length and its bytes, then no receivers and no reply state. For the benchmarks and
// fuzz targets that read such records at their largest.
#include "Data/Chat/MISMessage.h"
#include "Protocol/MISMessagePacket.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

inline std::vector<uint8_t> newsRecord(const std::string& content, int64_t sender) {
    MISMessagePacket p;
    p.appendLong(9001);
    p.appendLong(sender);
    p.appendByte(0);
    p.appendLong(0);
    p.appendInt(static_cast<int32_t>(MISMessageContentType::News));
    p.appendLong(1600000000000);
    p.appendInt(static_cast<int32_t>(content.size()));
    p.appendData(reinterpret_cast<const uint8_t*>(content.data()), content.size());
    p.appendByte(0);
    p.appendByte(0);
    return p.data();
}

} // namespace testsupport
