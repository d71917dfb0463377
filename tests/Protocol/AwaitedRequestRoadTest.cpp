// The protocol has no request ids: a reply is taken only by the request it answers. For
// a kind whose replies name their request, that is the ask in flight it names, and asks
// it tells apart go out together; for any other kind a second ask waits unsent while one
// is in flight. A request a live connection leaves unanswered past its deadline (counted
// from its last byte written) is lost to its asker, and no newer ask of its kind shares
// the connection with its late answer: asked again, the kind ends the connection.
#include "Protocol/FlowerCountWire.h"
#include "Protocol/SessionTestSupport.h"

#include "support/WaitProbe.h"

#include "Platform/Clock.h"
#include "Platform/RunLoop.h"
#include "Data/Contacts/MISPhoneBookContact.h"
#include "Protocol/Account/MISUserPrivacyProtocol.h"
#include "Protocol/Chat/MISSafflowerCountProtocol.h"
#include "Protocol/MISRequestWait.h"
#include "Protocol/MISTCPHandler.h"
#include "Protocol/Notices/MISSendNoticeMessageProtocol.h"
#include "Protocol/Notices/MISDeleteNoticeProtocol.h"
#include "Protocol/Account/MISUserInfoGetProtocol.h"
#include "Protocol/Account/MISHomePageTopicCountProtocol.h"
#include "Protocol/Account/MISUserInfoUpdateNewProtocol.h"
#include "Protocol/Chat/MISMassMessageStatusProtocol.h"
#include "Protocol/Notices/MISNoticeDetailProtocol.h"
#include "Protocol/MISByteField.h"
#include "Protocol/Notices/MISNoticeMessageListProtocol.h"
#include "Data/Chat/MISMessage.h"
#include "Data/Notices/MISNoticeMessage.h"
#include "Data/Favorites/MISFavoriteManager.h"
#include "Store/MISSQLiteHandler.h"
#include "Protocol/Account/MISUserFavoriteProtocol.h"
#include "Protocol/Forum/MISForumDeleteCommentProtocol.h"
#include "Protocol/Forum/MISForumDeletePublishProtocol.h"
#include "Protocol/Forum/MISForumPublishCommentProtocol.h"

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace awaitedrequestroadtest {

using namespace sessiontest;
using testsupport::hex;

using flowercountwire::kCount;
using flowercountwire::kCountReply;
constexpr int16_t kSearch = 0x1207;

// A 0x6106 body (after the result code): a page of received items of the kind `kind`,
// one item per text.
std::vector<uint8_t> receivedPage(int32_t kind, const std::vector<std::string>& texts) {
    return bytesOf([&](MISMessagePacket& p) {
        p.appendByte(MISNoticeMessageListProtocol::kModeNewer);
        p.appendByte(static_cast<int8_t>(texts.size()));
        int64_t id = 700;
        for (const auto& text : texts) {
            p.appendLong(++id);
            p.appendInt(kind);
            p.appendInt(0);
            p.appendUTF8String("教务处");
            p.appendUTF8String("王芳");
            p.appendUTF8String("2016-03-05 08:09:10");
            p.appendInt(1);
            MISByteField::appendText(p, text);
            p.appendInt(0);
            p.appendLong(900001);
        }
        p.appendInt(0);    // unread
        p.appendInt(kind); // kind
    });
}

class AwaitedRequestRoadTest : public SessionFixture {
protected:
    std::vector<int64_t> countsAsked() const { return flowercountwire::parentsAsked(*server); }
    std::vector<std::string> countsShown() const { return flowercountwire::countsShown(posted); }
    static std::vector<uint8_t> count(int32_t n) { return flowercountwire::countBody(n); }
    std::vector<std::string> searchesAsked() const {
        std::vector<std::string> texts;
        for (const auto& r : server->requestsWithCode(kSearch)) texts.push_back(r.body()->readUTF8String().value_or("?"));
        return texts;
    }
    // Lets the deadline of a request written now pass on a live connection: true when the
    // connection ended as it passed (and not a second before).
    bool deadlineEndsTheConnection() {
        if (!testsupport::passTimeConnected(*server, MISRequestWait::kAnswerTimeout - 1)) return false;
        return !testsupport::passTimeConnected(*server, 1);
    }
    // The same deadline passes and the connection stays.
    bool deadlinePassesConnected() {
        return testsupport::passTimeConnected(*server, MISRequestWait::kAnswerTimeout);
    }
    void reconnect() {
        ASSERT_TRUE(runUntil([&] { return session->tryTimer() != nullptr && session->tryTimer()->isValid(); }));
        advance(session->tryTimer()->interval());
        ASSERT_TRUE(runUntil([&] { return server->openConnections() == 1 && session->isConnected(); }));
    }
};

TEST_F(AwaitedRequestRoadTest, ASecondAskOfAKindWaitsUnsentUntilTheFirstIsAnsweredAndEachTakesItsOwnAnswer) {
    connectedTeacher();
    session->safflowerCount(1);
    session->safflowerCount(2);
    ASSERT_TRUE(runUntil([&] { return server->requestCount(kCount) == 1; }));
    settleIO();
    EXPECT_EQ(countsAsked(), std::vector<int64_t>{1}) << "the second waits unsent";
    reply(kCountReply, 0, count(7));
    ASSERT_TRUE(runUntil([&] { return server->requestCount(kCount) == 2; }));
    reply(kCountReply, 0, count(9));
    EXPECT_EQ(countsAsked(), (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(countsShown(), (std::vector<std::string>{"1:7", "2:9"}));
}

TEST_F(AwaitedRequestRoadTest, AReplyThatNoRequestInFlightWaitsForIsDropped) {
    connectedTeacher();
    reply(kCountReply, 0, count(7));
    EXPECT_TRUE(countsShown().empty());
    // Nor is it kept for the next ask.
    session->safflowerCount(3);
    ASSERT_TRUE(runUntil([&] { return server->requestCount(kCount) == 1; }));
    settleIO();
    EXPECT_TRUE(countsShown().empty());
    reply(kCountReply, 0, count(4));
    EXPECT_EQ(countsShown(), std::vector<std::string>{"3:4"});
}

// The server never answers the first of two counts: at the first's deadline the kind is
// asked again (the second waits), so the connection ends there, the second never sent on
// it; the second goes on the next connection once signed in, and neither a late answer of
// the old connection nor anything else is taken for it.
TEST_F(AwaitedRequestRoadTest, AnUnansweredRequestWhoseKindWaitsEndsTheConnectionAndNoLateAnswerIsTakenAfter) {
    ASSERT_NO_FATAL_FAILURE(signedInAndSettled({kCount}));
    session->safflowerCount(1);
    session->safflowerCount(2);
    ASSERT_TRUE(runUntil([&] { return server->requestCount(kCount) == 1; }));
    const int first = server->requestsWithCode(kCount)[0].connection;

    ASSERT_TRUE(deadlineEndsTheConnection());
    ASSERT_NO_FATAL_FAILURE(reconnect());
    ASSERT_TRUE(runUntil([&] { return server->requestCount(kCount) == 2; }));
    EXPECT_EQ(countsAsked(), (std::vector<int64_t>{1, 2})) << "the second goes on the new connection";
    EXPECT_EQ(server->requestsWithCode(kCount)[1].connection, 2);
    // The old connection's answer, 40 s late, has no stream to come on.
    server->pushTo(first, packetOf(kCountReply, 0, count(7)));
    reply(kCountReply, 0, count(11));
    EXPECT_EQ(countsShown(), std::vector<std::string>{"2:11"});
}

// Two kinds asked ten seconds apart and never answered: each wait is lost at its own
// deadline, not at the other's, and the connection stays.
TEST_F(AwaitedRequestRoadTest, EachWaitIsLostAtItsOwnDeadlineAndTheConnectionStays) {
    ASSERT_NO_FATAL_FAILURE(signedInAndSettled({kSearch, 0x1279}));
    MISRequestWait search, follow;
    int searchLost = 0, followLost = 0;
    session->searchContactWithSearchText("1", search, [&] { ++searchLost; });
    ASSERT_TRUE(runUntil([&] { return server->requestCount(kSearch) == 1; }));
    ASSERT_TRUE(testsupport::passTimeConnected(*server, 10));
    session->payAttentionToPubAccountWithPubAccountID(9, follow, [&] { ++followLost; });
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1279) == 1; }));
    ASSERT_TRUE(testsupport::passTimeConnected(*server, MISRequestWait::kAnswerTimeout - 11));
    EXPECT_EQ(searchLost + followLost, 0) << "not before its time";
    ASSERT_TRUE(testsupport::passTimeConnected(*server, 1));
    ASSERT_TRUE(runUntil([&] { return searchLost == 1; }));
    EXPECT_TRUE(follow.isWaiting());
    ASSERT_TRUE(testsupport::passTimeConnected(*server, 10));
    ASSERT_TRUE(runUntil([&] { return followLost == 1; }));
    EXPECT_EQ(searchLost, 1);
    EXPECT_EQ(server->connectionsAccepted(), 1);
}

