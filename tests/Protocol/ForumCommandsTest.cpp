// The forum commands over the fake message server: request bodies byte for byte,
// and what each reply announces, shows and asks next.
#include "support/ForumWire.h"
#include "Protocol/SessionTestSupport.h"

#include "Core/Utils.h"
#include "Data/Forum/MISForum.h"
#include "Data/Forum/MISForumTopic.h"
#include "Platform/ui/ProgressOverlay.h"
#include "Protocol/Forum/MISForumBrowseProtocol.h"
#include "Protocol/Forum/MISForumChangeBGImageProtocol.h"
#include "Protocol/Forum/MISForumChangeHomepageBGImageProtocol.h"
#include "Protocol/Forum/MISForumDeleteCommentProtocol.h"
#include "Protocol/Forum/MISForumDeletePublishProtocol.h"
#include "Protocol/Forum/MISForumGetTopicProtocol.h"
#include "Protocol/Forum/MISForumHomepageProtocol.h"
#include "Protocol/Forum/MISForumListProtocol.h"
#include "Protocol/Forum/MISForumNoticeReceivedProtocol.h"
#include "Protocol/Forum/MISForumPublishCommentProtocol.h"
#include "Protocol/Forum/MISForumPublishTopicProtocol.h"
#include "Protocol/MISRequestWait.h"

using namespace sessiontest;
using testsupport::hex;
using testsupport::toHex;

namespace {

// "webp" as a string field.
constexpr const char* kWebp = "00 04 77 65 62 70";

// Shared ground for the forum tests: a connected session with no notices recorded yet, and helpers
// that read the notices, the screen and the requests received.
class ForumCommandsTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        connectedTeacher();
        // Connecting may post notices of its own. Clearing last lets the tests compare the
        // complete list of announcements.
        posted.clear();
    }

    // The reply codes every announcement so far was about, all of them refusals.
    std::vector<int16_t> failedCodes() const {
        std::vector<int16_t> codes;
        for (const auto& n : posted) {
            // A logout notice is passed over. Any other name than a refusal fails the test right
            // here, yet the loop goes on, so the caller still gets the codes.
            if (n.name == MISNotifyLogout) continue;
            EXPECT_EQ(n.name, MISNotifyForumRequestFailed);
            // The pointer form of any_cast gives null for another type instead of throwing. Such a
            // notice adds no code, and the comparison in the caller then fails.
            if (const auto* code = std::any_cast<int16_t>(&n.object)) codes.push_back(*code);
        }
        return codes;
    }
    // Whether the screen shows an overlay of `text`, as a person would see it.
    bool shows(const std::string& text) const {
        return driver.snapshot().find("overlay \"" + text + "\"") != std::string::npos;
    }
    // Whether an overlay stays up (a wait overlay, not a message that fades).
    bool waiting() const { return platform::ui::ProgressOverlay::overlayForView(window) != nullptr; }

    // Whether `code` was asked for: a forum list request sent behind it marks the point.
    bool asked(int16_t code) {
        // Proves that something was not sent without a fixed delay. Requests travel in order on
        // one connection, so when the marker has arrived, whatever was sent before it has arrived
        // too. Comparing with the earlier count lets a test call this more than once.
        const size_t marks = server->requestCount(0x4101);
        MISRequestWait marker;
        session->requestForumList(marker, {});
        EXPECT_TRUE(runUntil([&] { return server->requestCount(0x4101) > marks; }));
        // Counts from the start of the test, not from the last call, so a code once received keeps
        // giving true.
        return server->requestCount(code) > 0;
    }
};

// ---- Request bodies -----------------------------------------------------------------------

struct RequestCase {
    const char* name;
    // Makes the call on the session itself, since the forum requests go through different methods
    // with different arguments.
    std::function<void(MISMessageHandler&)> send;
    int code;
    // The body without its frame, as hex text. An empty string stands for a request with no body.
    std::string body;
};

void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

