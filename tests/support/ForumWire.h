/*
 * Writes forum records field by field into a MISMessagePacket, so a test can compose the body of a
 * server reply or push from plain structs. Outer records write their nested ones through the same
 * packet, and bytes() turns a whole record into a byte vector, such as FakeMessageServer::answer()
 * takes. Nothing in the stream names a field: the order of the append calls and the width of each
 * are the format, and a change to either shifts everything after it.
 */
#pragma once
// Forum records written as the server writes them, for replies and pushes in tests.
#include "Protocol/MISMessagePacket.h"

#include <cstdint>
#include <string>
#include <vector>

namespace forumwire {

struct Comment {
    int64_t aId = 0;
    int64_t author = 0;
    std::string authorName;
    int64_t replyID = 0;
    int64_t replier = 0;
    std::string replyName;
    std::string content;
    std::string time;

    // The time goes as text here, while CommentNotice writes its date as a number.
    void write(MISMessagePacket& p) const {
        p.appendLong(aId);
        p.appendLong(author);
        p.appendUTF8String(authorName);
        p.appendLong(replyID);
        p.appendLong(replier);
        p.appendUTF8String(replyName);
        p.appendUTF8String(content);
        p.appendUTF8String(time);
    }
};

struct Topic {
    int64_t aId = 0;
    int8_t type = 1;
    int64_t author = 0;
    std::string authorName;
    std::string authorURL;
    std::string content;
    // (thumbnail, picture) pairs.
    std::vector<std::pair<std::string, std::string>> pictures;
    std::string time;
    std::vector<Comment> comments;
    int64_t forumId = 0;

    void write(MISMessagePacket& p) const {
        p.appendLong(aId);
        p.appendByte(type);
        p.appendLong(author);
        p.appendUTF8String(authorName);
        p.appendUTF8String(authorURL);
        p.appendUTF8String(content);
        // The picture count is one signed byte, so it holds at most 127; the comment count below
        // is a 32-bit int.
        p.appendByte(static_cast<int8_t>(pictures.size()));
        for (const auto& [thumb, picture] : pictures) {
            p.appendUTF8String(thumb);
            p.appendUTF8String(picture);
        }
        p.appendUTF8String(time);
        p.appendInt(static_cast<int32_t>(comments.size()));
        for (const auto& c : comments) c.write(p);
        // The forum's id closes the record, after the comments, not beside the topic's own id.
        p.appendLong(forumId);
    }
};

// A change record of a feed or homepage reply: a topic id, its oper, and its comments'.
struct Change {
    int64_t aId = 0;
    int8_t oper = 1;
    std::vector<std::pair<int64_t, int8_t>> comments;

    void write(MISMessagePacket& p) const {
        p.appendLong(aId);
        p.appendByte(oper);
        // The count covers (id, oper) pairs; with none, a zero still has to be written.
        p.appendInt(static_cast<int32_t>(comments.size()));
        for (const auto& [id, op] : comments) {
            p.appendLong(id);
            p.appendByte(op);
        }
    }
};

// The defaults describe a notice on a topic without a picture that answers no comment. To match
// expectTheCommentNotice() a test sets topicWithGfx, topicContent and the three comment fields.
struct CommentNotice {
    int64_t followerID = 7;
    std::string followerName = "小明妈妈";
    std::string followerAvatarURL = "http://a/7.jpg";
    int64_t forumID = 3;
    int64_t topicID = 500;
    int8_t topicWithGfx = 0;
    std::string topicContent = "春游通知";
    int64_t commentID = 0;
    int64_t commentAuthorID = 0;
    std::string commentAuthorName;
    int64_t replyID = 900;
    std::string content = "收到";
    int64_t dateMs = 1425169800000;

    void write(MISMessagePacket& p) const {
        p.appendLong(followerID);
        p.appendUTF8String(followerName);
        p.appendUTF8String(followerAvatarURL);
        p.appendLong(forumID);
        p.appendLong(topicID);
        p.appendByte(topicWithGfx);
        p.appendUTF8String(topicContent);
        p.appendLong(commentID);
        p.appendLong(commentAuthorID);
        p.appendUTF8String(commentAuthorName);
        p.appendLong(replyID);
        p.appendUTF8String(content);
        p.appendLong(dateMs);
    }
};

// The body of a pull reply 0x412C: remainders and (forumID, topicID) topic notices.
struct PullPage {
    int32_t topicRemain = 0;
    std::vector<std::pair<int64_t, int64_t>> topics;
    int32_t commentRemain = 0;
    std::vector<CommentNotice> comments;

    void write(MISMessagePacket& p) const {
        // The remainders are written as the test set them, not worked out from the lists. One
        // topic (3, 500) and no comments gives 0, 1, 3, 500, 0, 0.
        p.appendInt(topicRemain);
        p.appendByte(static_cast<int8_t>(topics.size()));
        for (const auto& [forum, topic] : topics) {
            p.appendLong(forum);
            p.appendLong(topic);
        }
        p.appendInt(commentRemain);
        p.appendByte(static_cast<int8_t>(comments.size()));
        for (const auto& c : comments) c.write(p);
    }
};

// The bytes a record or body writes.
template <class Record>
std::vector<uint8_t> bytes(const Record& record) {
    // Each call starts a packet of its own, so records do not run together.
    MISMessagePacket p;
    record.write(p);
    return p.data();
}

} // namespace forumwire
