/*
 * Writes a request to delete sent and received notices, reads the reply's results, and names the
 * notices concerned so that a reply can be matched to its request. Sent and received ids stay in
 * separate lists throughout, and the order sent first, then received holds for packing, unpacking
 * and naming. Names come from the requested ids and the result ids together, so the same code
 * serves an object that holds only a request or only a reply.
 */
#include "Protocol/Notices/MISDeleteNoticeProtocol.h"

#include "Protocol/MISMessagePacket.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>

namespace {

// Appends to the given list without clearing it, so results already there stay in front. A count
// of 0 or less reads no pairs.
void readResults(MISMessagePacket& packet, std::vector<MISDeleteNoticeProtocol::Result>& results) {
    const int32_t count = packet.readInt();
    for (int32_t i = 0; i < count; ++i) {
        const int64_t id = packet.readLong();
        const int8_t result = packet.readByte();
        // The int8 is promoted to int here, so the text is a number and not a character: the byte
        // 0xFF becomes "-1".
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

// The ids asked, and those the results answer for, in order.
std::vector<int64_t> idsNamed(std::vector<int64_t> ids, const std::vector<MISDeleteNoticeProtocol::Result>& results) {
    for (const auto& result : results)
        for (const auto& [id, outcome] : result) {
            int64_t value = 0;
            const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), value);
            // The whole key must parse as a decimal int64; a key such as "12x" or an empty one is
            // passed over.
            if (error == std::errc() && end == id.data() + id.size()) ids.push_back(value);
        }
    std::sort(ids.begin(), ids.end());
    // Only neighbouring duplicates are removed, hence the sort before: ids 5, 3 with a result for
    // 3 become 3, 3, 5 and then 3, 5.
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

} // namespace

std::vector<std::string> MISDeleteNoticeProtocol::answerNames() const {
    std::vector<std::string> names;
    for (int64_t id : idsNamed(originateMessageIDs, originateResults)) names.push_back("sent " + std::to_string(id));
    for (int64_t id : idsNamed(terminateMessageIDs, terminateResults))
        names.push_back("received " + std::to_string(id));
    return names;
}

std::string MISDeleteNoticeProtocol::answerName() const {
    // The lists are sorted, so this is the lowest sent id, or the lowest received id when there
    // are no sent ones.
    const auto names = answerNames();
    return names.empty() ? std::string() : names.front();
}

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
