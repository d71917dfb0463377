/*
 * Checks both directions of the message protocol's command codes. For incoming packets, the
 * handler's own table is compared with kRoutes, then a packet of each code is pushed through the
 * fake server and followed by the line the dispatcher logs for it. For outgoing ones, each request
 * method in kRequestRoutes is called on a connected session and the code that reaches the server
 * is compared. The log and the server's request list build up over a connection, so tests clear
 * them just before the step they measure. Some packets end the connection, and deliver() connects
 * again when it finds the session down.
 */
#include "Protocol/SessionTestSupport.h"

#include "Platform/Log.h"
#include "Protocol/Account/MISUserInfoGetProtocol.h"
#include "Protocol/Account/MISUserInfoUpdateNewProtocol.h"
#include "Protocol/Account/MISUserPrivacyProtocol.h"
#include "Protocol/Chat/MISSyncCloudMessageProtocol.h"
#include "Protocol/MISRequestWait.h"

#include <cstdio>
#include <functional>
#include <ostream>

using namespace sessiontest;

namespace {

using H = MISMessageHandler;

// One expected route. The method pointer is compared with the handler's table directly, while the
// name, with its trailing colon, is what the log shows once a packet has really been dispatched.
struct Route {
    int code;
    H::ProcessMethod method;
    const char* process; // its name in the dispatch trace
};

// Every reply and push code of the message protocol and the process method it
// belongs to, written here from the protocol's command table rather than read from
// the dispatcher's. Replies to 0x1239, 0x1249, 0x1259, 0x5109 and 0x6109 end in 40, 50,
// 60 and 10; 0x2122 and 0x2124 are answered under their own codes; 0x2107 is a push
// and 0x2108 the pull's reply.
const Route kRoutes[] = {
    {0x1104, &H::processLogout, "processLogout:"},
    {0x1204, &H::processContactTeacher, "processContactTeacher:"},
    {0x1206, &H::processContactSynResult, "processContactSynResult:"},
    {0x1208, &H::processSearchResult, "processSearchResult:"},
    {0x1210, &H::processAddContactRes, "processAddContactRes:"},
    {0x1212, &H::processContactFamily, "processContactFamily:"},
    {0x1214, &H::processContactAddConfirm, "processContactAddConfirm:"},
    {0x121B, &H::processCancelAttentionPubAccount, "processCancelAttentionPubAccount:"},
    {0x121D, &H::processUserGetAdInfo, "processUserGetAdInfo:"},
    {0x1222, &H::processContactPushTeacher, "processContactPushTeacher:"},
    {0x1224, &H::processContactPushFamily, "processContactPushFamily:"},
    {0x1226, &H::processQuickGroupCreate, "processQuickGroupCreate:"},
    {0x1228, &H::processFavoriteAction, "processFavoriteAction:"},
    {0x1236, &H::processPrivacySetting, "processPrivacySetting:"},
    {0x1238, &H::processGetUserInfo, "processGetUserInfo:"},
    {0x1240, &H::processContactCustomDel, "processContactCustomDel:"},
    {0x1242, &H::processDelContactGroup, "processDelContactGroup:"},
    {0x1246, &H::processModifyContactAlias, "processModifyContactAlias:"},
    {0x1250, &H::processClientVersionCheck, "processClientVersionCheck:"},
    {0x1260, &H::processGetUserTopicCount, "processGetUserTopicCount:"},
    {0x1262, &H::processUserInfoUpdate, "processUserInfoUpdate:"},
    {0x1266, &H::processUpdateLocalContact, "processUpdateLocalContact:"},
    {0x1272, &H::processECCode, "processECCode:"},
    {0x1274, &H::processContactStudent, "processContactStudent:"},
    {0x1276, &H::processContactPushStudent, "processContactPushStudent:"},
    {0x1278, &H::processSearchPubAccount, "processSearchPubAccount:"},
    {0x127A, &H::processPayAttentionToPubAccount, "processPayAttentionToPubAccount:"},
    {0x2102, &H::processSendMsg, "processSendMsg:"},
    {0x2103, &H::processPushMsg, "processPushMsg:"},
    {0x2105, &H::processNoticeMsgSend, "processNoticeMsgSend:"},
    {0x2107, &H::processPushChatMessage, "processPushChatMessage:"},
    {0x2108, &H::processPullMsg, "processPullMsg:"},
    {0x2109, &H::processNoticeMsgReceived, "processNoticeMsgReceived:"},
    {0x210C, &H::processSafflowerCount, "processSafflowerCount:"},
    {0x210E, &H::processSafflowerRecords, "processSafflowerRecords:"},
    {0x2111, &H::processSyncMessageSession, "processSyncMessageSession:"},
    {0x2113, &H::processSyncCloudMessage, "processSyncCloudMessage:"},
    {0x2115, &H::processPreviewCloudMessage, "processPreviewCloudMessage:"},
    {0x2117, &H::processQuickReplyMessage, "processQuickReplyMessage:"},
    {0x2118, &H::processMessageReplyed, "processMessageReplyed:"},
    {0x211A, &H::processMsgMassStatus, "processMsgMassStatus:"},
    {0x211C, &H::processDeleteMessage, "processDeleteMessage:"},
    {0x211E, &H::processGetNoticeTimeSetting, "processGetNoticeTimeSetting:"},
    {0x2122, &H::processGetSmartSilent, "processGetSmartSilent:"},
    {0x2124, &H::processSetSmartSilent, "processSetSmartSilent:"},
    {0x2126, &H::processPushSystemMessage, "processPushSystemMessage:"},
    {0x2129, &H::processSendChatMessage, "processSendChatMessage:"},
    {0x4102, &H::processRequestForumList, "processRequestForumList:"},
    {0x4104, &H::processForumBrowse, "processForumBrowse:"},
    {0x4106, &H::processPublicTopic, "processPublicTopic:"},
    {0x4108, &H::processPublicComment, "processPublicComment:"},
    {0x4112, &H::processDeleteTopic, "processDeleteTopic:"},
    {0x4114, &H::processDeleteComment, "processDeleteComment:"},
    {0x4116, &H::processUserPageBrowser, "processUserPageBrowser:"},
    {0x4118, &H::processChangeForumBgImage, "processChangeForumBgImage:"},
    {0x4122, &H::processGetTopic, "processGetTopic:"},
    {0x4126, &H::processChangeHomePageBgImage, "processChangeHomePageBgImage:"},
    {0x4127, &H::processNoticeForumComment, "processNoticeForumComment:"},
    {0x4128, &H::processNoticeForumTopic, "processNoticeForumTopic:"},
    {0x412A, &H::processReceiveNotice, "processReceiveNotice:"},
    {0x412C, &H::processPullUnReadNotice, "processPullUnReadNotice:"},
    {0x5102, &H::processParentClassPhoneBook, "processParentClassPhoneBook:"},
    {0x5104, &H::processTeacherClassPhoneBook, "processTeacherClassPhoneBook:"},
    {0x5106, &H::processTeacherSchoolPhoneBook, "processTeacherSchoolPhoneBook:"},
    {0x5108, &H::processUserGetSubscribeState, "processUserGetSubscribeState:"},
    {0x5110, &H::processInviteFriendOpenPhonebook, "processInviteFriendOpenPhonebook:"},
    {0x6102, &H::processMasterContact, "processMasterContact:"},
    {0x6104, &H::processSendMasterNoticeMessage, "processSendMasterNoticeMessage:"},
    {0x6106, &H::processNoticeMessageList, "processNoticeMessageList:"},
    {0x6107, &H::processNHEDPushedMessage, "processNHEDPushedMessage:"},
    {0x6110, &H::processNoticeSendedMessage, "processNoticeSendedMessage:"},
    {0x6112, &H::processNoticeDetail, "processNoticeDetail:"},
    {0x6114, &H::processDeleteNoticeMessage, "processDeleteNoticeMessage:"},
    // These end the connection; the test connects again after each.
    {0x1102, &H::processLogin, "processLogin:"},
    {0x1202, &H::processActive, "processActive:"},
    {0x0107, &H::processConnectionDrop, "processConnectionDrop:"},
};

// Builds the line the dispatcher logs, for example "0x0107 processConnectionDrop:". Four padded
// upper-case digits make six characters and a terminator, which fit the eight bytes. The inner
// parentheses form a std::string first; without them head + " " would add two pointers and not
// compile.
std::string trace(int code, const std::string& what) {
    char head[8];
    std::snprintf(head, sizeof head, "0x%04X", code);
    return head + (" " + what);
}

} // namespace

class MISMessageHandlerDispatchTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        firstSignIn();
    }

    // Pushes a packet of `code` with a failure result and waits for its trace.
    bool deliver(int code, const std::string& expected) {
        // Connects only when an earlier packet has ended the connection, so consecutive pushes
        // otherwise share one session.
        if (!session->isConnected()) connect();
        // Result 1 with a text is a failure reply, so a single body serves every code: no process
        // method needs a success body of its own layout here.
        server->push(packetOf(static_cast<int16_t>(code), 1, errorText("出错了")));
        return runUntil([&] { return log.contains(trace(code, expected)); });
    }

    // Records log entries from before SetUp() on, as a member built with the fixture, so sign-in
    // and connection lines land in it too.
    platform::log::Capture log;
};

TEST(MISMessageHandlerDispatchTableTest, EveryReplyAndPushCodeIsHandledByItsOwnProcessMethod) {
    // The lookup is static and needs no session, which is why this is a plain TEST without the
    // fixture. It finds a wrong table entry even where two process methods would behave alike on a
    // failure packet.
    for (const auto& route : kRoutes)
        EXPECT_TRUE(MISMessageHandler::processMethodFor(static_cast<int16_t>(route.code)) == route.method)
            << trace(route.code, route.process);
    // The heartbeat's, the push token's and the time window's answers, requests, and codes of no command.
    for (int code : {0x0106, 0x1258, 0x2121, 0x1101, 0x2120, 0x0105, 0x7FFF, 0x0000})
        EXPECT_EQ(MISMessageHandler::processMethodFor(static_cast<int16_t>(code)), nullptr) << code;
}

