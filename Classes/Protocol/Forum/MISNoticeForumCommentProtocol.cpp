/*
 * Decodes a pushed comment notice.
 */
#include "Protocol/Forum/MISNoticeForumCommentProtocol.h"

#include "Protocol/Forum/MISForumRecords.h"

void MISNoticeForumCommentProtocol::clientUnpackImpl(MISMessagePacket& packet) { noticeWithPack(packet); }

void MISNoticeForumCommentProtocol::noticeWithPack(MISMessagePacket& packet) {
    // Assigned only once the reader returns, so a throw keeps the previous value.
    notice = MISForumRecords::readCommentNotice(packet);
}
