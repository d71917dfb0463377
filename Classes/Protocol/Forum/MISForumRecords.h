#pragma once
// The forum records on the wire, read one at a time at a packet's cursor: forums,
// topics and comments (a brief form of ids and change codes, and a full form), and
// the two kinds of forum notice. Every reader returns a new record filled field by
// field, or throws the packet's range error when the packet ends inside it, so a
// list keeps only the records read whole. Texts that are not UTF-8 read as empty.
#include "Platform/Clock.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

class MISComment;
class MISForum;
class MISForumTopic;
class MISMessagePacket;
class MISNotice;

namespace MISForumRecords {

// The form of topic and comment times on the wire, in the device's time zone.
inline constexpr std::string_view kTimeFormat = "yyyy-MM-dd HH:mm:ss";

// forumId int64, forumName, lastSpeaker int64, lastSpeakerName, lastSpeakerAvatarURL,
// lastContent, backgroundImage (strings), role int32, commentLimit int32.
std::shared_ptr<MISForum> readForum(MISMessagePacket& packet);

// aId int64, oper int8, comment count int32, that many brief comments; `comments`
// is set only for a count of 1 or more. Both topic readers keep a topic's newest
// comments only (MISForumTopic::kMaxComments by id, in the order of the reply) and
// set `commentsCut` when the reply listed more. Comments, and the comment notices
// that become comments, keep the start of their texts and names (MISComment's bounds).
std::shared_ptr<MISForumTopic> readBriefTopic(MISMessagePacket& packet);
// aId int64, oper int8.
std::shared_ptr<MISComment> readBriefComment(MISMessagePacket& packet);

// aId int64, type int8, author int64, authorName, authorURL, content, imgCount int8
// and that many (thumbnail, picture) link pairs, time text, comment count int32 and
// that many full comments, forumId int64. The link lists and `comments` are set only
// for counts of 1 or more.
std::shared_ptr<MISForumTopic> readFullTopic(MISMessagePacket& packet);
// aId int64, author int64, authorName, replyID int64, replier int64, replyName,
// content, time text.
std::shared_ptr<MISComment> readFullComment(MISMessagePacket& packet);

// followerID int64, followerName, followerAvatarURL, forumID int64, topicID int64,
// topicWithGfx int8, topicContent, commentID int64, commentAuthorID int64,
// commentAuthorName, replyID int64, content, date int64 milliseconds.
std::shared_ptr<MISNotice> readCommentNotice(MISMessagePacket& packet);
// forumID int64, topicID int64.
std::shared_ptr<MISNotice> readTopicNotice(MISMessagePacket& packet);

// A time text as a date; none for an empty text or one of another form.
std::optional<platform::Date> dateFromTimeText(std::string_view text);
// Milliseconds since 1970 as a date of whole seconds, cut toward zero (999 ms is
// 0 s, -1500 ms is -1 s).
platform::Date dateFromMilliseconds(int64_t ms);

} // namespace MISForumRecords