// Only the latest search matters: a search asked while one is in flight replaces the
// one still waiting unsent, whose wait is lost; the answer of the one in flight, whose
// page asked again since, shows nothing.
TEST_F(AwaitedRequestRoadTest, ALaterSearchReplacesTheOneWaitingUnsentAndTheOldAnswerShowsNothing) {
    connectedTeacher();
    MISRequestWait page, other;
    int pageLost = 0, otherLost = 0;
    session->searchContactWithSearchText("1", page, [&] { ++pageLost; });
    session->searchContactWithSearchText("2", other, [&] { ++otherLost; });
    session->searchContactWithSearchText("3", page, [&] { ++pageLost; });
    platform::RunLoop::main().drain();
    EXPECT_EQ(otherLost, 1) << "replaced unsent";
    EXPECT_EQ(pageLost, 0);
    ASSERT_TRUE(runUntil([&] { return server->requestCount(kSearch) == 1; }));
    reply(0x1208, 1, errorText("无此用户"));
    EXPECT_EQ(postedCount(MISNotifySearchContactResult), 0u) << "the page asked again since";
    ASSERT_TRUE(runUntil([&] { return server->requestCount(kSearch) == 2; }));
    EXPECT_EQ(searchesAsked(), (std::vector<std::string>{"1", "3"}));
    reply(0x1208, 1, errorText("无此用户"));
    EXPECT_EQ(postedCount(MISNotifySearchContactResult), 1u);
    // No page took the answer and ended its wait: the answer is all that comes, so the
    // wait ends as lost rather than waiting forever.
    EXPECT_FALSE(page.isWaiting());
    EXPECT_EQ(pageLost, 1);
}

TEST_F(AwaitedRequestRoadTest, ARequestOfAKindOnTheRoadCannotGoOutWithoutIt) {
    connectedTeacher();
    // Asked off the road, a request whose reply is acted on is refused, and nothing of it
    // reaches the server; one whose reply nothing acts on goes out as asked.
    const std::pair<const char*, int16_t> onTheRoad[] = {
        {"getUserInfo", 0x1237}, {"getNoticeDetailWithProtocol", 0x6111}, {"operateFavoriteWithProtocol", 0x1227},
        {"checkMsgMassStatus", 0x2119}, {"pullMsg", 0x2107}, {"login", 0x1101}};
    for (const auto& [method, code] : onTheRoad) EXPECT_FALSE(session->sendRequest(method)) << method;
    EXPECT_TRUE(session->sendRequest("setNoticeTimeSetting"));
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x2120) == 1; }));
    ASSERT_TRUE(testsupport::requestsFlushed(*server));
    for (const auto& [method, code] : onTheRoad) EXPECT_EQ(server->requestCount(code), 0u) << method;
    // The command table's request methods of a kind on the road send only through it:
    // a method that forgot would find its request refused, not sent.
    for (const auto& [request, reply] : MISMessageHandler::requestCodes()) {
        if (MISMessageHandler::isAwaitedRequestCode(request)) {
            EXPECT_NE(reply, 0) << request;
        }
    }
    EXPECT_TRUE(MISMessageHandler::isAwaitedRequestCode(0x1225));
    EXPECT_TRUE(MISMessageHandler::isAwaitedRequestCode(0x2112));
    EXPECT_FALSE(MISMessageHandler::isAwaitedRequestCode(0x0105));
}

// The sign-in is asked on the same road: a live connection that never answers the login
// cannot be signed in on, so it ends at the login's deadline, and the session signs in
// again on a new one, giving the login longer.
TEST_F(AwaitedRequestRoadTest, ALoginTheServerNeverAnswersEndsTheConnectionAndTheSessionSignsInAgain) {
    signedInTeacher();
    connect();
    reply(0x1250, 1, errorText("版本检查失败"));
    ASSERT_EQ(server->requestCount(0x1101), 1u);
    EXPECT_TRUE(deadlineEndsTheConnection());
    ASSERT_NO_FATAL_FAILURE(reconnect());
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1101) == 2; }));
    EXPECT_EQ(server->requestsWithCode(0x1101)[1].connection, 2);
    EXPECT_EQ(session->answerTimeout(0x1101), 2 * MISRequestWait::kAnswerTimeout);
    EXPECT_EQ(postedCount(MISNotifyLoginSucess), 0u);
}

