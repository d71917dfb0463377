// The dispatch half of MISMessageHandler: the command table, the send path and the
// hand-off of every received packet to the process method of its code.
#include "Protocol/MISMessageHandler.h"

#include "Platform/Log.h"
#include "Platform/NotificationCenter.h"
#include "Protocol/MISMessagePacket.h"
#include "Protocol/MISProtocol.h"
#include "Protocol/MISTCPHandler.h"

#include <any>
#include <cstdio>
#include <unordered_map>

namespace {

constexpr std::string_view kLogTag = "MISMessageHandler";

using Process = void (MISMessageHandler::*)(const MISMessageHandler::Packet&);
using H = MISMessageHandler;

// No request (the row of a push), or a reply that nothing handles.
constexpr int16_t kNone = 0;

struct Command {
    int16_t request;  // the request code; kNone for a push
    int16_t received; // the reply or push code; kNone when no reply is handled
    Process process;
    const char* name; // the process method, for the dispatch trace
};

// Every command of the message protocol. Most replies are the request code plus
// one; 0x1239, 0x1249, 0x1259, 0x5109 and 0x6109 are answered by 0x..40, 0x..50,
// 0x..60, 0x..10; 0x2122 and 0x2124 by their own codes; 0x2107 is both a request
// (answered by 0x2108) and a push.
// clang-format off
constexpr Command kCommandTable[] = {
    // Transport and sign-in (0x01, 0x11)
    {0x0105, kNone,  nullptr,                               nullptr},  // heartbeat, sent by MISTCPHandler
    {kNone,  0x0107, &H::processConnectionDrop,             "processConnectionDrop:"},
    {0x1101, 0x1102, &H::processLogin,                      "processLogin:"},
    {0x1103, 0x1104, &H::processLogout,                     "processLogout:"},

    // Account, contacts, public accounts, favourites, token, EC codes, ads (0x12)
    {0x1201, 0x1202, &H::processActive,                     "processActive:"},
    {0x1203, 0x1204, &H::processContactTeacher,             "processContactTeacher:"},
    {0x1205, 0x1206, &H::processContactSynResult,           "processContactSynResult:"},
    {0x1207, 0x1208, &H::processSearchResult,               "processSearchResult:"},
    {0x1209, 0x1210, &H::processAddContactRes,              "processAddContactRes:"},
    {0x1211, 0x1212, &H::processContactFamily,              "processContactFamily:"},
    {0x1213, 0x1214, &H::processContactAddConfirm,          "processContactAddConfirm:"},
    {0x121A, 0x121B, &H::processCancelAttentionPubAccount,  "processCancelAttentionPubAccount:"},
    {0x121C, 0x121D, &H::processUserGetAdInfo,              "processUserGetAdInfo:"},
    {kNone,  0x1222, &H::processContactPushTeacher,         "processContactPushTeacher:"},
    {kNone,  0x1224, &H::processContactPushFamily,          "processContactPushFamily:"},
    {0x1225, 0x1226, &H::processQuickGroupCreate,           "processQuickGroupCreate:"},
    {0x1227, 0x1228, &H::processFavoriteAction,             "processFavoriteAction:"},
    {0x1235, 0x1236, &H::processPrivacySetting,             "processPrivacySetting:"},
    {0x1237, 0x1238, &H::processGetUserInfo,                "processGetUserInfo:"},
    {0x1239, 0x1240, &H::processContactCustomDel,           "processContactCustomDel:"},
    {0x1241, 0x1242, &H::processDelContactGroup,            "processDelContactGroup:"},
    {0x1245, 0x1246, &H::processModifyContactAlias,         "processModifyContactAlias:"},
    {0x1249, 0x1250, &H::processClientVersionCheck,         "processClientVersionCheck:"},
    {0x1257, kNone,  nullptr,                               nullptr},  // push token
    {0x1259, 0x1260, &H::processGetUserTopicCount,          "processGetUserTopicCount:"},
    {0x1261, 0x1262, &H::processUserInfoUpdate,             "processUserInfoUpdate:"},
    {kNone,  0x1266, &H::processUpdateLocalContact,         "processUpdateLocalContact:"},
    {0x1271, 0x1272, &H::processECCode,                     "processECCode:"},
    {0x1273, 0x1274, &H::processContactStudent,             "processContactStudent:"},
    {kNone,  0x1276, &H::processContactPushStudent,         "processContactPushStudent:"},
    {0x1277, 0x1278, &H::processSearchPubAccount,           "processSearchPubAccount:"},
    {0x1279, 0x127A, &H::processPayAttentionToPubAccount,   "processPayAttentionToPubAccount:"},

    // Chat, delivery reports, cloud history, message settings, red flowers (0x21)
    {0x2101, 0x2102, &H::processSendMsg,                    "processSendMsg:"},
    {kNone,  0x2103, &H::processPushMsg,                    "processPushMsg:"},
    {kNone,  0x2105, &H::processNoticeMsgSend,              "processNoticeMsgSend:"},
    {0x2107, 0x2108, &H::processPullMsg,                    "processPullMsg:"},
    {kNone,  0x2107, &H::processPushChatMessage,            "processPushChatMessage:"},
    {kNone,  0x2109, &H::processNoticeMsgReceived,          "processNoticeMsgReceived:"},
    {0x210B, 0x210C, &H::processSafflowerCount,             "processSafflowerCount:"},
    {0x210D, 0x210E, &H::processSafflowerRecords,           "processSafflowerRecords:"},
    {0x2110, 0x2111, &H::processSyncMessageSession,         "processSyncMessageSession:"},
    {0x2112, 0x2113, &H::processSyncCloudMessage,           "processSyncCloudMessage:"},
    {kNone,  0x2115, &H::processPreviewCloudMessage,        "processPreviewCloudMessage:"},
    {0x2116, 0x2117, &H::processQuickReplyMessage,          "processQuickReplyMessage:"},
    {kNone,  0x2118, &H::processMessageReplyed,             "processMessageReplyed:"},
    {0x2119, 0x211A, &H::processMsgMassStatus,              "processMsgMassStatus:"},
    {0x211B, 0x211C, &H::processDeleteMessage,              "processDeleteMessage:"},
    {0x211D, 0x211E, &H::processGetNoticeTimeSetting,       "processGetNoticeTimeSetting:"},
    {0x2120, kNone,  nullptr,                               nullptr},  // notification time window
    {0x2122, 0x2122, &H::processGetSmartSilent,             "processGetSmartSilent:"},
    {0x2124, 0x2124, &H::processSetSmartSilent,             "processSetSmartSilent:"},
    {kNone,  0x2126, &H::processPushSystemMessage,          "processPushSystemMessage:"},
    {0x2128, 0x2129, &H::processSendChatMessage,            "processSendChatMessage:"},

    // Class-circle forum and forum notices (0x41)
    {0x4101, 0x4102, &H::processRequestForumList,           "processRequestForumList:"},
    {0x4103, 0x4104, &H::processForumBrowse,                "processForumBrowse:"},
    {0x4105, 0x4106, &H::processPublicTopic,                "processPublicTopic:"},
    {0x4107, 0x4108, &H::processPublicComment,              "processPublicComment:"},
    {0x4111, 0x4112, &H::processDeleteTopic,                "processDeleteTopic:"},
    {0x4113, 0x4114, &H::processDeleteComment,              "processDeleteComment:"},
    {0x4115, 0x4116, &H::processUserPageBrowser,            "processUserPageBrowser:"},
    {0x4117, 0x4118, &H::processChangeForumBgImage,         "processChangeForumBgImage:"},
    {0x4121, 0x4122, &H::processGetTopic,                   "processGetTopic:"},
    {0x4125, 0x4126, &H::processChangeHomePageBgImage,      "processChangeHomePageBgImage:"},
    {kNone,  0x4127, &H::processNoticeForumComment,         "processNoticeForumComment:"},
    {kNone,  0x4128, &H::processNoticeForumTopic,           "processNoticeForumTopic:"},
    {0x4129, 0x412A, &H::processReceiveNotice,              "processReceiveNotice:"},
    {0x412B, 0x412C, &H::processPullUnReadNotice,           "processPullUnReadNotice:"},

    // Phone books (0x51)
    {0x5101, 0x5102, &H::processParentClassPhoneBook,       "processParentClassPhoneBook:"},
    {0x5103, 0x5104, &H::processTeacherClassPhoneBook,      "processTeacherClassPhoneBook:"},
    {0x5105, 0x5106, &H::processTeacherSchoolPhoneBook,     "processTeacherSchoolPhoneBook:"},
    {0x5107, 0x5108, &H::processUserGetSubscribeState,      "processUserGetSubscribeState:"},
    {0x5109, 0x5110, &H::processInviteFriendOpenPhonebook,  "processInviteFriendOpenPhonebook:"},

    // School notices, homework and evaluations (0x61)
    {0x6101, 0x6102, &H::processMasterContact,              "processMasterContact:"},
    {0x6103, 0x6104, &H::processSendMasterNoticeMessage,    "processSendMasterNoticeMessage:"},
    {0x6105, 0x6106, &H::processNoticeMessageList,          "processNoticeMessageList:"},
    {kNone,  0x6107, &H::processNHEDPushedMessage,          "processNHEDPushedMessage:"},
    {0x6109, 0x6110, &H::processNoticeSendedMessage,        "processNoticeSendedMessage:"},
    {0x6111, 0x6112, &H::processNoticeDetail,               "processNoticeDetail:"},
    {0x6113, 0x6114, &H::processDeleteNoticeMessage,        "processDeleteNoticeMessage:"},
};
// clang-format on

// The row that handles a received code, or nullptr.
const Command* commandForReceivedCode(int16_t code) {
    static const std::unordered_map<int16_t, const Command*> byReceived = [] {
        std::unordered_map<int16_t, const Command*> map;
        for (const auto& command : kCommandTable)
            if (command.received != kNone) map.emplace(command.received, &command);
        return map;
    }();
    auto found = byReceived.find(code);
    return found == byReceived.end() ? nullptr : found->second;
}

std::string hexCode(int16_t code) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(static_cast<uint16_t>(code)));
    return text;
}

} // namespace