std::vector<RequestCase> requestCases() {
    return {
        {"ForumList",
         [](MISMessageHandler& s) {
             // This wait ends with the lambda, before an answer could come. The request must still
             // reach the server, which is what the test then looks for.
             MISRequestWait wait;
             s.requestForumList(wait, {});
         },
         0x4101, ""},
        {"Feed",
         [](MISMessageHandler& s) {
             auto b = MISForumBrowseProtocol::create();
             b->forumId = 3;
             // The mode is one byte between two eight-byte ids. kRefresh goes out as 01.
             b->mode = MISForumBrowseProtocol::kRefresh;
             b->topicId = 500;
             MISRequestWait wait;
             s.forumBrowse(b, wait, {});
         },
         0x4103, "00 00 00 00 00 00 00 03 01 00 00 00 00 00 00 01 F4"},
        {"Homepage",
         [](MISMessageHandler& s) {
             auto b = MISForumHomepageProtocol::create();
             // Several forums may be named, so a four-byte count comes first, then the ids. Mode,
             // topic and user follow, with user 42 as 2A at the end.
             b->forumIds = {3, 4};
             b->mode = 2;
             b->topicId = 500;
             b->userId = 42;
             MISRequestWait wait;
             s.userPageBrowser(b, wait, {});
         },
         0x4115,
         "00 00 00 02 00 00 00 00 00 00 00 03 00 00 00 00 00 00 00 04 02 00 00 00 00 00 00 01 F4 "
         "00 00 00 00 00 00 00 2A"},
        {"GetTopicsWithoutIds",
         [](MISMessageHandler& s) {
             MISRequestWait wait;
             s.getTopic(MISForumGetTopicProtocol::create(), wait, {});
         },
         0x4121,
         "00"},
        {"GetThreeTopics",
         [](MISMessageHandler& s) {
             auto b = MISForumGetTopicProtocol::create();
             // The count is a single byte here, followed by a zero byte and then the ids.
             // 6000000000 is 0x165A0BC00, which needs more than 32 bits.
             b->topicIds = {500, 501, 6000000000LL};
             MISRequestWait wait;
             s.getTopic(b, wait, {});
         },
         0x4121, "03 00 00 00 00 00 00 00 01 F4 00 00 00 00 00 00 01 F5 00 00 00 01 65 A0 BC 00"},
        {"TopicWithoutPictures",
         [](MISMessageHandler& s) {
             auto b = MISForumPublishTopicProtocol::create();
             b->type = 1;
             b->forumId = 3;
             // The text is written as a two-byte length and its bytes, 00 02 68 69. The eight zero
             // bytes behind it are two four-byte counts, one for the suffixes and one for the
             // pictures, written even when both lists are empty.
             b->text = "hi";
             MISRequestWait wait; // the answer is no concern here
             s.publicTopic(b, wait, {});
         },
         0x4105, "01 00 00 00 00 00 00 00 03 00 02 68 69 00 00 00 00 00 00 00 00"},
        {"TopicWithTwoPictures",
         [](MISMessageHandler& s) {
             auto b = MISForumPublishTopicProtocol::create();
             b->type = 1;
             b->forumId = 3;
             b->imageSuffixs = {"webp", "webp"};
             // First come the suffixes with their count, then the pictures with theirs, each
             // picture with its own four-byte length. The sizes 1 and 2 differ so that a wrong
             // length is noticed. The text is left empty and still takes its length 00 00.
             b->image = {{0xAA}, {0xBB, 0xCC}};
             MISRequestWait wait; // the answer is no concern here
             s.publicTopic(b, wait, {});
         },
         0x4105,
         std::string("01 00 00 00 00 00 00 00 03 00 00 00 00 00 02 ") + kWebp + " " + kWebp +
             " 00 00 00 02 00 00 00 01 AA 00 00 00 02 BB CC"},
        {"Comment",
         [](MISMessageHandler& s) {
             auto b = MISForumPublishCommentProtocol::create();
             b->forumId = 3;
             b->topicId = 500;
             // 70000 is 0x11170. The id goes out in eight bytes, after the forum and the topic.
             b->commentId = 70000;
             b->text = "好";
             s.publicComment(b);
         },
         0x4107,
         "00 00 00 00 00 00 00 03 00 00 00 00 00 00 01 F4 00 00 00 00 00 01 11 70 00 03 E5 A5 BD"},
        {"DeleteTopic",
         [](MISMessageHandler& s) {
             auto b = MISForumDeletePublishProtocol::create();
             b->topicId = 500;
             s.deleteTopic(b);
         },
         0x4111, "00 00 00 00 00 00 01 F4"},
        {"DeleteCommentAbove32767",
         [](MISMessageHandler& s) {
             auto b = MISForumDeleteCommentProtocol::create();
             // A 16-bit field could not hold this id: 70000 would be cut to 4464. The body shows
             // all eight bytes.
             b->commentId = 70000;
             s.deleteComment(b);
         },
         0x4113, "00 00 00 00 00 01 11 70"},
        {"ForumCover",
         [](MISMessageHandler& s) {
             auto b = MISForumChangeBGImageProtocol::create();
             b->forumId = 3;
             b->imageSuffix = "webp";
             // The picture is written as a four-byte length and its raw bytes, behind the forum id
             // and the suffix.
             b->image = {0xAA, 0xBB};
             s.changeForumBgImage(b);
         },
         0x4117, std::string("00 00 00 00 00 00 00 03 ") + kWebp + " 00 00 00 02 AA BB"},
        {"HomepageCoverWithoutPicture",
         [](MISMessageHandler& s) {
             auto b = MISForumChangeHomepageBGImageProtocol::create();
             // No picture is set, and its length is still sent as 0. There is no id in front,
             // unlike the forum cover.
             b->imageSuffix = "webp";
             s.changeHomePageBgImage(b);
         },
         0x4125, std::string(kWebp) + " 00 00 00 00"},
        {"Acknowledgement",
         [](MISMessageHandler& s) {
             auto b = MISForumNoticeReceivedProtocol::create();
             // Two lists, each with its own four-byte count: one topic, then two comments. 900 and
             // 901 are 0x384 and 0x385.
             b->topicIDs = {500};
             b->commentIDs = {900, 901};
             s.receiveNotice(b);
         },
         0x4129,
         "00 00 00 01 00 00 00 00 00 00 01 F4 00 00 00 02 00 00 00 00 00 00 03 84 00 00 00 00 00 00 03 85"},
        {"NoticePull", [](MISMessageHandler& s) { s.pullUnReadNotice(); }, 0x412B, "0A 0A"},
    };
}

