#pragma once
// The forum models against the fake message server over loopback TCP, a real user
// database and the manual clock: a signed-in teacher whose store the tests fill with
// forums and topics, delegates that record what they are told, and the replies as the
// server writes them.
#include "support/ForumWire.h"
#include "support/WaitProbe.h"
#include "Protocol/SessionTestSupport.h"

#include "Data/Forum/MISComment.h"
#include "Data/Forum/MISForum.h"
#include "Data/Forum/MISForumModel.h"
#include "Data/Forum/MISForumTopic.h"
#include "Data/Forum/MISTopicModel.h"
#include "Platform/net/Reachability.h"
#include "Store/MISSQLiteHandler.h"

#include <string>
#include <vector>

namespace forummodeltest {

inline constexpr int64_t kForum = 3;
inline constexpr int64_t kOtherForum = 4;
// The author of the stored topics, whose homepage shows them.
inline constexpr int64_t kAuthor = 7;

// "25 24 23": the ids of a page, in order.
inline std::string idsOf(const std::vector<std::shared_ptr<MISForumTopic>>& topics) {
    std::string out;
    for (const auto& t : topics) out += (out.empty() ? "" : " ") + std::to_string(t->aId);
    return out;
}

// "25 24 … 16": every id from `from` down to `to`.
inline std::string idsDown(int64_t from, int64_t to) {
    std::string out;
    for (int64_t id = from; id >= to; --id) out += (out.empty() ? "" : " ") + std::to_string(id);
    return out;
}

// What a topic model told its screen, one line a call.
struct RecordingTopicDelegate : MISTopicModelDelegate {
    std::vector<std::string> calls;

    void didRefreshWithTopicArray(MISTopicModel&, const std::optional<Topics>& topics) override {
        calls.push_back("refresh " + (topics ? "[" + idsOf(*topics) + "]" : std::string("nil")));
    }
    void didLoadMoreWithTopicArray(MISTopicModel&, const Topics& topics) override {
        calls.push_back("load more [" + idsOf(topics) + "]");
    }
    void didDeleteTopic(MISTopicModel&) override { calls.push_back("deleted topic"); }
    void didDeleteComment(MISTopicModel&) override { calls.push_back("deleted comment"); }
    void didPublishTopic(MISTopicModel&) override { calls.push_back("published topic"); }
    void didPublishComment(MISTopicModel&) override { calls.push_back("published comment"); }
    void didGetUserInfo(MISTopicModel&) override { calls.push_back("user info"); }
};

struct RecordingForumDelegate : MISForumModelDelegate {
    // Each call's forums, as "id name" lines joined by ", ".
    std::vector<std::string> calls;
    std::vector<std::shared_ptr<MISForum>> last;