// A profile reply says whom it describes only inside its record: each is handed on with
// the user its own request asked about, and one that answers no request names nobody,
// so that an asker takes only the answer about the user it asked for.
TEST_F(AwaitedRequestRoadTest, AProfileAnswerCarriesTheUserItsOwnRequestAskedAbout) {
    connectedTeacher();
    for (int64_t id : {30001, 30002}) {
        auto body = MISUserInfoGetProtocol::create();
        body->userID = id;
        session->getUserInfo(body);
    }
    const auto record = hex("00 00 00 00 00 00 75 33") + field("王老师") + field("") + field("") + hex("00 00 00 01");
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1237) == 1; }));
    reply(0x1238, 0, record);
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1237) == 2; }));
    reply(0x1238, 0, record);
    reply(0x1238, 0, record);
    std::vector<int64_t> described;
    for (const auto& n : posted)
        if (n.name == MISNotifyGetUserInfo)
            described.push_back(std::any_cast<std::shared_ptr<MISUserInfoGetProtocol>>(n.object)->userID);
    EXPECT_EQ(described, (std::vector<int64_t>{30001, 30002, 0}));
}

// A notice with nine pictures is one packet of megabytes. While a slow socket still
// takes it, its answer is not overdue, nor is the server silent: the deadline counts
// from its last byte written.
TEST_F(AwaitedRequestRoadTest, ALargeRequestOnASlowSocketIsNotGivenUpWhileItIsStillBeingWritten) {
    // The sign-in and everything it asks are answered (refused, but for the login), so
    // that the notice is the one request left for the server to answer.
    server->onOtherCommand([codes = MISMessageHandler::requestCodes()](const testsupport::FakeMessageServer::Request& r) {
        std::vector<std::shared_ptr<MISMessagePacket>> answers;
        for (const auto& [request, reply] : codes)
            if (request == r.commandCode && reply != 0 && request != 0x6103)
                answers.push_back(testsupport::FakeMessageServer::replyPacket(reply, 1));
        return answers;
    });
    ASSERT_NO_FATAL_FAILURE(signedInOnTheMainPage());
    settleIO();
    server->setReading(false);
    auto notice = MISSendNoticeMessageProtocol::create();
    notice->messageType = 1;
    for (int i = 0; i < 9; ++i) {
        notice->imageSuffixs.push_back("jpg");
        notice->image.push_back(std::vector<uint8_t>(1400 * 1024, static_cast<uint8_t>(i)));
    }
    MISRequestWait wait;
    int lost = 0;
    session->sendMasterNoticeMessageWithProtocol(notice, wait, [&] { ++lost; });
    auto transport = session->socketHandler();
    settleIO(0.5);
    ASSERT_GT(transport->pendingWrites(), 0u) << "the socket cannot have taken 12 MB unread";
    for (int i = 0; i < 9; ++i) {
        advance(MISTCPHandler::kHeartBeatInterval);
        settleIO(0.05);
    }
    EXPECT_TRUE(session->isConnected()) << "90 s of writing is no silence and no overdue answer";
    EXPECT_TRUE(wait.isWaiting());
    EXPECT_EQ(lost, 0);

    server->setReading(true);
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x6103) == 1; }, 60));
    ASSERT_TRUE(runUntil([&] { return transport->pendingWrites() == 0; }));
    ASSERT_TRUE(testsupport::passTimeConnected(*server, MISRequestWait::kAnswerTimeout - 1));
    EXPECT_TRUE(wait.isWaiting()) << "its deadline began with its last byte";
    EXPECT_TRUE(testsupport::passTimeConnected(*server, 1));
    ASSERT_TRUE(runUntil([&] { return lost == 1; }));
}

// ---- A second ask of a kind while the server never answers the first -----------------------------

// A request whose reply names no request: how it is asked (the n-th ask of the test),
// and the reply that answers it, with the notification a page or model acts on.
struct AskedKind {
    const char* name;
    int16_t request;
    std::function<void(MISMessageHandler&, MISRequestWait&, std::function<void()>, int)> ask;
    bool waited; // the asker holds a wait
    int16_t replyCode;
    int16_t result;
    std::vector<uint8_t> answer;
    std::string_view announced;
};
void PrintTo(const AskedKind& k, std::ostream* os) { *os << k.name; }

const AskedKind kAskedKinds[] = {
    {"FlowerCount", 0x210B, [](MISMessageHandler& s, MISRequestWait&, std::function<void()>, int n) { s.safflowerCount(n); },
     false, 0x210C, 0, hex("00 00 00 05"), MISNotifyMISSafflowerCount},
    {"Privacy", 0x1235,
     [](MISMessageHandler& s, MISRequestWait& w, std::function<void()> lost, int n) {
         auto body = MISUserPrivacyProtocol::create();
         body->bSearchPhoneCheck = static_cast<int8_t>(n % 2);
         s.privacySetting(body, w, std::move(lost));
     },
     true, 0x1236, 0, {}, MISNotifyPrivacy},
    {"QuickGroup", 0x1225,
     [](MISMessageHandler& s, MISRequestWait& w, std::function<void()> lost, int n) {
         s.quickCreateGroup("组" + std::to_string(n), {1000 + n}, nullptr, nullptr, w, std::move(lost));
     },
     true, 0x1226, 0, hex("00 00 00 00 00 00 00 1E"), MISNotifyQuickGroupCreate},
    {"Invitation", 0x5109,
     [](MISMessageHandler& s, MISRequestWait& w, std::function<void()> lost, int n) {
         auto person = MISPhoneBookContact::create();
         person->userId = 60 + n;
         person->mobile = "1350000006" + std::to_string(n);
         s.inviteFriendOpenPhonebookWithContact(person, 1, w, std::move(lost));
     },
     true, 0x5110, 0, {}, MISInviteFriendNotify},
    {"NumberSearch", 0x1207,
     [](MISMessageHandler& s, MISRequestWait& w, std::function<void()> lost, int n) {
         s.searchContactWithSearchText("1390000000" + std::to_string(n), w, std::move(lost));
     },
     true, 0x1208, 1, errorText("无此用户"), MISNotifySearchContactResult},
    {"PublicAccountSearch", 0x1277,
     [](MISMessageHandler& s, MISRequestWait& w, std::function<void()> lost, int n) {
         s.searchPubAccountWithPubAccountName("教育" + std::to_string(n), w, std::move(lost));
     },
     true, 0x1278, 1, errorText("没有找到公众号"), MISSearchPubAccountErrorNotify},
    {"Follow", 0x1279,
     [](MISMessageHandler& s, MISRequestWait& w, std::function<void()> lost, int n) {
         s.payAttentionToPubAccountWithPubAccountID(40000 + n, w, std::move(lost));
     },
     true, 0x127A, 1, errorText("关注失败"), MISPayAttentionPubAccountErrorNotify},
    // Background requests of the session whose answers a page or the account acts on.
    {"SchoolCodes", 0x1271, [](MISMessageHandler& s, MISRequestWait&, std::function<void()>, int) { s.requestECCode(); },
     false, 0x1272, 1, errorText("查询失败"), MISUserGetBySchoolEcCodeFaildNotify},
    {"Profile", 0x1237,
     [](MISMessageHandler& s, MISRequestWait&, std::function<void()>, int n) {
         auto body = MISUserInfoGetProtocol::create();
         body->userID = 30000 + n;
         s.getUserInfo(body);
     },
     false, 0x1238, 0, hex("00 00 00 00 00 00 75 33") + field("王老师") + field("") + field("") + hex("00 00 00 01"),
     MISNotifyGetUserInfo},
    {"NoticeReceivers", 0x6101,
     [](MISMessageHandler& s, MISRequestWait&, std::function<void()>, int n) { s.getMasterContactsWithZuqId(n, 1); },
     false, 0x6102, 1, errorText("查询失败"), MISNoticeContactErrorNotify},
    {"NoticeDeletion", 0x6113,
     [](MISMessageHandler& s, MISRequestWait&, std::function<void()>, int) {
         s.deleteNoticeWithProtocol(MISDeleteNoticeProtocol::create());
     },
     false, 0x6114, 1, errorText("删除失败"), MISDeleteNoHoEvFailedNotification},
    {"AdInfo", 0x121C, [](MISMessageHandler& s, MISRequestWait&, std::function<void()>, int) { s.requestUserGetAdInfo(); },
     false, 0x121D, 1, errorText("无广告"), MISUserGetAdInfoErrorNotify},
};

