#include "Protocol/SessionTestSupport.h"

#include "Platform/Log.h"

#include <cstdio>

using namespace sessiontest;

namespace {

struct Route {
    int code;
    const char* process;
};

// Every reply and push code of the message protocol and the process method it
// belongs to. Replies to 0x1239, 0x1249, 0x1259, 0x5109 and 0x6109 end in 40, 50,
// 60 and 10; 0x2122 and 0x2124 are answered under their own codes; 0x2107 is a push
// and 0x2108 the pull's reply.
const Route kRoutes[] = {
    {0x1104, "processLogout:"},
    {0x1204, "processContactTeacher:"},
    {0x1206, "processContactSynResult:"},
    {0x1208, "processSearchResult:"},
    {0x1210, "processAddContactRes:"},
    {0x1212, "processContactFamily:"},
    {0x1214, "processContactAddConfirm:"},
    {0x121B, "processCancelAttentionPubAccount:"},
    {0x121D, "processUserGetAdInfo:"},
    {0x1222, "processContactPushTeacher:"},
    {0x1224, "processContactPushFamily:"},
    {0x1226, "processQuickGroupCreate:"},
    {0x1228, "processFavoriteAction:"},
    {0x1236, "processPrivacySetting:"},
    {0x1238, "processGetUserInfo:"},
    {0x1240, "processContactCustomDel:"},
    {0x1242, "processDelContactGroup:"},
    {0x1246, "processModifyContactAlias:"},
    {0x1250, "processClientVersionCheck:"},
    {0x1260, "processGetUserTopicCount:"},
    {0x1262, "processUserInfoUpdate:"},
    {0x1266, "processUpdateLocalContact:"},
    {0x1272, "processECCode:"},
    {0x1274, "processContactStudent:"},
    {0x1276, "processContactPushStudent:"},
    {0x1278, "processSearchPubAccount:"},
    {0x127A, "processPayAttentionToPubAccount:"},
    {0x2102, "processSendMsg:"},
    {0x2103, "processPushMsg:"},
    {0x2105, "processNoticeMsgSend:"},
    {0x2107, "processPushChatMessage:"},
    {0x2108, "processPullMsg:"},
    {0x2109, "processNoticeMsgReceived:"},
    {0x210C, "processSafflowerCount:"},
    {0x210E, "processSafflowerRecords:"},
    {0x2111, "processSyncMessageSession:"},
    {0x2113, "processSyncCloudMessage:"},
    {0x2115, "processPreviewCloudMessage:"},
    {0x2117, "processQuickReplyMessage:"},
    {0x2118, "processMessageReplyed:"},
    {0x211A, "processMsgMassStatus:"},
    {0x211C, "processDeleteMessage:"},
    {0x211E, "processGetNoticeTimeSetting:"},
    {0x2122, "processGetSmartSilent:"},
    {0x2124, "processSetSmartSilent:"},
    {0x2126, "processPushSystemMessage:"},
    {0x2129, "processSendChatMessage:"},
    {0x4102, "processRequestForumList:"},
    {0x4104, "processForumBrowse:"},
    {0x4106, "processPublicTopic:"},
    {0x4108, "processPublicComment:"},
    {0x4112, "processDeleteTopic:"},
    {0x4114, "processDeleteComment:"},
    {0x4116, "processUserPageBrowser:"},
    {0x4118, "processChangeForumBgImage:"},
    {0x4122, "processGetTopic:"},
    {0x4126, "processChangeHomePageBgImage:"},
    {0x4127, "processNoticeForumComment:"},
    {0x4128, "processNoticeForumTopic:"},
    {0x412A, "processReceiveNotice:"},
    {0x412C, "processPullUnReadNotice:"},
    {0x5102, "processParentClassPhoneBook:"},
    {0x5104, "processTeacherClassPhoneBook:"},
    {0x5106, "processTeacherSchoolPhoneBook:"},
    {0x5108, "processUserGetSubscribeState:"},
    {0x5110, "processInviteFriendOpenPhonebook:"},
    {0x6102, "processMasterContact:"},
    {0x6104, "processSendMasterNoticeMessage:"},
    {0x6106, "processNoticeMessageList:"},
    {0x6107, "processNHEDPushedMessage:"},
    {0x6110, "processNoticeSendedMessage:"},
    {0x6112, "processNoticeDetail:"},
    {0x6114, "processDeleteNoticeMessage:"},
    // These end the connection; the test connects again after each.
    {0x1102, "processLogin:"},
    {0x1202, "processActive:"},
    {0x0107, "processConnectionDrop:"},
};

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
        if (!session->isConnected()) connect();
        server->push(packetOf(static_cast<int16_t>(code), 1, errorText("出错了")));
        return runUntil([&] { return log.contains(trace(code, expected)); });
    }

    platform::log::Capture log;
};

TEST_F(MISMessageHandlerDispatchTest, EveryReplyAndPushCodeReachesItsProcessMethod) {
    EXPECT_EQ(std::size(kRoutes), 76u);
    for (const auto& route : kRoutes) {
        log.clear();
        EXPECT_TRUE(deliver(route.code, route.process)) << trace(route.code, route.process);
        // One packet, one process method.
        size_t traces = 0;
        for (const auto& e : log.entries())
            if (e.tag == "MISMessageHandler" && e.message.rfind("0x", 0) == 0) ++traces;
        EXPECT_EQ(traces, 1u) << trace(route.code, route.process);
    }
    // No process method read past its packet.
    EXPECT_EQ(log.count(platform::log::Level::Error), 0u);
}

TEST_F(MISMessageHandlerDispatchTest, UnknownCodesAreIgnoredAndTheSessionGoesOn) {
    connect();
    posted.clear();
    // The heartbeat's answer, the token's answer, the time window's answer, and codes of no command.
    for (int code : {0x0106, 0x1258, 0x2121, 0x1101, 0x7FFF, 0x0000}) {
        server->push(packetOf(static_cast<int16_t>(code), 0, {1, 2, 3}));
        EXPECT_TRUE(runUntil([&] { return log.contains(trace(code, "ignored")); })) << code;
    }
    EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(session->isConnected());
    EXPECT_TRUE(deliver(0x1104, "processLogout:"));
}

TEST_F(MISMessageHandlerDispatchTest, APacketTooShortForItsResultCodeIsIgnored) {
    for (const auto& bytes : {std::vector<uint8_t>{}, std::vector<uint8_t>{0x11}, std::vector<uint8_t>{0x11, 0x02},
                              std::vector<uint8_t>{0x11, 0x02, 0x00}}) {
        session->processPacket(MISMessagePacket::initWithData(bytes));
    }
    session->processPacket(nullptr);
    EXPECT_TRUE(posted.empty());
    EXPECT_FALSE(log.contains("0x1102"));
    // A failure reply that ends before its text still reaches its process method.
    session->processPacket(MISMessagePacket::initWithData(std::vector<uint8_t>{0x12, 0x02, 0x00, 0x05}));
    ASSERT_EQ(postedCount(MISUserActiveFaildNotifaction), 1u);
    EXPECT_EQ(std::any_cast<std::string>(lastPosted(MISUserActiveFaildNotifaction)->object), "");
}
