#include "Protocol/Notices/MISDeleteNoticeProtocol.h"

#include "Protocol/MISMessagePacket.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

void readResults(MISMessagePacket& packet, std::vector<MISDeleteNoticeProtocol::Result>& results) {
    const int32_t count = packet.readInt();
    for (int32_t i = 0; i < count; ++i) {
        const int64_t id = packet.readLong();
        const int8_t result = packet.readByte();
        results.push_back({{std::to_string(id), std::to_string(result)}});
    }
}

std::string idsText(const std::vector<int64_t>& ids) {
    std::string text = "[";
    for (size_t i = 0; i < ids.size(); ++i) text += (i ? ", " : "") + std::to_string(ids[i]);
    return text + "]";
}

std::string resultsText(const std::vector<MISDeleteNoticeProtocol::Result>& results) {
    std::string text = "[";
    for (size_t i = 0; i < results.size(); ++i) {
        text += i ? ", {" : "{";
        bool first = true;
        for (const auto& [id, result] : results[i]) {
            text += (first ? "" : ", ") + id + ": " + result;
            first = false;
        }
        text += "}";
    }
    return text + "]";
}

} // namespace

void MISDeleteNoticeProtocol::clientPackImpl(MISMessagePacket& packet) {
    packet.appendLong(zuqid);
    packet.appendIdList(originateMessageIDs);
    packet.appendIdList(terminateMessageIDs);
}

void MISDeleteNoticeProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    readResults(packet, originateResults);
    readResults(packet, terminateResults);
}

std::string MISDeleteNoticeProtocol::description() const {
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return std::string("<MISDeleteNoticeProtocol: ") + address + ">\nupload params\nzuqid: " + std::to_string(zuqid) +
           "\noriginateMessageIDs: " + idsText(originateMessageIDs) + "\noriginateResults: " +
           resultsText(originateResults) + "\nterminateMessageIDs: " + idsText(terminateMessageIDs) +
           "\nterminateResults: " + resultsText(terminateResults);
}