class SecondAskTest : public AwaitedRequestRoadTest, public ::testing::WithParamInterface<AskedKind> {};

// The server never answers the first ask while a second of the same kind is asked: the
// second waits unsent; at the first's deadline the kind is to be asked again, so the
// connection ends there (nothing else is in flight). The first's asker hears of its loss;
// the second, never asked on that connection, goes on the next one once it is signed in,
// and takes its own answer there.
TEST_P(SecondAskTest, EachAskerGetsItsOwnLossAndTheNextAskItsOwnAnswer) {
    const AskedKind& k = GetParam();
    ASSERT_NO_FATAL_FAILURE(signedInAndSettled({k.request}));
    MISRequestWait first, second;
    int firstLost = 0, secondLost = 0;
    k.ask(*session, first, [&] { ++firstLost; }, 1);
    k.ask(*session, second, [&] { ++secondLost; }, 2);
    ASSERT_TRUE(runUntil([&] { return server->requestCount(k.request) == 1; }));
    settleIO();
    EXPECT_EQ(server->requestCount(k.request), 1u) << "the second ask waits for the first";
    EXPECT_FALSE(testsupport::passTimeConnected(*server, MISRequestWait::kAnswerTimeout))
        << "the first's deadline ends the connection";
    ASSERT_TRUE(runUntil([&] { return !first.isWaiting(); }));
    if (k.waited) {
        EXPECT_EQ(firstLost, 1);
        EXPECT_TRUE(second.isWaiting()) << "carried to the next connection";
    }
    EXPECT_EQ(postedCount(k.announced), 0u);
    ASSERT_NO_FATAL_FAILURE(reconnect());
    ASSERT_TRUE(runUntil([&] { return server->requestCount(k.request) == 2; }));
    EXPECT_EQ(server->requestsWithCode(k.request)[1].connection, 2);
    EXPECT_EQ(secondLost, 0);
    reply(k.replyCode, k.result, k.answer);
    EXPECT_EQ(postedCount(k.announced), 1u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SecondAskTest, ::testing::ValuesIn(kAskedKinds),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Kinds whose replies name their request -------------------------------------------------------

// A kind allowed several asks in flight: the n-th ask (1 or 2) asks about something of
// its own, and a success naming it; which ask a handled reply was taken for is read from
// the request body the road hands over (askOf).
struct NamedKind {
    const char* name;
    int16_t request;
    int16_t replyCode;
    std::function<void(MISMessageHandler&, MISRequestWait&, std::function<void()>, int)> ask;
    bool waited;
    std::function<std::vector<uint8_t>(int)> answer;
    std::function<int(const MISProtocol&)> askOf;
    // A refusal is announced (the others handle it without a word).
    bool refusalAnnounced;
};
void PrintTo(const NamedKind& k, std::ostream* os) { *os << k.name; }

std::vector<uint8_t> detailAnswer(int n) {
    return bytesOf([&](MISMessagePacket& p) {
        p.appendLong(100 + n); // sendMessageID
        p.appendLong(0);       // recvMessageID
        p.appendByte(0);       // receipts
        p.appendLong(1700000000000);
        p.appendInt(0); // content
        p.appendUTF8String("三年级二班");
        p.appendInt(0);
        p.appendInt(0);
        p.appendUTF8String("王芳");
        p.appendByte(0); // pictures
        p.appendUTF8String("");
        p.appendInt(0);
        p.appendInt(0);
        p.appendLong(0);
        p.appendInt(0);
    });
}

const NamedKind kNamedKinds[] = {
    {"NoticeDetail", 0x6111, 0x6112,
     [](MISMessageHandler& s, MISRequestWait& w, std::function<void()> lost, int n) {
         auto body = MISNoticeDetailProtocol::create();
         body->sendMessageID = 100 + n;
         s.getNoticeDetailWithProtocol(body, w, std::move(lost));
     },
     true, detailAnswer,
     [](const MISProtocol& r) { return static_cast<int>(dynamic_cast<const MISNoticeDetailProtocol&>(r).sendMessageID - 100); },
     true},
    {"ReceivedList", 0x6105, 0x6106,
     [](MISMessageHandler& s, MISRequestWait& w, std::function<void()> lost, int n) {
         auto body = MISNoticeMessageListProtocol::create();
         body->type = n; // notices, then homework
         body->mode = MISNoticeMessageListProtocol::kModeNewer;
         s.getNoticeMessageListWithProtocol(body, w, std::move(lost));
     },
     true,
     // The kind comes after the items, which the naming passes over.
     [](int n) { return receivedPage(n, {"第一页", std::string(3000, 'x')}); },
     [](const MISProtocol& r) { return static_cast<int>(dynamic_cast<const MISNoticeMessageListProtocol&>(r).type); },
     true},
    {"GroupSendStatus", 0x2119, 0x211A,
     [](MISMessageHandler& s, MISRequestWait& w, std::function<void()> lost, int n) {
         auto message = MISMessage::create();
         message->setMOriginateMessageID(9000 + n);
         s.checkMsgMassStatus(message, w, std::move(lost));
     },
     true,
     [](int n) {
         return bytesOf([&](MISMessagePacket& p) {
             p.appendLong(9000 + n);
             p.appendInt(0);
         });
     },
     [](const MISProtocol& r) { return static_cast<int>(dynamic_cast<const MISMassMessageStatusProtocol&>(r).messageID - 9000); },
     true},
    {"TopicCount", 0x1259, 0x1260,
     [](MISMessageHandler& s, MISRequestWait&, std::function<void()>, int n) { s.getUserTopicCountWithUserId(30000 + n); },
     false,
     [](int n) {
         return bytesOf([&](MISMessagePacket& p) {
             p.appendLong(30000 + n);
             p.appendInt(n);
         });
     },
     [](const MISProtocol& r) { return static_cast<int>(dynamic_cast<const MISHomePageTopicCountProtocol&>(r).userId - 30000); },
     false},
    {"ProfileUpdate", 0x1261, 0x1262,
     [](MISMessageHandler& s, MISRequestWait&, std::function<void()>, int n) {
         auto body = MISUserInfoUpdateNewProtocol::create();
         body->type = n == 1 ? MISUserInfoUpdateNewProtocol::Name : MISUserInfoUpdateNewProtocol::Signature;
         s.userInfoUpdate(body);
     },
     false,
     [](int n) {
         return bytesOf([&](MISMessagePacket& p) {
             p.appendByte(n == 1 ? MISUserInfoUpdateNewProtocol::Name : MISUserInfoUpdateNewProtocol::Signature);
         });
     },
     [](const MISProtocol& r) {
         return dynamic_cast<const MISUserInfoUpdateNewProtocol&>(r).type == MISUserInfoUpdateNewProtocol::Name ? 1 : 2;
     },
     false},
};

enum class Order { FirstNeverAnswered, OutOfOrder, FirstRefused, RefusalOutOfOrder };

class NamedKindTest : public AwaitedRequestRoadTest,
                      public ::testing::WithParamInterface<std::tuple<NamedKind, Order>> {
protected:
    void SetUp() override {
        AwaitedRequestRoadTest::SetUp();
        // Every notification posted while a reply of the road is handled: which ask the
        // road took that reply for.
        platform::NotificationCenter::defaultCenter().addObserver(&taken, "", [this](const platform::Notification&) {
            const auto& answered = session->answeredRequest();
            if (!recording || answered.method.empty() || !answered.request || !answered.asked) return;
            taken.push_back(std::get<0>(GetParam()).askOf(*answered.request));
        });
    }
    void TearDown() override {
        platform::NotificationCenter::defaultCenter().removeObserver(&taken);
        AwaitedRequestRoadTest::TearDown();
    }
    std::vector<int> taken;
    bool recording = false;
};

// Two asks of a kind whose replies name their request, both in flight: a reply reaches
// only the ask it names, whatever the order, and a refusal (which names nothing) ends
// only the oldest's wait.
TEST_P(NamedKindTest, EachReplyReachesOnlyTheAskItNames) {
    // Named, not bound: the lambdas below capture it.
    const auto& k = std::get<0>(GetParam());
    const auto order = std::get<1>(GetParam());
    ASSERT_NO_FATAL_FAILURE(signedInAndSettled({k.request}));
    recording = true;
    MISRequestWait first, second;
    int firstLost = 0, secondLost = 0;
    k.ask(*session, first, [&] { ++firstLost; }, 1);
    k.ask(*session, second, [&] { ++secondLost; }, 2);
    ASSERT_TRUE(runUntil([&] { return server->requestCount(k.request) == 2; })) << "both go out at once";
    std::vector<int> expected;
    switch (order) {
    case Order::FirstNeverAnswered:
        reply(k.replyCode, 0, k.answer(2));
        expected = {2};
        break;
    case Order::OutOfOrder:
        reply(k.replyCode, 0, k.answer(2));
        reply(k.replyCode, 0, k.answer(1));
        expected = {2, 1};
        break;
    case Order::FirstRefused:
        reply(k.replyCode, 1, errorText("该通知不存在"));
        if (k.waited) {
            platform::RunLoop::main().drain();
            EXPECT_EQ(firstLost, 1) << "the refusal ends the first's wait";
            EXPECT_TRUE(second.isWaiting()) << "and only the first's";
        }
        reply(k.replyCode, 0, k.answer(2));
        expected = k.refusalAnnounced ? std::vector<int>{1, 2} : std::vector<int>{2};
        break;
    case Order::RefusalOutOfOrder:
        // The server refuses the second before it answers the first. A refusal names
        // nothing, so the oldest ask takes it; the first's own answer then finds no ask of
        // its name in flight and is taken by no one, and the second waits on to its
        // deadline, where its asker hears it is lost.
        reply(k.replyCode, 1, errorText("该通知不存在"));
        reply(k.replyCode, 0, k.answer(1));
        if (k.waited) {
            platform::RunLoop::main().drain();
            EXPECT_EQ(firstLost, 1) << "the first heard the refusal";
            EXPECT_FALSE(first.isWaiting());
            EXPECT_TRUE(second.isWaiting()) << "the first's late answer is not the second's";
            EXPECT_EQ(secondLost, 0);
        }
        EXPECT_TRUE(deadlinePassesConnected());
        expected = k.refusalAnnounced ? std::vector<int>{1} : std::vector<int>{};
        break;
    }
    EXPECT_EQ(taken, expected);
    if (k.waited) {
        platform::RunLoop::main().drain();
        // No page of the test ends a wait: an answered ask's wait ends once its reply was handled.
        EXPECT_FALSE(second.isWaiting());
        EXPECT_EQ(first.isWaiting(), order == Order::FirstNeverAnswered);
        EXPECT_EQ(secondLost, 1);
    }
}

std::string namedKindCase(const ::testing::TestParamInfo<std::tuple<NamedKind, Order>>& info) {
    static const char* const orders[] = {"FirstNeverAnswered", "OutOfOrder", "FirstRefused", "RefusalOutOfOrder"};
    return std::string(std::get<0>(info.param).name) + orders[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Kinds, NamedKindTest,
                         ::testing::Combine(::testing::ValuesIn(kNamedKinds),
                                            ::testing::Values(Order::FirstNeverAnswered, Order::OutOfOrder,
                                                              Order::FirstRefused, Order::RefusalOutOfOrder)),
                         namedKindCase);

// Two asks the replies cannot tell apart (the same notice twice) are not in flight
// together: the second goes once the first is answered.
// A page of received items is named by its kind, which comes after the items: a page whose
// item holds megabytes is passed over to its kind (its text not read for it), answers the
// ask of that kind, and is then read whole for its asker.
TEST_F(AwaitedRequestRoadTest, AReceivedPageOfMegabytesAnswersTheAskOfItsKindAndIsReadWhole) {
    ASSERT_NO_FATAL_FAILURE(signedInAndSettled({0x6105}));
    MISRequestWait notices, homework;
    for (int32_t kind : {1, 2}) {
        auto body = MISNoticeMessageListProtocol::create();
        body->type = kind;
        body->mode = MISNoticeMessageListProtocol::kModeNewer;
        session->getNoticeMessageListWithProtocol(body, kind == 1 ? notices : homework, [] {});
    }
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x6105) == 2; }));
    std::string megabytes = "作业：";
    while (megabytes.size() < 3 * 1024 * 1024) megabytes += "ab ";
    posted.clear();
    reply(0x6106, 0, receivedPage(2, {"数学：完成练习册第12页。", megabytes}));
    ASSERT_EQ(postedCount(MISReceivedNoHoEvSuccessNotification), 1u);
    const auto* page =
        std::any_cast<std::shared_ptr<MISNoticeMessageListProtocol>>(&lastPosted(MISReceivedNoHoEvSuccessNotification)->object);
    ASSERT_TRUE(page && *page);
    EXPECT_EQ((*page)->type, 2);
    ASSERT_EQ((*page)->messages.size(), 2u);
    EXPECT_EQ((*page)->messages[0]->content, "数学：完成练习册第12页。");
    EXPECT_TRUE((*page)->messages[1]->content == megabytes);
    platform::RunLoop::main().drain();
    EXPECT_FALSE(homework.isWaiting());
    EXPECT_TRUE(notices.isWaiting()) << "the page answers the homework's ask, not the older one";
}