TEST_F(MISMessageHandlerDispatchTest, EveryReplyAndPushCodeReachesItsProcessMethod) {
    // Keeps a row from being dropped from the table unnoticed, since the loop below checks only
    // the codes that are listed.
    EXPECT_EQ(std::size(kRoutes), 76u);
    for (const auto& route : kRoutes) {
        // Without this a line from an earlier route or from connecting could satisfy the wait or
        // raise the count below.
        log.clear();
        EXPECT_TRUE(deliver(route.code, route.process)) << trace(route.code, route.process);
        // One packet, one process method.
        size_t traces = 0;
        // rfind with position 0 can match only at the start, so this counts the messages that
        // begin with a code. The "ignored" lines begin that way too, so a packet that is handled
        // twice, or handled and also ignored, gives two and fails.
        for (const auto& e : log.entries())
            if (e.tag == "MISMessageHandler" && e.message.rfind("0x", 0) == 0) ++traces;
        EXPECT_EQ(traces, 1u) << trace(route.code, route.process);
    }
    // No process method read past its packet.
    EXPECT_EQ(log.count(platform::log::Level::Error), 0u);
}

TEST_F(MISMessageHandlerDispatchTest, UnknownCodesAreIgnoredAndTheSessionGoesOn) {
    connect();
    // Connecting posts a status change of its own; clearing here lets the test demand that the
    // ignored packets post nothing at all.
    posted.clear();
    // The heartbeat's answer, the token's answer, the time window's answer, and codes of no command.
    for (int code : {0x0106, 0x1258, 0x2121, 0x1101, 0x7FFF, 0x0000}) {
        server->push(packetOf(static_cast<int16_t>(code), 0, {1, 2, 3}));
        EXPECT_TRUE(runUntil([&] { return log.contains(trace(code, "ignored")); })) << code;
    }
    EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(session->isConnected());
    // A known code afterwards shows that the connection still delivers and the dispatcher still
    // works, which isConnected() alone would not.
    EXPECT_TRUE(deliver(0x1104, "processLogout:"));
}

