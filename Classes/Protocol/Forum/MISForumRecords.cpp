/*
 * Turns the wire form of forums, topics, comments and notices into new objects, reading fields
 * strictly in the order sent because nothing on the wire names them. The fill functions write into
 * an existing comment, so readComments can reuse objects and the single-comment readers share the
 * same field order. readComments returns a list or nullptr, and the topic readers set the list
 * only in the first case. The readers share the packet's cursor, so each must consume its whole
 * record for the next read to start in the right place.
 */
#include "Protocol/Forum/MISForumRecords.h"

#include "Core/Utils.h"
#include "Data/Forum/MISComment.h"
#include "Data/Forum/MISForum.h"
#include "Data/Forum/MISForumTopic.h"
#include "Data/Forum/MISNotice.h"
#include "Protocol/MISMessagePacket.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace MISForumRecords {

namespace {
// A text that gives no value becomes an empty string, so callers have no optional to handle.
std::string text(MISMessagePacket& packet) { return packet.readUTF8String().value_or(""); }
// A comment's text and the names it shows, their start kept (MISComment's bounds).
std::string commentText(MISMessagePacket& packet) {
    return Utils::utf16Prefix(text(packet), MISComment::kMaxContentLength);
}
// Cut by UTF-16 length; forum names and topic author names are read with text() instead and are
// not cut here.
std::string commentName(MISMessagePacket& packet) { return Utils::utf16Prefix(text(packet), MISComment::kMaxNameLength); }

void fillBriefComment(MISMessagePacket& packet, MISComment& comment) {
    comment.aId = packet.readLong();
    comment.oper = packet.readByte();
}

// Assigns the same fields on each call, which is what lets readComments refill a dropped comment;
// a field added here must be assigned unconditionally too.
void fillFullComment(MISMessagePacket& packet, MISComment& comment) {
    comment.aId = packet.readLong();
    comment.author = packet.readLong();
    comment.authorName = commentName(packet);
    comment.replyID = packet.readLong();
    comment.replier = packet.readLong();
    comment.replyName = commentName(packet);
    comment.content = commentText(packet);
    comment.time = dateFromTimeText(text(packet));
}

// The comments a topic keeps of the `count` records at the cursor: the newest
// MISForumTopic::kMaxComments by id, in the order read. Every record is read, so the
// cursor ends past the list; a record is read whole before it is kept, so a list never
// grows past the packet; none when the count is 0 or less. A record not kept is read
// into the one let go before it, so a long list costs no allocation per record.
MISForumTopic::Comments readComments(MISMessagePacket& packet, MISForumTopic& topic,
                                     void (*fill)(MISMessagePacket&, MISComment&)) {
    const int32_t count = packet.readInt();
    // Leaves `commentsCut` untouched, and the nullptr tells the topic readers not to call
    // setComments.
    if (count <= 0) return nullptr;
    // (comment, position read); the heap's front is the oldest kept.
    using Kept = std::pair<std::shared_ptr<MISComment>, int32_t>;
    std::vector<Kept> kept;
    // The standard heap puts at the front the element that sorts last under this comparison, so
    // "newer first" yields the oldest on top. Of equal ids, the one read earlier counts as older.
    const auto newer = [](const Kept& a, const Kept& b) {
        return a.first->aId != b.first->aId ? a.first->aId > b.first->aId : a.second > b.second;
    };
    std::shared_ptr<MISComment> read;
    for (int32_t i = 0; i < count; ++i) {
        // Null on the first pass and after a move into `kept`; once the limit is reached it holds
        // the comment just dropped or rejected, and is refilled.
        if (!read) read = MISComment::create();
        fill(packet, *read);
        if (kept.size() < MISForumTopic::kMaxComments) {
            kept.emplace_back(std::move(read), i);
            std::push_heap(kept.begin(), kept.end(), newer);
        } else if (read->aId > kept.front().first->aId) {
            // With a limit of 2 and ids 5, 9, 7, the front is 5 when 7 arrives: 5 moves to the
            // back, 7 takes its slot with position 2, and 5 becomes the object for the next read.
            // An id equal to the oldest kept does not enter.
            std::pop_heap(kept.begin(), kept.end(), newer);
            std::swap(kept.back().first, read);
            kept.back().second = i;
            std::push_heap(kept.begin(), kept.end(), newer);
        }
    }
    topic.commentsCut = static_cast<size_t>(count) > kept.size();
    // Heap order is not reply order; sorting by position restores it, giving 9, 7 in the example
    // above.
    std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.second < b.second; });
    auto comments = std::make_shared<std::vector<std::shared_ptr<MISComment>>>();
    comments->reserve(kept.size());
    for (auto& [comment, position] : kept) comments->push_back(std::move(comment));
    return comments;
}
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
    if (auto comments = readComments(packet, *topic, fillBriefComment)) topic->setComments(std::move(comments));
    return topic;
}

std::shared_ptr<MISComment> readBriefComment(MISMessagePacket& packet) {
    auto comment = MISComment::create();
    fillBriefComment(packet, *comment);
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
    // The count is a signed byte: 0x80 and above read as negative, so no pairs are read and both
    // link lists stay unset.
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
    if (auto comments = readComments(packet, *topic, fillFullComment)) topic->setComments(std::move(comments));
    // Comes after the comments on the wire, which is why readComments must read even the records
    // it drops.
    topic->forumId = packet.readLong();
    return topic;
}

std::shared_ptr<MISComment> readFullComment(MISMessagePacket& packet) {
    auto comment = MISComment::create();
    fillFullComment(packet, *comment);
    return comment;
}

std::shared_ptr<MISNotice> readCommentNotice(MISMessagePacket& packet) {
    auto notice = MISNotice::create();
    notice->followerID = packet.readLong();
    notice->followerName = commentName(packet);
    notice->followerAvatarURL = text(packet);
    notice->forumID = packet.readLong();
    notice->topicID = packet.readLong();
    notice->topicWithGfx = packet.readByte();
    notice->topicContent = text(packet);
    notice->commentID = packet.readLong();
    notice->commentAuthorID = packet.readLong();
    notice->commentAuthorName = commentName(packet);
    notice->replyID = packet.readLong();
    notice->content = commentText(packet);
    // Notices carry their time as a number, unlike the time texts of topics and comments.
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