    void didReceiveForumArray(MISForumModel&, const std::vector<std::shared_ptr<MISForum>>& forums) override {
        last = forums;
        std::string line;
        for (const auto& f : forums) line += (line.empty() ? "" : ", ") + std::to_string(f->forumId) + " " + f->forumName;
        calls.push_back(line);
    }
};

// A change record: the topic, its oper (1 changed, 2 deleted) and its comments' opers.
inline forumwire::Change change(int64_t aId, int8_t oper, std::vector<std::pair<int64_t, int8_t>> comments = {}) {
    forumwire::Change c;
    c.aId = aId;
    c.oper = oper;
    c.comments = std::move(comments);
    return c;
}

// A topic in full as the get-topics reply carries it.
inline forumwire::Topic fullTopic(int64_t aId, std::string content, int64_t forumId = kForum) {
    forumwire::Topic t;
    t.aId = aId;
    t.author = kAuthor;
    t.authorName = "王老师";
    t.content = std::move(content);
    t.time = "2015-03-01 08:30:00";
    t.forumId = forumId;
    return t;
}

inline forumwire::Comment fullComment(int64_t aId, std::string content) {
    forumwire::Comment c;
    c.aId = aId;
    c.author = 9;
    c.authorName = "李老师";
    c.content = std::move(content);
    c.time = "2015-03-01 09:00:00";
    return c;
}

// The body of a feed or homepage reply: the mode, then the change records.
inline std::vector<uint8_t> browseBody(int8_t mode, const std::vector<forumwire::Change>& changes) {
    return sessiontest::bytesOf([&](MISMessagePacket& p) {
        p.appendByte(mode);
        p.appendByte(static_cast<int8_t>(changes.size()));
        for (const auto& c : changes) c.write(p);
    });
}

// The body of a get-topics reply.
inline std::vector<uint8_t> getTopicBody(const std::vector<forumwire::Topic>& topics) {
    return sessiontest::bytesOf([&](MISMessagePacket& p) {
        p.appendByte(static_cast<int8_t>(topics.size()));
        if (topics.empty()) return;
        p.appendByte(0);
        for (const auto& t : topics) t.write(p);
    });
}

// The body of a forum-list reply: "id name" forums.
inline std::vector<uint8_t> forumListBody(const std::vector<std::pair<int64_t, std::string>>& forums) {
    return sessiontest::bytesOf([&](MISMessagePacket& p) {
        p.appendInt(static_cast<int32_t>(forums.size()));
        for (const auto& [id, name] : forums) {
            p.appendLong(id);
            p.appendUTF8String(name);
            p.appendLong(9);
            p.appendUTF8String("张老师");
            p.appendUTF8String("http://a/9.jpg");
            p.appendUTF8String("明天春游");
            p.appendUTF8String("http://a/bg.jpg");
            p.appendInt(0);
            p.appendInt(0);
        }
    });
}

inline std::vector<uint8_t> int64Bytes(int64_t v) {
    return sessiontest::bytesOf([&](MISMessagePacket& p) { p.appendLong(v); });
}

class ForumModelFixture : public sessiontest::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        signedInTeacher();
        store = MISSQLiteHandler::handler();
    }

    // Connected, with nothing recorded yet.
    void online() {
        connect();
        server->clearRequests();
        posted.clear();
    }

    static void setReachable(bool reachable) {
        platform::net::Reachability::setSimulatedStatus(reachable ? platform::net::NetworkStatus::ReachableViaWiFi
                                                                  : platform::net::NetworkStatus::NotReachable);
        drain();
    }

    // How many requests of `code` reached the server, once everything sent so far has:
    // a marker written behind them marks the point.
    size_t sentCount(int16_t code) {
        EXPECT_TRUE(testsupport::requestsFlushed(*server));
        return server->requestCount(code);
    }

    // The bodies of the requests of `code`, as the server recorded them.
    std::vector<std::string> sentHex(int16_t code) const {
        std::vector<std::string> out;
        for (const auto& r : server->requestsWithCode(code)) out.push_back(testsupport::toHex(r.bytes));
        return out;
    }

    std::shared_ptr<MISForumTopic> storeTopic(int64_t id, int64_t forumId = kForum, int64_t author = kAuthor) {
        auto t = MISForumTopic::create();
        t->aId = id;
        t->forumId = forumId;
        t->author = author;
        t->type = MISForumTopic::kOrdinary;
        t->setContent("话题" + std::to_string(id));
        t->time = platform::Date{1425169800.0 + static_cast<double>(id)};
        store->insertIntoTopicWithTopic(t);
        return t;
    }

    // Topics `from` to `to` (ascending ids) of a forum and author.
    void storeTopics(int64_t from, int64_t to, int64_t forumId = kForum, int64_t author = kAuthor) {
        for (int64_t id = from; id <= to; ++id) storeTopic(id, forumId, author);
    }

    std::shared_ptr<MISComment> storeComment(int64_t id, int64_t topicId) {
        auto c = MISComment::create();
        c->aId = id;
        c->topicId = topicId;
        c->author = kAuthor;
        c->authorName = "王老师";
        c->content = "评论" + std::to_string(id);
        store->insertIntoCommentWithComment(c);
        return c;
    }

    void storeForums(const std::vector<std::pair<int64_t, std::string>>& forums) {
        std::vector<std::shared_ptr<MISForum>> list;
        for (const auto& [id, name] : forums) {
            auto f = MISForum::create();
            f->forumId = id;
            f->forumName = name;
            list.push_back(f);
        }
        store->insertIntoForumWithForums(list);
    }

    std::shared_ptr<MISSQLiteHandler> store;
};

} // namespace forummodeltest
