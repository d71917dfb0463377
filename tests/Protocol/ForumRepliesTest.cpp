// The forum reply and notice bodies read from packets: lists set or left unset by
// their counts, full topics with pictures, comments and times, notice dates, and
// bodies cut short.
#include "support/ForumWire.h"

#include "support/AppFixture.h"
#include "support/ForumNotices.h"

#include "Data/Forum/MISComment.h"
#include "Data/Forum/MISForum.h"
#include "Data/Forum/MISForumTopic.h"
#include "Data/Forum/MISNotice.h"
#include "Platform/Bundle.h"
#include "Protocol/Forum/MISForumBrowseProtocol.h"
#include "Protocol/Forum/MISForumGetTopicProtocol.h"
#include "Protocol/Forum/MISForumHomepageProtocol.h"
#include "Protocol/Forum/MISForumListProtocol.h"
#include "Protocol/Forum/MISForumPublishCommentProtocol.h"
#include "Protocol/Forum/MISNoticeForumCommentProtocol.h"
#include "Protocol/Forum/MISNoticeForumTopicProtocol.h"
#include "Protocol/Forum/MISPullForumNoticeProtocol.h"

#include <gtest/gtest.h>

#include <functional>

namespace forumrepliestest {
using namespace forumwire;

namespace {

// 2015-03-01 08:30:00 in Asia/Shanghai, and in UTC.
constexpr double kMarchFirstShanghai = 1425169800;
// Asia/Shanghai is eight hours ahead of UTC, so the same clock time comes 28800 seconds later in
// UTC: 1425169800 + 28800 = 1425198600.
constexpr double kMarchFirstUTC = 1425198600;

// Lets `write` fill one packet, then builds a second from its bytes alone. The body under test
// therefore reads from a packet that shares nothing with the writing but the data.
MISMessagePacket packetOf(const std::function<void(MISMessagePacket&)>& write) {
    MISMessagePacket p;
    write(p);
    return MISMessagePacket(p.data());
}

class ForumRepliesTest : public testsupport::AppFixture {};

// `forums` is a plain list, unlike the optional `topics` of the other replies, so a count of zero
// or below shows as an empty list and the unpacking still succeeds.
TEST_F(ForumRepliesTest, AForumListIsAlwaysSetEvenWhenItHoldsNothing) {
    for (int32_t count : {0, -1}) {
        auto packet = packetOf([&](MISMessagePacket& p) { p.appendInt(count); });
        auto body = MISForumListProtocol::create();
        EXPECT_TRUE(body->unpackFrom(packet));
        EXPECT_TRUE(body->forums.empty()) << count;
    }
}

TEST_F(ForumRepliesTest, AForumListReadsEveryFieldOfEachForum) {
    auto packet = packetOf([](MISMessagePacket& p) {
        p.appendInt(2);
        // The two records differ only in their id. The first id does not fit in 32 bits, so a
        // narrowed read would show. The second id comes out right only if the first record was
        // consumed to its exact length.
        for (int64_t id : {6000000000LL, 2LL}) {
            p.appendLong(id);
            p.appendUTF8String("三年级1班");
            p.appendLong(9);
            p.appendUTF8String("张老师");
            p.appendUTF8String("http://a/9.jpg");
            p.appendUTF8String("明天春游");
            p.appendUTF8String("http://a/bg.jpg");
            // Role and comment limit get different values, 2 and 1, so that reading them in the
            // wrong order would fail the checks below.
            p.appendInt(2);
            p.appendInt(1);
        }
    });
    auto body = MISForumListProtocol::create();
    EXPECT_TRUE(body->unpackFrom(packet));
    ASSERT_EQ(body->forums.size(), 2u);
    const auto& f = *body->forums[0];
    EXPECT_EQ(f.forumId, 6000000000LL);
    EXPECT_EQ(f.forumName, "三年级1班");
    EXPECT_EQ(f.lastSpeaker, 9);
    EXPECT_EQ(f.lastSpeakerName, "张老师");
    EXPECT_EQ(f.lastSpeakerAvatarURL, "http://a/9.jpg");
    EXPECT_EQ(f.lastContent, "明天春游");
    EXPECT_EQ(f.backgroundImage, "http://a/bg.jpg");
    EXPECT_EQ(f.role, 2);
    EXPECT_EQ(f.commentLimit, 1);
    EXPECT_EQ(body->forums[1]->forumId, 2);
}

// The feed and homepage replies are read alike.
struct ChangeReader {
    // Used as the suffix of the generated test names, so GoogleTest needs it to be unique and made
    // of letters, digits or underscores.
    const char* name;
    // Unpacks the packet into a body of its own kind, hands back the topics and stores the mode in
    // the second argument. An unset result means the reply gave no list, which differs from an
    // empty one.
    std::function<std::optional<std::vector<std::shared_ptr<MISForumTopic>>>(MISMessagePacket&, int8_t&)> read;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ChangeReader. It makes a failure show the name of the reader.
void PrintTo(const ChangeReader& c, std::ostream* os) { *os << c.name; }

const ChangeReader kChangeReaders[] = {
    {"Feed",
     [](MISMessagePacket& p, int8_t& mode) {
         auto body = MISForumBrowseProtocol::create();
         // The result of the unpacking is ignored on purpose of these tests: they judge a reply by
         // the topics and mode it leaves behind, also when a record was cut short.
         body->unpackFrom(p);
         mode = body->mode;
         // The list is returned by value and its shared pointers keep the topics alive after
         // `body` is gone.
         return body->topics;
     }},
    {"Homepage",
     [](MISMessagePacket& p, int8_t& mode) {
         auto body = MISForumHomepageProtocol::create();
         body->unpackFrom(p);
         mode = body->mode;
         return body->topics;
     }},
};

class ChangeRecordsTest : public ForumRepliesTest, public ::testing::WithParamInterface<ChangeReader> {};

TEST_P(ChangeRecordsTest, ACountOfNoneOrAboveAByteLeavesTheTopicsUnset) {
    // The count is a signed byte on the wire: 0x80 reads as -128 and 0xFF as -1, so both are
    // treated like 0x00.
    for (uint8_t count : {0x00, 0x80, 0xFF}) {
        auto packet = packetOf([&](MISMessagePacket& p) {
            p.appendByte(2);
            p.appendByte(static_cast<int8_t>(count));
            // A whole record follows the count, so the list stays unset because of the count and
            // not for want of data.
            Change{1, 1, {}}.write(p);
        });
        int8_t mode = 0;
        EXPECT_FALSE(GetParam().read(packet, mode).has_value()) << int(count);
        // The mode stands before the count in these replies and is kept even when no topics
        // follow.
        EXPECT_EQ(mode, 2);
    }
}

TEST_P(ChangeRecordsTest, ChangeRecordsCarryTheTopicsAndTheirCommentsChanges) {
    auto packet = packetOf([](MISMessagePacket& p) {
        p.appendByte(1);
        p.appendByte(2);
        // A change holds the topic id, its operation, and then pairs of comment id and operation.
        // The two comments have different operations, so each must be matched to its own id.
        Change{500, 1, {{70000, 2}, {70001, 1}}}.write(p);
        Change{499, 2, {}}.write(p);
    });
    int8_t mode = 0;
    auto topics = GetParam().read(packet, mode);
    EXPECT_EQ(mode, 1);
    ASSERT_TRUE(topics.has_value());
    ASSERT_EQ(topics->size(), 2u);
    const auto& changed = *(*topics)[0];
    EXPECT_EQ(changed.aId, 500);
    EXPECT_EQ(changed.oper, 1);
    ASSERT_NE(changed.comments(), nullptr);
    ASSERT_EQ(changed.comments()->size(), 2u);
    EXPECT_EQ((*changed.comments())[0]->aId, 70000);
    EXPECT_EQ((*changed.comments())[0]->oper, 2);
    EXPECT_EQ((*changed.comments())[1]->oper, 1);
    // A record without comments has no list.
    const auto& deleted = *(*topics)[1];
    EXPECT_EQ(deleted.oper, 2);
    // No comment changes gives a null pointer and not an empty list, so code that walks the
    // comments has to test the pointer first.
    EXPECT_EQ(deleted.comments(), nullptr);
    EXPECT_EQ(deleted.commentFoldType, MISForumTopic::kNotFolded);
}

TEST_P(ChangeRecordsTest, ARecordCutShortIsDroppedAndTheWholeOnesKept) {
    auto whole = packetOf([](MISMessagePacket& p) {
        p.appendByte(1);
        // The count promises three records but only two are written, and the second is cut below.
        // Just the first is complete, so one topic is expected.
        p.appendByte(3);
        Change{500, 1, {}}.write(p);
        Change{499, 1, {{7, 2}, {8, 2}}}.write(p);
    });
    // Cut inside the second record's comment list.
    std::vector<uint8_t> bytes = whole.data();
    // Four bytes off the end leave the last comment change incomplete. The whole record 499 is
    // dropped for it, including its comment 7, which was still intact.
    bytes.resize(bytes.size() - 4);
    MISMessagePacket packet(bytes);
    int8_t mode = 0;
    auto topics = GetParam().read(packet, mode);
    ASSERT_TRUE(topics.has_value());
    ASSERT_EQ(topics->size(), 1u);
    EXPECT_EQ((*topics)[0]->aId, 500);
}

// More comment changes than a topic keeps: the newest ids are kept, the topic says the
// list was cut, and the records after it are read.
TEST_P(ChangeRecordsTest, AListOfMoreCommentsThanATopicKeepsIsCutToTheNewest) {
    // Fifty above the limit, written in terms of the constant so that the test still overflows the
    // list if the limit changes.
    const int64_t listed = static_cast<int64_t>(MISForumTopic::kMaxComments) + 50;
    Change many{500, 1, {}};
    // Ids counting down, so that the newest come first.
    for (int64_t i = 0; i < listed; ++i) many.comments.emplace_back(100000 - i, 2);
    // Exactly at the limit: this list must come through whole and must not be marked as cut.
    Change exact{499, 1, {}};
    for (size_t i = 0; i < MISForumTopic::kMaxComments; ++i) exact.comments.emplace_back(200000 + int64_t(i), 2);
    auto packet = packetOf([&](MISMessagePacket& p) {
        p.appendByte(1);
        p.appendByte(3);
        many.write(p);
        exact.write(p);
        // Found again as 498 only if the reader also consumed the comments it discarded from the
        // first record. Stopping at the limit would leave it in the middle of that list.
        Change{498, 2, {}}.write(p);
    });
    int8_t mode = 0;
    auto topics = GetParam().read(packet, mode);
    ASSERT_TRUE(topics.has_value());
    ASSERT_EQ(topics->size(), 3u);
    const auto& cut = *(*topics)[0];
    EXPECT_TRUE(cut.commentsCut);
    ASSERT_NE(cut.comments(), nullptr);
    ASSERT_EQ(cut.comments()->size(), MISForumTopic::kMaxComments);
    EXPECT_EQ(cut.comments()->front()->aId, 100000);
    // The ids run down from 100000 without gaps, so the last one kept is 100000 minus the limit
    // plus 1. With a limit of 10, for example, it would be 99991.
    EXPECT_EQ(cut.comments()->back()->aId, 100000 - static_cast<int64_t>(MISForumTopic::kMaxComments) + 1);
    const auto& whole = *(*topics)[1];
    EXPECT_FALSE(whole.commentsCut);
    ASSERT_NE(whole.comments(), nullptr);
    EXPECT_EQ(whole.comments()->size(), MISForumTopic::kMaxComments);
    EXPECT_EQ((*topics)[2]->aId, 498);
}

// Runs each ChangeRecordsTest case once per reader, so a change to one reply's format that the
// other does not share fails under that reader's name.
INSTANTIATE_TEST_SUITE_P(Replies, ChangeRecordsTest, ::testing::ValuesIn(kChangeReaders),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ForumRepliesTest, AFullTopicCarriesItsPicturesCommentsTimeAndForum) {
    Topic t;
    t.aId = 500;
    t.type = 2;
    t.author = 9;
    t.authorName = "张老师";
    t.authorURL = "http://a/9.jpg";
    t.content = "春游照片";
    // Each pair is the thumbnail address, then the full picture. The topic splits them into two
    // parallel lists, where the same index means the same picture.
    t.pictures = {{"http://a/1s.jpg", "http://a/1.jpg"}, {"http://a/2s.jpg", "http://a/2.jpg"}};
    t.time = "2015-03-01 08:30:00";
    // The fields are comment id, author id, author name, then the id, author id and author name of
    // the comment answered, then content and time. Zeros and an empty name mark a comment that
    // answers no other.
    t.comments = {{70000, 7, "小明妈妈", 0, 0, "", "真好", "2015-03-01 09:00:00"},
                  {70001, 9, "张老师", 70000, 7, "小明妈妈", "谢谢", ""}};
    t.forumId = 3;
    auto packet = packetOf([&](MISMessagePacket& p) {
        p.appendByte(1);
        p.appendByte(0); // mode
        t.write(p);
    });
    auto body = MISForumGetTopicProtocol::create();
    EXPECT_TRUE(body->unpackFrom(packet));
    ASSERT_TRUE(body->topics.has_value());
    ASSERT_EQ(body->topics->size(), 1u);
    const auto& topic = *(*body->topics)[0];
    EXPECT_EQ(topic.aId, 500);
    EXPECT_EQ(topic.type, 2);
    EXPECT_EQ(topic.author, 9);
    EXPECT_EQ(topic.authorName, "张老师");
    EXPECT_EQ(topic.authorURL, "http://a/9.jpg");
    EXPECT_EQ(topic.content(), "春游照片");
    // Even this four-character text starts out as folded, so the fold type set by the reader says
    // nothing about the text being long.
    EXPECT_EQ(topic.contentFoldType, MISForumTopic::kFolded);
    EXPECT_EQ(topic.imgCount, 2);
    EXPECT_EQ(topic.thumbUrl, (std::vector<std::string>{"http://a/1s.jpg", "http://a/2s.jpg"}));
    EXPECT_EQ(topic.imgUrl, (std::vector<std::string>{"http://a/1.jpg", "http://a/2.jpg"}));
    ASSERT_TRUE(topic.time.has_value());
    // Holds only while the device's time zone is Asia/Shanghai, because the text on the wire
    // carries no zone.
    EXPECT_EQ(topic.time->seconds, kMarchFirstShanghai);
    EXPECT_EQ(topic.forumId, 3);
    ASSERT_NE(topic.comments(), nullptr);
    ASSERT_EQ(topic.comments()->size(), 2u);
    const auto& answer = *(*topic.comments())[1];
    EXPECT_EQ(answer.aId, 70001);
    EXPECT_EQ(answer.author, 9);
    EXPECT_EQ(answer.authorName, "张老师");
    EXPECT_EQ(answer.replyID, 70000);
    EXPECT_EQ(answer.replier, 7);
    EXPECT_EQ(answer.replyName, "小明妈妈");
    EXPECT_EQ(answer.content, "谢谢");
    EXPECT_FALSE(answer.time.has_value()); // "" gives no date
    EXPECT_EQ(answer.topicId, 0);          // not on the wire
    // 09:00:00 is thirty minutes after the topic's own 08:30:00, hence the 1800 seconds.
    EXPECT_EQ((*topic.comments())[0]->time->seconds, kMarchFirstShanghai + 1800);
}

// A topic of far more comments than it keeps, their ids out of order: it keeps the
// newest ids in the order of the reply, and the topic after it is read whole.
TEST_F(ForumRepliesTest, AFullTopicKeepsItsNewestCommentsInTheOrderOfTheReply) {
    const int64_t listed = 20000;
    Topic big;
    big.aId = 500;
    big.forumId = 3;
    // Ids scattered over 1..listed: 7919 is prime to the count, so each id comes once.
    for (int64_t i = 0; i < listed; ++i) big.comments.push_back({(i * 7919) % listed + 1, 7, "", 0, 0, "", "", ""});
    Topic next;
    next.aId = 501;
    next.comments = {{1, 7, "", 0, 0, "", "收到", ""}};
    next.forumId = 3;
    auto packet = packetOf([&](MISMessagePacket& p) {
        p.appendByte(2);
        p.appendByte(0);
        big.write(p);
        next.write(p);
    });
    auto body = MISForumGetTopicProtocol::create();
    EXPECT_TRUE(body->unpackFrom(packet));
    ASSERT_TRUE(body->topics.has_value());
    ASSERT_EQ(body->topics->size(), 2u);
    const auto& topic = *(*body->topics)[0];
    EXPECT_TRUE(topic.commentsCut);
    EXPECT_EQ(topic.forumId, 3);
    EXPECT_EQ(topic.commentFoldType, MISForumTopic::kFolded);
    ASSERT_NE(topic.comments(), nullptr);
    ASSERT_EQ(topic.comments()->size(), MISForumTopic::kMaxComments);
    // The ids are exactly 1 to 20000, so those from this one upward number exactly as many as the
    // topic keeps.
    const int64_t oldestKept = listed - static_cast<int64_t>(MISForumTopic::kMaxComments) + 1;
    std::vector<int64_t> expected;
    // Filters the written list without sorting it, so the comparison below checks the order as
    // well as the choice of ids.
    for (const auto& c : big.comments)
        if (c.aId >= oldestKept) expected.push_back(c.aId);
    std::vector<int64_t> kept;
    for (const auto& c : *topic.comments()) kept.push_back(c->aId);
    EXPECT_EQ(kept, expected);
    const auto& after = *(*body->topics)[1];
    EXPECT_FALSE(after.commentsCut);
    ASSERT_NE(after.comments(), nullptr);
    // Reaching this text shows that all 20000 comments before it were consumed, including those
    // not kept.
    EXPECT_EQ(after.comments()->front()->content, "收到");
}

TEST_F(ForumRepliesTest, ATopicWithoutPicturesOrCommentsHasNoLists) {
    Topic t;
    t.aId = 1;
    t.time = "2015-03-01 08:30:00";
    auto packet = packetOf([&](MISMessagePacket& p) {
        p.appendByte(1);
        p.appendByte(0);
        t.write(p);
    });
    auto body = MISForumGetTopicProtocol::create();
    body->unpackFrom(packet);
    ASSERT_EQ(body->topics->size(), 1u);
    const auto& topic = *(*body->topics)[0];
    EXPECT_EQ(topic.imgCount, 0);
    // Both picture lists stay unset when there are none, so they must be tested before use;
    // `imgCount` can be read either way.
    EXPECT_FALSE(topic.thumbUrl.has_value());
    EXPECT_FALSE(topic.imgUrl.has_value());
    EXPECT_EQ(topic.comments(), nullptr);
}

TEST_F(ForumRepliesTest, TopicTimesAreReadInTheDevicesTimeZoneAndOtherTextsGiveNoDate) {
    struct Case {
        const char* zone;
        const char* text;
        std::optional<double> seconds;
    };
    const Case cases[] = {
        {"Asia/Shanghai", "2015-03-01 08:30:00", kMarchFirstShanghai},
        {"UTC", "2015-03-01 08:30:00", kMarchFirstUTC},
        {"Asia/Shanghai", "", std::nullopt},
        {"Asia/Shanghai", "2015-03-01", std::nullopt},
        {"Asia/Shanghai", "yesterday", std::nullopt},
    };
    for (const auto& c : cases) {
        // Has to come before the unpacking, since that is when the text is turned into a date. The
        // last zone set by the loop is Asia/Shanghai.
        platform::Device::setTimeZone(c.zone);
        Topic t;
        t.time = c.text;
        auto packet = packetOf([&](MISMessagePacket& p) {
            p.appendByte(1);
            p.appendByte(0);
            t.write(p);
        });
        auto body = MISForumGetTopicProtocol::create();
        body->unpackFrom(packet);
        const auto& time = (*body->topics)[0]->time;
        EXPECT_EQ(time.has_value(), c.seconds.has_value()) << c.zone << " " << c.text;
        // A case where just one side has a date has already failed above; this guard keeps it from
        // reading an empty optional.
        if (time && c.seconds) {
            EXPECT_EQ(time->seconds, *c.seconds) << c.zone << " " << c.text;
        }
    }
}

TEST_F(ForumRepliesTest, AGetTopicsReplyWithoutTopicsReadsNoModeByte) {
    auto packet = packetOf([](MISMessagePacket& p) {
        p.appendByte(0);
        // Here the count comes first and the mode second, the reverse of the feed and homepage
        // replies. The 2 is there to be noticed: with a count of 0 it must stay unread and the
        // mode keep its 0.
        p.appendByte(2);
    });
    auto body = MISForumGetTopicProtocol::create();
    body->unpackFrom(packet);
    EXPECT_FALSE(body->topics.has_value());
    EXPECT_EQ(body->mode, 0);
}

TEST_F(ForumRepliesTest, APublishedCommentReplyCarriesTheNewId) {
    auto packet = packetOf([](MISMessagePacket& p) { p.appendLong(70002); });
    auto body = MISForumPublishCommentProtocol::create();
    // Starts with a different id, so that 70002 can only have come from the reply.
    body->commentId = 70000;
    EXPECT_TRUE(body->unpackFrom(packet));
    EXPECT_EQ(body->commentId, 70002);
}

TEST_F(ForumRepliesTest, ACommentNoticeReadsEveryFieldInOrder) {
    CommentNotice n;
    n.topicWithGfx = 1;
    n.topicContent = "http://a/t.jpg";
    n.commentID = 70000;
    n.commentAuthorID = 9;
    n.commentAuthorName = "张老师";
    auto packet = MISMessagePacket(bytes(n));
    auto body = MISNoticeForumCommentProtocol::create();
    EXPECT_TRUE(body->unpackFrom(packet));
    ASSERT_NE(body->notice, nullptr);
    testsupport::expectTheCommentNotice(*body->notice);
    // The notice's date travels in milliseconds and is kept in seconds. `dateMs` is not set here,
    // so this value rests on the default of CommentNotice.
    EXPECT_EQ(body->notice->date->seconds, kMarchFirstShanghai);
    EXPECT_EQ(body->notice->type, 0);
}

TEST_F(ForumRepliesTest, NoticeDatesKeepWholeSecondsCutTowardZero) {
    struct Case {
        int64_t ms;
        double seconds;
    };
    // The negative cases tell cutting from rounding down: -1500 ms gives -1 and not -2, and -999
    // ms gives 0 and not -1.
    for (const Case c : {Case{0, 0}, Case{999, 0}, Case{2999, 2}, Case{-1500, -1}, Case{-999, 0}}) {
        CommentNotice n;
        n.dateMs = c.ms;
        auto packet = MISMessagePacket(bytes(n));
        auto body = MISNoticeForumCommentProtocol::create();
        body->unpackFrom(packet);
        EXPECT_EQ(body->notice->date->seconds, c.seconds) << c.ms;
    }
}

TEST_F(ForumRepliesTest, APullPageSetsOnlyTheListsItHolds) {
    PullPage page;
    // The remainder is read as sent and is independent of the list: five remain while the page
    // itself holds two.
    page.topicRemain = 5;
    page.topics = {{3, 500}, {4, 600}};
    page.commentRemain = 0;
    auto packet = MISMessagePacket(bytes(page));
    auto body = MISPullForumNoticeProtocol::create();
    EXPECT_TRUE(body->unpackFrom(packet));
    EXPECT_EQ(body->topicRemain, 5);
    ASSERT_TRUE(body->topicNotices.has_value());
    ASSERT_EQ(body->topicNotices->size(), 2u);
    EXPECT_EQ((*body->topicNotices)[1]->forumID, 4);
    EXPECT_EQ((*body->topicNotices)[1]->topicID, 600);
    EXPECT_EQ(body->commentRemain, 0);
    EXPECT_FALSE(body->commentNotices.has_value());

    PullPage comments;
    comments.commentRemain = 3;
    // One notice with its default values, whose reply id is the 900 checked below. With no topics
    // in this page, the comments must be found right after an empty topic part.
    comments.comments = {CommentNotice{}};
    auto second = MISMessagePacket(bytes(comments));
    auto other = MISPullForumNoticeProtocol::create();
    other->unpackFrom(second);
    EXPECT_FALSE(other->topicNotices.has_value());
    ASSERT_TRUE(other->commentNotices.has_value());
    EXPECT_EQ((*other->commentNotices)[0]->replyID, 900);
    EXPECT_EQ(other->commentRemain, 3);
}

TEST_F(ForumRepliesTest, ATopicNoticePushReadsItsTwoIds) {
    auto packet = packetOf([](MISMessagePacket& p) {
        // The forum id comes first, then the topic id. The second needs more than 32 bits, so a
        // narrowed read would not give it back.
        p.appendLong(3);
        p.appendLong(6000000000LL);
    });
    auto body = MISNoticeForumTopicProtocol::create();
    EXPECT_TRUE(body->unpackFrom(packet));
    EXPECT_EQ(body->forumID, 3);
    EXPECT_EQ(body->topicID, 6000000000LL);
}

} // namespace
} // namespace forumrepliestest