TEST_F(MISMessageHandlerDispatchTest, APacketTooShortForItsResultCodeIsIgnored) {
    // A packet needs four bytes to be dispatched: two for the code and two for the result. The
    // inputs stop after zero, one, two and three bytes, so the last two carry all of code 0x1102
    // and still must not reach the login handling.
    for (const auto& bytes : {std::vector<uint8_t>{}, std::vector<uint8_t>{0x11}, std::vector<uint8_t>{0x11, 0x02},
                              std::vector<uint8_t>{0x11, 0x02, 0x00}}) {
        // Handing the packet straight to processPacket() leaves out the server and the frame
        // cutter, so neither a connection nor a wait is needed.
        session->processPacket(MISMessagePacket::initWithData(bytes));
    }
    session->processPacket(nullptr);
    EXPECT_TRUE(posted.empty());
    // The dispatcher's line must be absent too: a packet dropped inside processLogin would post
    // nothing, yet would have been traced.
    EXPECT_FALSE(log.contains("0x1102"));
    // A failure reply that ends before its text still reaches its process method.
    session->processPacket(MISMessagePacket::initWithData(std::vector<uint8_t>{0x12, 0x02, 0x00, 0x05}));
    ASSERT_EQ(postedCount(MISUserActiveFaildNotifaction), 1u);
    // The text reads as an empty string when the packet ends before it. any_cast throws if the
    // notification carries another type, so this line checks the type as well.
    EXPECT_EQ(std::any_cast<std::string>(lastPosted(MISUserActiveFaildNotifaction)->object), "");
}

// ---- Requests ------------------------------------------------------------------------------

struct RequestRoute {
    const char* method;
    // Runs the request on the connected session. The arguments are built inside the call, so
    // nothing that depends on a running app is created when the table is.
    std::function<void(MISMessageHandler&)> send;
    int code; // from the protocol's command table
};

// Test listings name a route by its method and command code.
void PrintTo(const RequestRoute& r, std::ostream* os) {
    *os << r.method << " 0x" << std::hex << std::uppercase << r.code << std::dec << std::nouppercase;
}

