// Arbitrary bytes read as the body of a reply or push of the sending side of chat
// (acknowledgement, the two delivery reports, group-send status, the second send
// format's reply, deletion results, notification window, smart silent, red-flower
// count and records), the way the session reads them: every read stays inside the
// packet, a list holds only what was read, texts are UTF-8 and parallel lists stay
// parallel.
#include "Data/Chat/MISMessageStatus.h"
#include "Protocol/Chat/MISChatMessageProtocol.h"
#include "Protocol/Chat/MISDeleteMessageProtocol.h"
#include "Protocol/Chat/MISGetMessageNoticeTimeProtocol.h"
#include "Protocol/Chat/MISGetMessageSmartSilentProtocol.h"
#include "Protocol/Chat/MISMassMessageStatusProtocol.h"
#include "Protocol/Chat/MISNoticeMessageReceivedProtocol.h"
#include "Protocol/Chat/MISNoticeMessageSentProtocol.h"
#include "Protocol/Chat/MISSafflowerCountProtocol.h"
#include "Protocol/Chat/MISSafflowerRecordsProtocol.h"
#include "Protocol/Chat/MISSendMessageProtocol.h"
#include "Protocol/MISData.h"
#include "Protocol/MISMessagePacket.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    MISMessagePacket packet(std::vector<uint8_t>(data + 1, data + size));
    switch (data[0] % 10) {
    case 0: {
        MISSendMessageProtocol body;
        body.unpackFrom(packet);
        check(body.terminateMessageIDs.size() <= 32767);
        break;
    }
    case 1: {
        MISNoticeMessageSentProtocol body;
        body.unpackFrom(packet);
        break;
    }
    case 2: {
        MISNoticeMessageReceivedProtocol body;
        body.unpackFrom(packet);
        break;
    }
    case 3: {
        MISMassMessageStatusProtocol body;
        body.unpackFrom(packet);
        for (const auto& line : body.status) {
            check(line && MISData::isValidUTF8(line->content));
            check(line->isReply >= 0 && line->isReply <= 2);
        }
        break;
    }
    case 4: {
        MISChatMessageProtocol body;
        body.unpackFrom(packet);
        check(body.terminateMessageIDs.size() <= 32767);
        check(MISData::isValidUTF8(body.status));
        check(MISData::isValidUTF8(body.clientUnpackDescription()));
        break;
    }
    case 5: {
        MISDeleteMessageProtocol body;
        body.unpackFrom(packet);
        break;
    }
    case 6: {
        MISGetMessageNoticeTimeProtocol body;
        body.unpackFrom(packet);
        break;
    }
    case 7: {
        MISGetMessageSmartSilentProtocol body;
        body.unpackFrom(packet);
        break;
    }
    case 8: {
        MISSafflowerCountProtocol body;
        body.unpackFrom(packet);
        break;
    }
    default: {
        MISSafflowerRecordsProtocol body;
        body.unpackFrom(packet);
        check(body.contents.size() == body.dates.size());
        check(body.contents.size() <= 127);
        for (const auto& text : body.contents) check(MISData::isValidUTF8(text));
        break;
    }
    }
    check(packet.currentPostion() >= 0 && size_t(packet.currentPostion()) <= packet.length());
    return 0;
}