// The naming reads a reply as the reply's reading does: a page cut short, or whose item
// count is beyond a byte's positive range, names what reading it whole would.
TEST(ReceivedPageNamingTest, NamesWhatReadingThePageWholeWouldAndPassesOverTheItems) {
    const auto whole = receivedPage(4, {"第一条", std::string(70000, 'y'), "第三条"});
    struct Case {
        const char* name;
        std::vector<uint8_t> body;
    };
    std::vector<Case> cases = {
        {"whole", whole},
        {"no items", receivedPage(2, {})},
        {"cut in an item's text", std::vector<uint8_t>(whole.begin(), whole.begin() + 200)},
        {"cut before its kind", std::vector<uint8_t>(whole.begin(), whole.end() - 2)},
        {"a count past 0x7F", [] {
             auto body = receivedPage(1, {});
             body[1] = 0x80; // no items read, then the unread count and the kind
             return body;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MISMessagePacket named(c.body), read(c.body);
        const auto names = MISNoticeMessageListProtocol::readReplyAnswerNames(named);
        auto body = MISNoticeMessageListProtocol::create();
        const bool readWhole = body->unpackFrom(read);
        EXPECT_EQ(names, readWhole ? std::vector<std::string>{body->answerName()} : std::vector<std::string>{});
    }
    MISMessagePacket named(whole);
    EXPECT_EQ(MISNoticeMessageListProtocol::readReplyAnswerNames(named), std::vector<std::string>{"4/1"});
}

// A 0x6112 body (after the result code): the detail of the notice with both its ids,
// its text, two receipts and a picture.
std::vector<uint8_t> detailOf(int64_t sentId, int64_t receivedId, const std::string& text) {
    return bytesOf([&](MISMessagePacket& p) {
        p.appendLong(sentId);
        p.appendLong(receivedId);
        p.appendByte(2);
        for (int64_t parent : {6001, 6002}) {
            p.appendLong(receivedId + parent);
            p.appendLong(parent);
            p.appendUTF8String("张小雨妈妈");
            p.appendUTF8String("/avatars/" + std::to_string(parent) + ".webp");
            p.appendLong(sentId);
            p.appendLong(parent == 6001 ? 1700000060000 : 0);
            p.appendLong(1700000030000);
            p.appendLong(1700000000000);
        }
        p.appendLong(1700000000000);
        MISByteField::appendText(p, text);
        p.appendUTF8String("三年级二班");
        p.appendInt(1);
        p.appendInt(2);
        p.appendUTF8String("王芳");
        p.appendByte(1);
        p.appendUTF8String("/notices/1-1.webp");
        p.appendUTF8String("/notices/1-1-full.webp");
        p.appendUTF8String("/notices/1.amr");
        p.appendInt(7);
        p.appendInt(0);
        p.appendLong(0);
        p.appendInt(0);
    });
}

// A detail is named by its ids, which come before its text: a detail of megabytes answers
// the ask by its received id (its text not read for that) while an ask by a sent id stays
// waiting, and is read whole for its asker.
TEST_F(AwaitedRequestRoadTest, ADetailOfMegabytesAnswersTheAskByItsReceivedIdAndIsReadWhole) {
    ASSERT_NO_FATAL_FAILURE(signedInAndSettled({0x6111}));
    MISRequestWait bySent, byReceived;
    auto ask = [&](MISRequestWait& wait, int64_t sentId, int64_t receivedId) {
        auto body = MISNoticeDetailProtocol::create();
        body->sendMessageID = sentId;
        body->recvMessageID = receivedId;
        session->getNoticeDetailWithProtocol(body, wait, {});
    };
    ask(bySent, 101, 0);
    ask(byReceived, 0, 801);
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x6111) == 2; }));
    std::string megabytes = "通知：";
    while (megabytes.size() < 3 * 1024 * 1024) megabytes += "ab 张";
    posted.clear();
    // The server fills in the sent id of the received copy: another notice than the one
    // asked by its sent id.
    reply(0x6112, 0, detailOf(55, 801, megabytes));
    ASSERT_EQ(postedCount(MISNoHoEvDetailSuccessNotification), 1u);
    const auto* detail =
        std::any_cast<std::shared_ptr<MISNoticeDetailProtocol>>(&lastPosted(MISNoHoEvDetailSuccessNotification)->object);
    ASSERT_TRUE(detail && *detail);
    EXPECT_EQ((*detail)->recvMessageID, 801);
    EXPECT_TRUE((*detail)->content == megabytes);
    ASSERT_EQ((*detail)->noticeReceipts.size(), 2u);
    EXPECT_EQ((*detail)->voiceUrl, "/notices/1.amr");
    platform::RunLoop::main().drain();
    EXPECT_FALSE(byReceived.isWaiting());
    EXPECT_TRUE(bySent.isWaiting()) << "the detail answers the ask by its received id, not the older one";

    reply(0x6112, 0, detailOf(101, 0, "请各位家长准时到校。"));
    platform::RunLoop::main().drain();
    EXPECT_FALSE(bySent.isWaiting());
}