// Several methods share a code: the two token requests send 0x1257, getContactTeacher and
// syncAllContacts both send 0x1203, and the two synContact methods send 0x1205. The code alone
// therefore cannot name a row. userInfoUpdateName is static, so its lambda leaves the handler
// argument unused.
const RequestRoute kRequestRoutes[] = {
    {"clientVersionCheck", [](H& s) { s.clientVersionCheck(); }, 0x1249},
    {"activeAccount", [](H& s) { s.activeAccount(); }, 0x1201},
    {"login", [](H& s) { s.login(); }, 0x1101},
    {"updateDeviceToken", [](H& s) { s.updateDeviceToken(); }, 0x1257},
    {"clearDeviceToken", [](H& s) { s.clearDeviceToken(); }, 0x1257},
    {"requestECCode", [](H& s) { s.requestECCode(); }, 0x1271},
    {"logout", [](H& s) { s.logout(); }, 0x1103},
    {"getUserInfo", [](H& s) { s.getUserInfo(MISUserInfoGetProtocol::create()); }, 0x1237},
    {"userInfoUpdate", [](H& s) { s.userInfoUpdate(MISUserInfoUpdateNewProtocol::create()); }, 0x1261},
    {"userInfoUpdateName", [](H&) { H::userInfoUpdateName("王"); }, 0x1261},
    {"privacySetting",
     [](H& s) {
         // The wait ends with the lambda, long before a reply could come, and the callback is
         // empty. The test expects the request to go out all the same, and looks only at that.
         MISRequestWait wait;
         s.privacySetting(MISUserPrivacyProtocol::create(), wait, {});
     },
     0x1235},
    {"getUserTopicCountWithUserId", [](H& s) { s.getUserTopicCountWithUserId(1); }, 0x1259},
    {"requestUserGetAdInfo", [](H& s) { s.requestUserGetAdInfo(); }, 0x121C},
    {"searchPubAccountWithPubAccountName",
     [](H& s) {
         MISRequestWait wait;
         s.searchPubAccountWithPubAccountName("a", wait, {});
     },
     0x1277},
    {"payAttentionToPubAccountWithPubAccountID",
     [](H& s) {
         MISRequestWait wait;
         s.payAttentionToPubAccountWithPubAccountID(1, wait, {});
     },
     0x1279},
    {"cancelAttentionPubAccountWithPubAccountID",
     [](H& s) {
         MISRequestWait wait;
         s.cancelAttentionPubAccountWithPubAccountID(1, wait, {});
     },
     0x121A},
    {"getContactTeacher", [](H& s) { s.getContactTeacher(1, false); }, 0x1203},
    {"syncAllContacts", [](H& s) { s.syncAllContacts(); }, 0x1203},
    {"getContactFamily", [](H& s) { s.getContactFamily(2, false); }, 0x1211},
    {"getContactStudent", [](H& s) { s.getContactStudent(2, false); }, 0x1273},
    {"synContact", [](H& s) { s.synContact({1}); }, 0x1205},
    {"synContactBodiless", [](H& s) { s.synContactBodiless(); }, 0x1205},
    {"pullMsg", [](H& s) { s.pullMsg(); }, 0x2107},
    {"syncMessageSession", [](H& s) { s.syncMessageSession(); }, 0x2110},
    {"syncHistoryCloudMessage",
     [](H& s) {
         MISRequestWait wait;
         s.syncHistoryCloudMessage(MISSyncCloudMessageProtocol::create(), wait, {});
     },
     0x2112},
    {"getNoticeTimeSetting", [](H& s) { s.getNoticeTimeSetting(); }, 0x211D},
    {"getSmartSilent", [](H& s) { s.getSmartSilent(); }, 0x2122},
    {"pullUnReadNotice", [](H& s) { s.pullUnReadNotice(); }, 0x412B},
};

// The session fixture is already a test class, so the parameter is mixed in through
// WithParamInterface instead of deriving from TestWithParam.
class MISMessageHandlerRequestTest : public SessionFixture, public ::testing::WithParamInterface<RequestRoute> {};

TEST_P(MISMessageHandlerRequestTest, EachRequestMethodSendsItsOwnCode) {
    const RequestRoute& r = GetParam();
    // The connection's sign-in is asked on the road: an activation is in flight unless the
    // teacher signs in by auto-login (a login then), and the version check is answered,
    // so that the request under test is the one of its kind in flight and goes out at once.
    if (r.code == 0x1201)
        signedInTeacher();
    else
        firstSignIn();
    // The account has to be chosen before this, because the session picks activation or login as
    // soon as it is connected.
    connect();
    reply(0x1250, 1, errorText("版本检查失败"));
    // A user with a push token, for the two token requests.
    setting->userId = kTeacherId;
    // The length is given explicitly because the token is raw bytes, not text: two bytes here, 01
    // and 02.
    setting->deviceToken = std::string("\x01\x02", 2);
    // Drops the version check and the sign-in request already received, so the count below starts
    // at 0 and entry 0 is the request under test. The calls around it must stay in this order.
    server->clearRequests();
    r.send(*session);
    // An assertion that ends the test, since requests()[0] below needs an element to read.
    ASSERT_TRUE(runUntil([&] { return server->requestCount() == 1; })) << r.method;
    EXPECT_EQ(server->requests()[0].commandCode, static_cast<int16_t>(r.code)) << r.method;
}

// GoogleTest wants these names unique and made of letters, digits and underscores. Method names
// satisfy both, whereas the codes repeat.
INSTANTIATE_TEST_SUITE_P(Requests, MISMessageHandlerRequestTest, ::testing::ValuesIn(kRequestRoutes),
                         [](const auto& info) { return std::string(info.param.method); });
