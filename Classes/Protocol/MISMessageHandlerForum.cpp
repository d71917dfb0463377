// The forum and forum-notice commands of MISMessageHandler.
#include "Protocol/MISMessageHandler.h"

#include "Protocol/MISMessagePacket.h"

namespace {
// Notices of each kind asked for by one pull.
constexpr int8_t kPullNoticeCount = 10;
} // namespace

void MISMessageHandler::pullUnReadNotice() {
    auto packet = requestPacket("pullUnReadNotice");
    if (!packet) return;
    packet->appendByte(kPullNoticeCount); // topic notices
    packet->appendByte(kPullNoticeCount); // comment notices
    sendPacket(*packet);
}

// Completed with the forum commands and the forum notices.
void MISMessageHandler::processRequestForumList(const Packet&) {}
void MISMessageHandler::processForumBrowse(const Packet&) {}
void MISMessageHandler::processPublicTopic(const Packet&) {}
void MISMessageHandler::processPublicComment(const Packet&) {}
void MISMessageHandler::processDeleteTopic(const Packet&) {}
void MISMessageHandler::processDeleteComment(const Packet&) {}
void MISMessageHandler::processUserPageBrowser(const Packet&) {}
void MISMessageHandler::processChangeForumBgImage(const Packet&) {}
void MISMessageHandler::processGetTopic(const Packet&) {}
void MISMessageHandler::processChangeHomePageBgImage(const Packet&) {}
void MISMessageHandler::processNoticeForumComment(const Packet&) {}
void MISMessageHandler::processNoticeForumTopic(const Packet&) {}
void MISMessageHandler::processReceiveNotice(const Packet&) {}
void MISMessageHandler::processPullUnReadNotice(const Packet&) {}
