#include "Protocol/Forum/MISForumRecords.h"

#include "Core/Utils.h"
#include "Data/Forum/MISComment.h"
#include "Data/Forum/MISForum.h"
#include "Data/Forum/MISForumTopic.h"
#include "Data/Forum/MISNotice.h"
#include "Protocol/MISMessagePacket.h"

#include <string>
#include <vector>

namespace MISForumRecords {

namespace {
std::string text(MISMessagePacket& packet) { return packet.readUTF8String().value_or(""); }
} // namespace

std::shared_ptr<MISForum> readForum(MISMessagePacket& packet) {
    auto forum = MISForum::create();
    forum->forumId = packet.readLong();
    forum->forumName = text(packet);
    forum->lastSpeaker = packet.readLong();
    forum->lastSpeakerName = text(packet);
    forum->lastSpeakerAvatarURL = text(packet);
    forum->lastContent = text(packet);
    forum->backgroundImage = text(packet);
    forum->role = packet.readInt();
    forum->commentLimit = packet.readInt();
    return forum;
}

std::shared_ptr<MISForumTopic> readBriefTopic(MISMessagePacket& packet) {
    auto topic = MISForumTopic::create();
    topic->aId = packet.readLong();
    topic->oper = packet.readByte();
    const int32_t count = packet.readInt();
    if (count > 0) {
        // Each comment is read before it is kept: a list never grows past the packet.
        auto comments = std::make_shared<std::vector<std::shared_ptr<MISComment>>>();
        for (int32_t i = 0; i < count; ++i) comments->push_back(readBriefComment(packet));
        topic->setComments(std::move(comments));
    }
    return topic;
}

std::shared_ptr<MISComment> readBriefComment(MISMessagePacket& packet) {
    auto comment = MISComment::create();
    comment->aId = packet.readLong();
    comment->oper = packet.readByte();
    return comment;
}

std::shared_ptr<MISForumTopic> readFullTopic(MISMessagePacket& packet) {
    auto topic = MISForumTopic::create();
    topic->aId = packet.readLong();
    topic->type = packet.readByte();
    topic->author = packet.readLong();
    topic->authorName = text(packet);
    topic->authorURL = text(packet);
    topic->setContent(text(packet));
    topic->imgCount = packet.readByte();
    if (topic->imgCount > 0) {
        std::vector<std::string> thumbs, pictures;
        for (int i = 0; i < topic->imgCount; ++i) {
            thumbs.push_back(text(packet));
            pictures.push_back(text(packet));
        }
        topic->thumbUrl = std::move(thumbs);
        topic->imgUrl = std::move(pictures);
    }
    topic->time = dateFromTimeText(text(packet));
    const int32_t count = packet.readInt();
    if (count > 0) {
        auto comments = std::make_shared<std::vector<std::shared_ptr<MISComment>>>();
        for (int32_t i = 0; i < count; ++i) comments->push_back(readFullComment(packet));
        topic->setComments(std::move(comments));
    }
    topic->forumId = packet.readLong();
    return topic;
}

std::shared_ptr<MISComment> readFullComment(MISMessagePacket& packet) {
    auto comment = MISComment::create();
    comment->aId = packet.readLong();
    comment->author = packet.readLong();
    comment->authorName = text(packet);
    comment->replyID = packet.readLong();
    comment->replier = packet.readLong();
    comment->replyName = text(packet);
    comment->content = text(packet);
    comment->time = dateFromTimeText(text(packet));
    return comment;
}

std::shared_ptr<MISNotice> readCommentNotice(MISMessagePacket& packet) {
    auto notice = MISNotice::create();
    notice->followerID = packet.readLong();
    notice->followerName = text(packet);
    notice->followerAvatarURL = text(packet);
    notice->forumID = packet.readLong();
    notice->topicID = packet.readLong();
    notice->topicWithGfx = packet.readByte();
    notice->topicContent = text(packet);
    notice->commentID = packet.readLong();
    notice->commentAuthorID = packet.readLong();
    notice->commentAuthorName = text(packet);
    notice->replyID = packet.readLong();
    notice->content = text(packet);
    notice->date = dateFromMilliseconds(packet.readLong());
    return notice;
}

std::shared_ptr<MISNotice> readTopicNotice(MISMessagePacket& packet) {
    auto notice = MISNotice::create();
    notice->forumID = packet.readLong();
    notice->topicID = packet.readLong();
    return notice;
}

std::optional<platform::Date> dateFromTimeText(std::string_view text) { return Utils::dateFromString(text, kTimeFormat); }

platform::Date dateFromMilliseconds(int64_t ms) {
    // Integer division truncates toward zero, whole seconds only.
    return platform::Date{static_cast<double>(ms / 1000)};
}

} // namespace MISForumRecords