class ForumRequestTest : public ForumCommandsTest, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(ForumRequestTest, TheRequestBodyIsByteExact) {
    const RequestCase& c = GetParam();
    c.send(*session);
    // The table holds the code as an int, while the server's lookups take 16 bits.
    const auto code = static_cast<int16_t>(c.code);
    // Waits for exactly one request before its bytes are read, as element 0 exists only after it
    // has arrived.
    ASSERT_TRUE(runUntil([&] { return server->requestCount(code) == 1; }));
    EXPECT_EQ(toHex(server->requestsWithCode(code)[0].bytes), requestHex(code, hex(c.body)));
}

INSTANTIATE_TEST_SUITE_P(Bodies, ForumRequestTest, ::testing::ValuesIn(requestCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ForumCommandsTest, AGetTopicsRequestNamesAtMost127Ids) {
    auto b = MISForumGetTopicProtocol::create();
    // Three more than fit: the count travels as a signed byte, whose largest value is 127. As such
    // a byte 130 would read as -126.
    for (int64_t id = 1; id <= 130; ++id) b->topicIds.push_back(id);
    MISRequestWait wait;
    session->getTopic(b, wait, {});
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x4121) == 1; }));
    auto body = server->requestsWithCode(0x4121)[0].body();
    EXPECT_EQ(body->readByte(), 127);
    EXPECT_EQ(body->readByte(), 0);
    int64_t last = 0;
    // Keeps just the last id read. Ids were added in rising order from 1, so ending on 127 shows
    // that the first 127 were sent and 128 to 130 left out.
    for (int i = 0; i < 127; ++i) last = body->readLong();
    EXPECT_EQ(last, 127);
    // Only the frame's zero padding follows.
    while (body->remaining() > 0) EXPECT_EQ(body->readByte(), 0);
}

// ---- Replies --------------------------------------------------------------------------------

TEST_F(ForumCommandsTest, TheFetchRepliesAnnounceTheirDecodedBodies) {
    reply(0x4102, 0, hex("00 00 00 00"));
    auto list = objectOf<MISForumListProtocol>(MISNotifyForumList);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->forums.empty());

    // The two bytes in front are the mode and the number of topics. The one entry is a change to
    // topic 500, not a full topic.
    reply(0x4104, 0, hex("01 01") + forumwire::bytes(forumwire::Change{500, 1, {{70000, 2}}}));
    auto feed = objectOf<MISForumBrowseProtocol>(MISNotifyForumBrowse);
    ASSERT_NE(feed, nullptr);
    EXPECT_EQ(feed->mode, 1);
    // The topics are optional, so their presence is asserted before the first one is read.
    ASSERT_TRUE(feed->topics.has_value());
    EXPECT_EQ((*feed->topics)[0]->aId, 500);

    reply(0x4116, 0, hex("02 00"));
    auto homepage = objectOf<MISForumHomepageProtocol>(MISNotifyUserPageBrowse);
    ASSERT_NE(homepage, nullptr);
    EXPECT_EQ(homepage->mode, 2);
    // A topic count of 0 leaves the topics unset, which is not the same as an empty list. Code
    // that receives this notice has to check before reading them.
    EXPECT_FALSE(homepage->topics.has_value());

    forumwire::Topic topic;
    topic.aId = 500;
    topic.forumId = 3;
    reply(0x4122, 0, hex("01 00") + forumwire::bytes(topic));
    auto topics = objectOf<MISForumGetTopicProtocol>(MISNotifyGetTopic);
    ASSERT_NE(topics, nullptr);
    ASSERT_TRUE(topics->topics.has_value());
    EXPECT_EQ((*topics->topics)[0]->forumId, 3);

    // Compares the whole list in order, so an additional notice from any of the four replies would
    // fail too.
    EXPECT_EQ(announced(), (std::vector<std::string>{std::string(MISNotifyForumList), std::string(MISNotifyForumBrowse),
                                                     std::string(MISNotifyUserPageBrowse),
                                                     std::string(MISNotifyGetTopic)}));
}