// The naming reads a detail as the reply's reading does, passing over its texts: a detail
// cut short anywhere names nothing, and counts beyond a byte's positive range read none.
TEST(NoticeDetailNamingTest, NamesWhatReadingTheDetailWholeWouldAndPassesOverTheTexts) {
    const auto whole = detailOf(55, 801, std::string(70000, 'y'));
    struct Case {
        const char* name;
        std::vector<uint8_t> body;
        // What it names; none where only the reading decides.
        std::optional<std::vector<std::string>> names;
    };
    const auto cut = [&whole](size_t keep) { return std::vector<uint8_t>(whole.begin(), whole.begin() + keep); };
    auto receiptsPast0x7F = whole;
    receiptsPast0x7F[16] = 0x80;
    const std::vector<Case> cases = {
        {"whole", whole, {{"received 801", "sent 55"}}},
        {"by its sent id only", detailOf(101, 0, "正文"), {{"sent 101"}}},
        {"by its received id only", detailOf(0, 802, "正文"), {{"received 802"}}},
        {"no ids", detailOf(0, 0, "正文"), {{}}},
        {"cut in its ids", cut(12), {{}}},
        {"cut in a receipt", cut(40), {{}}},
        {"cut in its text", cut(300), {{}}},
        {"cut in a picture's address", cut(whole.size() - 50), {{}}},
        {"cut before its last field", cut(whole.size() - 1), {{}}},
        // A receipt count past 0x7F reads no receipt: the receipts' bytes are then read as
        // the fields after them, as the reading does.
        {"a receipt count past 0x7F", receiptsPast0x7F, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MISMessagePacket named(c.body), read(c.body);
        const auto names = MISNoticeDetailProtocol::readReplyAnswerNames(named);
        auto body = MISNoticeDetailProtocol::create();
        const bool readWhole = body->unpackFrom(read);
        EXPECT_EQ(names, readWhole ? body->answerNames() : std::vector<std::string>{});
        if (c.names) {
            EXPECT_EQ(names, *c.names);
        }
    }
}

TEST_F(AwaitedRequestRoadTest, TwoAsksANamedReplyCannotTellApartGoOutOneAfterTheOther) {
    ASSERT_NO_FATAL_FAILURE(signedInAndSettled({0x6111}));
    MISRequestWait first, second;
    for (auto* wait : {&first, &second}) {
        auto body = MISNoticeDetailProtocol::create();
        body->sendMessageID = 101;
        session->getNoticeDetailWithProtocol(body, *wait, {});
    }
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x6111) == 1; }));
    settleIO();
    EXPECT_EQ(server->requestCount(0x6111), 1u);
    reply(0x6112, 0, detailAnswer(1));
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x6111) == 2; }));
}

