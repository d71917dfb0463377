/*
 * Decodes the forum list reply, leaving each record to the reader in MISForumRecords.
 */
#include "Protocol/Forum/MISForumListProtocol.h"

#include "Protocol/Forum/MISForumRecords.h"
#include "Protocol/MISMessagePacket.h"

void MISForumListProtocol::clientUnpackImpl(MISMessagePacket& packet) {
    // A repeated decode replaces the earlier list.
    forums.clear();
    const int32_t count = packet.readInt();
    for (int32_t i = 0; i < count; ++i) forums.push_back(forumUnpackImpl(packet));
}

std::shared_ptr<MISForum> MISForumListProtocol::forumUnpackImpl(MISMessagePacket& packet) {
    return MISForumRecords::readForum(packet);
}