void MISMessageHandler::sendPacket(MISMessagePacket& packet) {
    if (handler_) handler_->sendPacket(packet);
}

void MISMessageHandler::sendRequest(int16_t code, MISProtocol* body) {
    auto packet = MISMessagePacket::packetFromCommand(code);
    if (body) body->clientPackImpl(*packet);
    sendPacket(*packet);
}

void MISMessageHandler::post(std::string_view name, std::any object) {
    platform::NotificationCenter::defaultCenter().postNotificationName(name, std::move(object));
}

void MISMessageHandler::processPacket(const Packet& packet) {
    // Every reply and push holds at least its command code and a result code.
    if (!packet || packet->remaining() < 4) return;
    const int16_t code = packet->readShort();
    const Command* command = commandForReceivedCode(code);
    if (!command) {
        platform::log::verbose(kLogTag, hexCode(code) + " ignored");
        return;
    }
    platform::log::verbose(kLogTag, hexCode(code) + " " + command->name);
    // The process methods read what they need within the packet; should one still
    // read past its end, the packet ends there and the next one is handled as usual.
    const bool whole = MISMessagePacket::readGuarded([&] { (this->*command->process)(packet); });
    if (!whole) platform::log::error(kLogTag, std::string(command->name) + " read past the end of its packet");
}

void MISMessageHandler::didReceivePacketNotifaction(const platform::Notification& notification) {
    if (const auto* packet = std::any_cast<Packet>(&notification.object)) processPacket(*packet);
}

int16_t MISMessageHandler::readResultCode(MISMessagePacket& packet) {
    int16_t resultCode = -1;
    MISMessagePacket::readGuarded([&] { resultCode = packet.readShort(); });
    return resultCode;
}

std::string MISMessageHandler::readErrorText(MISMessagePacket& packet) {
    std::string text;
    MISMessagePacket::readGuarded([&] { text = packet.readUTF8String().value_or(""); });
    return text;
}