// A detail whose answer was lost: its late answer might be a refusal, which names nothing
// and would be taken for a newer detail's. So no newer detail goes out on that connection;
// asked, it ends the connection and goes on the next one.
TEST_F(AwaitedRequestRoadTest, ANamedKindWhoseAskWasLostAsksNoMoreOnThatConnection) {
    ASSERT_NO_FATAL_FAILURE(signedInAndSettled({0x6111}));
    MISRequestWait first, second;
    int firstLost = 0, secondLost = 0;
    auto ask = [&](MISRequestWait& wait, int& lost, int64_t notice) {
        auto body = MISNoticeDetailProtocol::create();
        body->sendMessageID = notice;
        session->getNoticeDetailWithProtocol(body, wait, [&lost] { ++lost; });
    };
    ask(first, firstLost, 101);
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x6111) == 1; }));
    ASSERT_TRUE(deadlinePassesConnected());
    ASSERT_TRUE(runUntil([&] { return firstLost == 1; }));
    ask(second, secondLost, 102);
    ASSERT_TRUE(runUntil([&] { return server->openConnections() == 0; })) << "asked again, the kind ends the connection";
    EXPECT_EQ(server->requestCount(0x6111), 1u);
    ASSERT_NO_FATAL_FAILURE(reconnect());
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x6111) == 2; })) << "and goes on the next one";
    EXPECT_EQ(server->requestsWithCode(0x6111)[1].connection, 2);
    EXPECT_EQ(secondLost, 0);
    EXPECT_TRUE(second.isWaiting());
}

// A count lost and asked again drains the connection while a search is still owed: a
// topic count asked meanwhile waits unsent there, and goes on the next connection once it
// is signed in.
TEST_F(AwaitedRequestRoadTest, AnAskOfAnotherKindWhileTheConnectionDrainsGoesOnTheNextOne) {
    constexpr int16_t kTopicCount = 0x1259;
    ASSERT_NO_FATAL_FAILURE(signedInAndSettled({kCount, kSearch, kTopicCount}));
    session->safflowerCount(1);
    ASSERT_TRUE(runUntil([&] { return server->requestCount(kCount) == 1; }));
    ASSERT_TRUE(testsupport::passTimeConnected(*server, 20));
    MISRequestWait search;
    session->searchContactWithSearchText("13900000009", search, {});
    ASSERT_TRUE(runUntil([&] { return server->requestCount(kSearch) == 1; }));
    ASSERT_TRUE(testsupport::passTimeConnected(*server, MISRequestWait::kAnswerTimeout - 20))
        << "the count's deadline passes; the search is owed";
    session->safflowerCount(2);
    const auto topicCount = session->getUserTopicCountWithUserId(5);
    ASSERT_NE(topicCount, nullptr) << "it waits unsent";
    ASSERT_TRUE(testsupport::requestsFlushed(*server));
    EXPECT_EQ(server->requestCount(kTopicCount), 0u) << "not on the connection that drains";
    EXPECT_TRUE(session->isConnected());
    server->push(packetOf(0x1208, 1, errorText("该用户不存在")));
    ASSERT_TRUE(runUntil([&] { return server->openConnections() == 0; })) << "the search landed: the connection ends";
    EXPECT_EQ(server->requestCount(kTopicCount), 0u);
    ASSERT_NO_FATAL_FAILURE(reconnect());
    ASSERT_TRUE(runUntil([&] { return server->requestCount(kTopicCount) == 1 && server->requestCount(kCount) == 2; }));
    EXPECT_EQ(server->requestsWithCode(kTopicCount)[0].connection, 2);
    EXPECT_EQ(countsAsked(), (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(server->requestsWithCode(kCount)[1].connection, 2);
    search.end();
}

// A favourites change waits unsent behind a lost check, so the connection ends to send
// it, and it is carried to the next one; that connection's login goes unanswered, so its
// sign-in is lost too and it ends at the login's deadline. The change was never sent: its
// asker hears it is lost, the change stays owed, and the sign-in after that sends it.
TEST_F(AwaitedRequestRoadTest, AChangeCarriedToAConnectionWhoseSignInIsLostTooIsSentAtTheSignInAfter) {
    constexpr int16_t kFavorites = 0x1227;
    constexpr int64_t kFolder = 40;
    ASSERT_NO_FATAL_FAILURE(signedInAndSettled({kFavorites}));
    server->onCommand(0x1101, [](const testsupport::FakeMessageServer::Request& r) {
        std::vector<std::shared_ptr<MISMessagePacket>> answers;
        if (r.connection != 2) answers.push_back(packetOf(0x1102, 0, LoginReply{}.body()));
        return answers;
    });
    auto favorites = MISFavoriteManager::manager();
    MISRequestWait check;
    int checkLost = 0;
    favorites->checkFavorites(check, [&] { ++checkLost; });
    ASSERT_TRUE(runUntil([&] { return server->requestCount(kFavorites) == 1; }));
    ASSERT_TRUE(deadlinePassesConnected());
    ASSERT_TRUE(runUntil([&] { return checkLost == 1; }));

    MISSQLiteHandler::handler()->insertFavoriteInfoWithFavoriteId(
        kFolder, "作业", false, static_cast<int8_t>(MISFavoriteUploadAction::RenameFolder));
    favorites->synFavortieOpear();
    ASSERT_TRUE(runUntil([&] { return server->openConnections() == 0; })) << "ended to send the change";
    ASSERT_NO_FATAL_FAILURE(reconnect());
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1101) == 1; }));
    EXPECT_EQ(server->requestsWithCode(0x1101)[0].connection, 2);
    EXPECT_FALSE(favorites->isReplayOwed()) << "carried while the sign-in is out";
    ASSERT_TRUE(deadlineEndsTheConnection()) << "the sign-in is lost";
    ASSERT_TRUE(runUntil([&] { return favorites->isReplayOwed(); })) << "its asker heard the change is lost";
    EXPECT_EQ(server->requestCount(kFavorites), 1u) << "never sent";

    ASSERT_NO_FATAL_FAILURE(reconnect());
    ASSERT_TRUE(runUntil([&] { return server->requestCount(kFavorites) == 2; })) << "sent at the sign-in after";
    const auto sent = server->requestsWithCode(kFavorites)[1];
    EXPECT_EQ(sent.connection, 3);
    auto body = sent.body();
    EXPECT_EQ(body->readByte(), static_cast<int8_t>(MISFavoriteOperaType::RenameFolder));
    settleIO();
    EXPECT_EQ(server->requestCount(kFavorites), 2u) << "once";
}