TEST_F(ForumCommandsTest, ARefusedFetchTellsItsReplyCodeAndAnnouncesNothingElse) {
    for (int16_t code : {0x4102, 0x4104, 0x4116, 0x4122}) {
        // Drops the notice of the previous round, so that the list holds what this code alone
        // caused.
        posted.clear();
        reply(code, 5, errorText("无权限"));
        ASSERT_EQ(announced(), (std::vector<std::string>{std::string(MISNotifyForumRequestFailed)})) << code;
        // The notice carries the reply code, not the request code, as an int16_t. With another
        // type any_cast would throw.
        EXPECT_EQ(std::any_cast<int16_t>(lastPosted(MISNotifyForumRequestFailed)->object), code);
    }
}

TEST_F(ForumCommandsTest, APublishedTopicEndsTheWaitAndAsksForTheOwnTopicCount) {
    Utils::showWait();
    // Makes sure the overlay is really up. Otherwise its absence after the reply would say nothing
    // about the reply.
    ASSERT_TRUE(waiting());
    reply(0x4106, 0, {});
    EXPECT_FALSE(waiting());
    EXPECT_EQ(announced(), (std::vector<std::string>{std::string(MISNotifyPublicTopic)}));
    EXPECT_NE(objectOf<MISForumPublishTopicProtocol>(MISNotifyPublicTopic), nullptr);
    // The count request leaves after the reply has been handled, so it is waited for. Its body
    // begins with the id of the user signed in.
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1259) == 1; }));
    EXPECT_EQ(server->requestsWithCode(0x1259)[0].body()->readLong(), kTeacherId);
}

TEST_F(ForumCommandsTest, ARefusedPublicationShowsTheServersText) {
    for (int16_t code : {0x4106, 0x4108}) {
        reply(code, 3, errorText("内容含有敏感词"));
        EXPECT_TRUE(shows("内容含有敏感词")) << code << driver.snapshot();
        // Both rounds expect the same text. If the first overlay were still up, the second check
        // would pass without the second reply showing anything.
        driver.advance(10); // the message goes
    }
    // Each refusal tells the asker that keeps its topic or comment that no answer comes.
    EXPECT_EQ(failedCodes(), (std::vector<int16_t>{0x4106, 0x4108}));
    // A refused topic does not change the count, so it must not be asked for.
    EXPECT_FALSE(asked(0x1259));
}

TEST_F(ForumCommandsTest, APublishedCommentAnnouncesItsNewId) {
    reply(0x4108, 0, hex("00 00 00 00 00 01 11 72"));
    auto body = objectOf<MISForumPublishCommentProtocol>(MISNotifyPublicComment);
    ASSERT_NE(body, nullptr);
    // The id comes from the reply: 0x11172 is 70002.
    EXPECT_EQ(body->commentId, 70002);
}

TEST_F(ForumCommandsTest, ADeletedTopicAsksForTheOwnTopicCountAndADeletedCommentDoesNot) {
    // The comment goes first because asked() looks at the total count. After the topic's reply a
    // request for 0x1259 is there, and the check for none could no longer hold.
    reply(0x4114, 0, {});
    EXPECT_EQ(announced(), (std::vector<std::string>{std::string(MISNotifyDeleteComment)}));
    EXPECT_NE(objectOf<MISForumDeleteCommentProtocol>(MISNotifyDeleteComment), nullptr);
    EXPECT_FALSE(asked(0x1259));

    reply(0x4112, 0, {});
    // The reply has an empty body, and the notice still carries a protocol object rather than
    // nothing.
    EXPECT_NE(objectOf<MISForumDeletePublishProtocol>(MISNotifyDeleteTopic), nullptr);
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1259) == 1; }));
}

TEST_F(ForumCommandsTest, RefusedDeletionsTellTheirAskersOnlyAndCoverRepliesAnnounceNothing) {
    reply(0x4112, 1, errorText("不存在"));
    reply(0x4114, 1, errorText("不存在"));
    reply(0x4118, 0, {});
    reply(0x4118, 1, errorText("失败"));
    reply(0x4126, 0, {});
    reply(0x4126, 1, errorText("失败"));
    // This covers the cover replies as well: a refusal notice from them would add 0x4118 or
    // 0x4126, and a notice of another name would fail inside failedCodes().
    EXPECT_EQ(failedCodes(), (std::vector<int16_t>{0x4112, 0x4114}));
    // The error texts of these refusals are not shown, unlike those of a refused publication.
    EXPECT_EQ(driver.snapshot().find("overlay"), std::string::npos) << driver.snapshot();
    EXPECT_FALSE(asked(0x1259));
}

} // namespace
