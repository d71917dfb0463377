// Arbitrary bytes read as the reply body of a school-notice command, as the pushed
// notice, or as a sent text-notice record, the way the session reads them: every decoder either reads inside
// the packet or stops quietly at its end, and every list it fills holds only whole
// entries.
#include "Data/Notices/MISMasterClassGroup.h"
#include "Data/Notices/MISMasterSchoolGroup.h"
#include "Data/Notices/MISTipsMessage.h"
#include "Protocol/MISMessagePacket.h"
#include "Protocol/Notices/MISDeleteNoticeProtocol.h"
#include "Protocol/Notices/MISMasterContactProtocol.h"
#include "Protocol/Notices/MISNoticeDetailProtocol.h"
#include "Protocol/Notices/MISNoticeMessageListProtocol.h"
#include "Protocol/Notices/MISNoticeMessageProtocol.h"
#include "Protocol/Notices/MISNoticeSendedMessageProtocol.h"
#include "Protocol/Notices/MISSendNoticeMessageProtocol.h"

#include <cstdlib>
#include <memory>

namespace {

void check(bool holds) {
    if (!holds) std::abort();
}

void run(uint8_t kind, MISMessagePacket& packet) {
    switch (kind % 8) {
    case 0: {
        MISMasterContactProtocol tree;
        tree.unpackFrom(packet);
        for (const auto& school : tree.groups) {
            check(school && school->flatGroups());
            for (const auto& group : *school->flatGroups()) check(group != nullptr);
        }
        break;
    }
    case 1: {
        MISSendNoticeMessageProtocol sent;
        sent.unpackFrom(packet);
        break;
    }
    case 2: {
        MISNoticeMessageListProtocol list;
        list.unpackFrom(packet);
        check(list.messages.size() <= 127);
        break;
    }
    case 3: {
        MISNoticeMessageProtocol push;
        push.unpackFrom(packet);
        break;
    }
    case 4: {
        MISNoticeSendedMessageProtocol list;
        list.unpackFrom(packet);
        check(list.messages.size() <= 127);
        break;
    }
    case 5: {
        MISNoticeDetailProtocol detail;
        detail.unpackFrom(packet);
        check(detail.noticeReceipts.size() <= 127 && detail.thumbUrl.size() == detail.imgUrl.size());
        break;
    }
    case 6: {
        MISTipsMessage tips;
        MISMessagePacket::readGuarded([&] { tips.read(packet); });
        break;
    }
    default: {
        MISDeleteNoticeProtocol deletion;
        deletion.unpackFrom(packet);
        for (const auto* results : {&deletion.originateResults, &deletion.terminateResults})
            for (const auto& entry : *results) check(entry.size() == 1);
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    MISMessagePacket packet(std::vector<uint8_t>(data + 1, data + size));
    run(data[0], packet);
    check(packet.currentPostion() >= 0 && size_t(packet.currentPostion()) <= packet.length());
    return 0;
}