// ---- Every background asker hears its loss -------------------------------------------------------

// A request no page waits for, asked through the request method a model or a page calls:
// its loss is announced with the request as asked (MISNotifyRequestLost), whether its
// deadline passed on a live connection or the connection closed first.
struct BackgroundKind {
    const char* name;
    int16_t code;
    // Asks; returns the request as asked, or nullptr for a method that keeps it to itself.
    std::shared_ptr<MISProtocol> (*ask)(MISMessageHandler& session);
};
void PrintTo(const BackgroundKind& k, std::ostream* os) { *os << k.name; }

template <class Body, class Method>
std::shared_ptr<MISProtocol> askedWith(MISMessageHandler& session, Method method) {
    auto body = Body::create();
    (session.*method)(body);
    return body;
}

const BackgroundKind kBackgroundKinds[] = {
    {"FlowerCount", kCount, [](MISMessageHandler& s) -> std::shared_ptr<MISProtocol> { return s.safflowerCount(5); }},
    {"TopicCount", 0x1259,
     [](MISMessageHandler& s) -> std::shared_ptr<MISProtocol> { return s.getUserTopicCountWithUserId(5); }},
    {"Profile", 0x1237,
     [](MISMessageHandler& s) {
         auto body = MISUserInfoGetProtocol::create();
         body->userID = 5;
         s.getUserInfo(body);
         return std::shared_ptr<MISProtocol>(body);
     }},
    {"ProfileUpdate", 0x1261,
     [](MISMessageHandler& s) {
         auto body = MISUserInfoUpdateNewProtocol::create();
         body->type = MISUserInfoUpdateNewProtocol::Name;
         body->userName = "王老师";
         s.userInfoUpdate(body);
         return std::shared_ptr<MISProtocol>(body);
     }},
    {"ForumComment", 0x4107,
     [](MISMessageHandler& s) {
         return askedWith<MISForumPublishCommentProtocol>(s, &MISMessageHandler::publicComment);
     }},
    {"TopicDeletion", 0x4111,
     [](MISMessageHandler& s) { return askedWith<MISForumDeletePublishProtocol>(s, &MISMessageHandler::deleteTopic); }},
    {"CommentDeletion", 0x4113,
     [](MISMessageHandler& s) {
         return askedWith<MISForumDeleteCommentProtocol>(s, &MISMessageHandler::deleteComment);
     }},
    {"FavouriteUpload", 0x1227,
     [](MISMessageHandler& s) {
         auto body = MISUserFavoriteProtocol::create();
         body->operaType = static_cast<int8_t>(MISFavoriteOperaType::AddFolder);
         body->favoriteName = "作业";
         s.operateFavoriteWithProtocol(body);
         return std::shared_ptr<MISProtocol>(body);
     }},
    {"NoticeListFetch", 0x6105,
     [](MISMessageHandler& s) {
         auto body = MISNoticeMessageListProtocol::create();
         s.getNoticeMessageListWithProtocol(body);
         return std::shared_ptr<MISProtocol>(body);
     }},
    {"NoticeDeletion", 0x6113,
     [](MISMessageHandler& s) {
         return askedWith<MISDeleteNoticeProtocol>(s, &MISMessageHandler::deleteNoticeWithProtocol);
     }},
    {"ContactRequest", 0x1209,
     [](MISMessageHandler& s) -> std::shared_ptr<MISProtocol> {
         s.addContact(5, "您好");
         return nullptr;
     }},
    {"AdRecord", 0x121C,
     [](MISMessageHandler& s) -> std::shared_ptr<MISProtocol> {
         s.requestUserGetAdInfo();
         return nullptr;
     }},
};

class BackgroundLossTest : public AwaitedRequestRoadTest,
                           public ::testing::WithParamInterface<std::tuple<BackgroundKind, bool>> {};

TEST_P(BackgroundLossTest, ItsAskerHearsOnceThatItsAnswerIsLost) {
    const BackgroundKind kind = std::get<0>(GetParam());
    const bool connectionCloses = std::get<1>(GetParam());
    ASSERT_NO_FATAL_FAILURE(signedInAndSettled({kind.code}));
    const auto request = kind.ask(*session);
    ASSERT_TRUE(runUntil([&] { return server->requestCount(kind.code) == 1; }));
    if (connectionCloses) {
        server->closeConnections();
        ASSERT_TRUE(runUntil([&] { return postedCount(MISNotifyRequestLost) == 1; }));
    } else {
        ASSERT_TRUE(testsupport::passTimeConnected(*server, MISRequestWait::kAnswerTimeout - 1));
        platform::RunLoop::main().drain();
        EXPECT_EQ(postedCount(MISNotifyRequestLost), 0u) << "not before its deadline";
        ASSERT_TRUE(testsupport::passTimeConnected(*server, 1)) << "the connection stays";
        ASSERT_TRUE(runUntil([&] { return postedCount(MISNotifyRequestLost) == 1; }));
    }
    const auto* lost = lastPosted(MISNotifyRequestLost);
    const auto* announced = std::any_cast<std::shared_ptr<MISProtocol>>(&lost->object);
    ASSERT_NE(announced, nullptr);
    ASSERT_NE(*announced, nullptr);
    if (request) { EXPECT_EQ(*announced, request) << "the request as its asker handed it"; }
    settleIO();
    EXPECT_EQ(postedCount(MISNotifyRequestLost), 1u) << "once";
}

std::string backgroundCase(const ::testing::TestParamInfo<std::tuple<BackgroundKind, bool>>& info) {
    return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "WithItsConnection" : "AtItsDeadline");
}

INSTANTIATE_TEST_SUITE_P(Kinds, BackgroundLossTest,
                         ::testing::Combine(::testing::ValuesIn(kBackgroundKinds), ::testing::Bool()), backgroundCase);

} // namespace awaitedrequestroadtest
