// Arbitrary bytes read as the body of a received chat command (pull reply, message
// push, message-tab push, system push, quick-reply answer, replied-to push, cloud
// session list, cloud history page or preview) or as one chat message record, the way
// the session reads them: every read stays inside the packet, a message list holds
// only whole records, and every text is UTF-8.
#include "Core/Utils.h"
#include "Data/Chat/MISChatMessageContext.h"
#include "Data/Chat/MISMessage.h"
#include "Platform/Clock.h"
#include "Protocol/Chat/MISNoticeMessageRepliedProtocol.h"
#include "Protocol/Chat/MISPullMessageProtocol.h"
#include "Protocol/Chat/MISPushChatMessageProtocol.h"
#include "Protocol/Chat/MISPushMessageProtocol.h"
#include "Protocol/Chat/MISPushSystemMessageProtocol.h"
#include "Protocol/Chat/MISReplyMessageProtocol.h"
#include "Protocol/Chat/MISSyncCloudMessageProtocol.h"
#include "Protocol/Chat/MISSyncMessageSessionProtocol.h"
#include "Protocol/MISData.h"
#include "Protocol/MISMessagePacket.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void checkMessages(const std::vector<std::shared_ptr<MISMessage>>& messages) {
    check(messages.size() <= 127);
    for (const auto& m : messages) {
        check(m != nullptr);
        check(MISData::isValidUTF8(m->mContent));
        const auto reply = static_cast<int64_t>(m->reply);
        check(reply >= 0 && reply <= 2);
        check(m->mRecvTime.has_value());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // Every run reads the same time, so a finding replays as it was found.
    platform::Clock::useManual(1700000000);
    MISMessagePacket packet(std::vector<uint8_t>(data + 1, data + size));
    // 0 to 5 and 7, 8: the bodies; 6 (and the rest): one record.
    switch (data[0] % 9) {
    case 0: {
        MISPullMessageProtocol body;
        body.unpackFrom(packet);
        checkMessages(body.messages);
        break;
    }
    case 1: {
        MISPushMessageProtocol body;
        body.unpackFrom(packet);
        checkMessages(body.messages);
        break;
    }
    case 2: {
        MISPushChatMessageProtocol body;
        body.unpackFrom(packet);
        check(body.messages.size() <= 127);
        for (const auto& context : body.messages) {
            check(context && MISData::isValidUTF8(context->content));
            // What is read is written back the same way, the time as 0.
            MISMessagePacket out;
            context->write(out);
            MISMessagePacket back(out.data());
            auto again = MISChatMessageContext::create();
            again->read(back);
            check(again->messageID == context->messageID && again->content == context->content &&
                  !again->date.has_value());
        }
        break;
    }
    case 3: {
        MISPushSystemMessageProtocol body;
        body.unpackFrom(packet);
        check(MISData::isValidUTF8(body.description()));
        break;
    }
    case 4: {
        MISReplyMessageProtocol body;
        body.unpackFrom(packet);
        break;
    }
    case 5: {
        MISNoticeMessageRepliedProtocol body;
        body.unpackFrom(packet);
        check(MISData::isValidUTF8(body.content));
        break;
    }
    case 7: {
        MISSyncMessageSessionProtocol body;
        const bool whole = body.unpackFrom(packet);
        // A list is there only when read whole: a body cut short has no group list.
        if (!whole) check(!body.groupSessions.has_value());
        size_t ids = 0;
        for (const auto* list : {&body.personSessions, &body.classSessions, &body.groupSessions})
            if (*list)
                for (const auto& session : **list) ids += session.size();
        check(ids * 8 <= packet.length());
        break;
    }
    case 8: {
        MISSyncCloudMessageProtocol body;
        body.unpackFrom(packet);
        checkMessages(body.messages);
        check(body.sessionIndex >= INT32_MIN && body.sessionIndex <= INT32_MAX);
        break;
    }
    default: {
        auto message = MISMessage::create();
        MISMessagePacket::readGuarded([&] { message->read(packet); });
        check(MISData::isValidUTF8(message->mContent));
        break;
    }
    }
    check(packet.currentPostion() >= 0 && size_t(packet.currentPostion()) <= packet.length());
    return 0;
}
