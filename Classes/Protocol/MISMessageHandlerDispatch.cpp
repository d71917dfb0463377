// The dispatch half of MISMessageHandler: the command table, the send path and the
// hand-off of every received packet to the process method of its code.
#include "Protocol/MISMessageHandler.h"

#include "Platform/Log.h"
#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"
#include "Protocol/Account/MISHomePageTopicCountProtocol.h"
#include "Protocol/Account/MISUserFavoriteProtocol.h"
#include "Protocol/Account/MISUserInfoUpdateNewProtocol.h"
#include "Protocol/Chat/MISMassMessageStatusProtocol.h"
#include "Protocol/Chat/MISSendMessageProtocol.h"
#include "Protocol/Contacts/MISContactGroupDeleteProtocol.h"
#include "Protocol/MISMessagePacket.h"
#include "Protocol/MISOwedChanges.h"
#include "Protocol/MISProtocol.h"
#include "Protocol/MISRequestWait.h"
#include "Protocol/MISTCPHandler.h"
#include "Protocol/Notices/MISDeleteNoticeProtocol.h"
#include "Protocol/Notices/MISNoticeDetailProtocol.h"
#include "Protocol/Notices/MISNoticeMessageListProtocol.h"

#include <algorithm>
#include <any>
#include <cstdio>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

constexpr std::string_view kDispatchLogTag = "MISMessageHandler";

using Process = void (MISMessageHandler::*)(const MISMessageHandler::Packet&);
using H = MISMessageHandler;

// No request (the row of a push), or a reply that nothing handles.
constexpr int16_t kNone = 0;

using Naming = MISRequestRoad::Naming;

// A kind whose request and reply share the body class `Body`, whose answerName() says
// what a request asks and a reply names; a body whose reply gives back more than its
// request asked by (an item by both its ids) says with answerNames() which asks a reply
// may answer. A body whose reply may carry megabytes reads its name with
// readReplyAnswerNames, passing over what names nothing; another is read whole.
template <class Body, bool answersInterchangeable = false>
constexpr Naming kNamedBy{
    [](const MISProtocol& request) -> std::optional<std::string> {
        const auto* body = dynamic_cast<const Body*>(&request);
        if (!body) return std::nullopt;
        return body->answerName();
    },
    [](MISMessagePacket& reply) -> std::vector<std::string> {
        if (MISMessageHandler::readResultCode(reply) != 0) return {};
        if constexpr (requires { Body::readReplyAnswerNames(reply); }) return Body::readReplyAnswerNames(reply);
        auto body = Body::create();
        if (!body->unpackFrom(reply)) return {};
        if constexpr (requires { body->answerNames(); })
            return body->answerNames();
        else
            return {body->answerName()};
    },
    answersInterchangeable,
};

// A kind of which one ask is out at a time (every ask names the same), whose success
// carries nothing but that it answers the ask out: the late success of a lost ask is
// still that ask's, where a refusal, naming nothing, is dropped.
constexpr Naming kSuccessNamesTheAskOut{
    [](const MISProtocol&) -> std::optional<std::string> { return "the ask out"; },
    [](MISMessagePacket& reply) -> std::vector<std::string> {
        if (MISMessageHandler::readResultCode(reply) != 0) return {};
        return {"the ask out"};
    },
};

struct Command {
    int16_t request;      // the request code; kNone for a push
    int16_t received;     // the reply or push code; kNone when no reply is handled
    Process process;
    const char* name;     // the process method, for the dispatch trace
    const char* requests; // the request methods that send the request code, by name
    // For a kind whose replies name their request: what they name. None: a reply names
    // nothing that tells one ask of the kind from another, so one is in flight at a time.
    const Naming* names = nullptr;
};

// Every command of the message protocol. Most replies are the request code plus
// one; 0x1239, 0x1249, 0x1259, 0x5109 and 0x6109 are answered by 0x..40, 0x..50,
// 0x..60, 0x..10; 0x2122 and 0x2124 by their own codes; 0x2107 is both a request
// (answered by 0x2108) and a push. Beside each request: what its reply names of it,
// which decides how a reply is matched to its request on the road (a refusal names
// nothing, whatever the kind); "inert" for a reply that nothing acts on.
// clang-format off
constexpr Command kCommandTable[] = {
    // Transport and sign-in (0x01, 0x11)
    {0x0105, kNone,  nullptr,                               nullptr,                              nullptr},  // heartbeat, sent by MISTCPHandler
    {kNone,  0x0107, &H::processConnectionDrop,             "processConnectionDrop:",             nullptr},
    {0x1101, 0x1102, &H::processLogin,                      "processLogin:",                      "login"},  // names nothing: one in flight
    {0x1103, 0x1104, &H::processLogout,                     "processLogout:",                     "logout"},  // names nothing: one in flight

    // Account, contacts, public accounts, favourites, token, EC codes, ads (0x12)
    {0x1201, 0x1202, &H::processActive,                     "processActive:",                     "activeAccount"},  // names nothing: one in flight
    {0x1203, 0x1204, &H::processContactTeacher,             "processContactTeacher:",             "getContactTeacher"},  // names nothing: one in flight
    {0x1205, 0x1206, &H::processContactSynResult,           "processContactSynResult:",           "synContact"},  // inert: an acknowledgement
    {0x1207, 0x1208, &H::processSearchResult,               "processSearchResult:",               "searchContactWithSearchText"},  // names nothing: one in flight, the latest ask waiting
    {0x1209, 0x1210, &H::processAddContactRes,              "processAddContactRes:",              "addContact"},  // names nothing: one in flight
    {0x1211, 0x1212, &H::processContactFamily,              "processContactFamily:",              "getContactFamily"},  // names nothing: one in flight
    {0x1213, 0x1214, &H::processContactAddConfirm,          "processContactAddConfirm:",          "addContactConfirm", &kSuccessNamesTheAskOut},  // a success names the one in flight
    {0x121A, 0x121B, &H::processCancelAttentionPubAccount,  "processCancelAttentionPubAccount:",  "cancelAttentionPubAccountWithPubAccountID"},  // names nothing: one in flight
    {0x121C, 0x121D, &H::processUserGetAdInfo,              "processUserGetAdInfo:",              "requestUserGetAdInfo"},  // names nothing: one in flight
    {kNone,  0x1222, &H::processContactPushTeacher,         "processContactPushTeacher:",         nullptr},
    {kNone,  0x1224, &H::processContactPushFamily,          "processContactPushFamily:",          nullptr},
    {0x1225, 0x1226, &H::processQuickGroupCreate,           "processQuickGroupCreate:",           "quickCreateGroup"},  // names nothing: one in flight
    {0x1227, 0x1228, &H::processFavoriteAction,             "processFavoriteAction:",             "operateFavoriteWithProtocol", &kNamedBy<MISUserFavoriteProtocol>},  // names the operation, its folder and messages (a new folder: the operation only)
    {0x1235, 0x1236, &H::processPrivacySetting,             "processPrivacySetting:",             "privacySetting"},  // names nothing: one in flight
    {0x1237, 0x1238, &H::processGetUserInfo,                "processGetUserInfo:",                "getUserInfo"},  // names nothing outside its record: one in flight
    {0x1239, 0x1240, &H::processContactCustomDel,           "processContactCustomDel:",           "deleteContact"},  // names nothing: one in flight
    {0x1241, 0x1242, &H::processDelContactGroup,            "processDelContactGroup:",            "deleteCustomGroup", &kNamedBy<MISContactGroupDeleteProtocol>},  // names the group deleted
    {0x1245, 0x1246, &H::processModifyContactAlias,         "processModifyContactAlias:",         "modifyContactWithRelaId"},  // names nothing: one in flight
    {0x1249, 0x1250, &H::processClientVersionCheck,         "processClientVersionCheck:",         "clientVersionCheck"},  // names nothing: one in flight
    {0x1257, kNone,  nullptr,                               nullptr,                              "updateDeviceToken clearDeviceToken"},  // push token
    {0x1259, 0x1260, &H::processGetUserTopicCount,          "processGetUserTopicCount:",          "getUserTopicCountWithUserId", &kNamedBy<MISHomePageTopicCountProtocol, true>},  // names the user counted; answers interchangeable
    {0x1261, 0x1262, &H::processUserInfoUpdate,             "processUserInfoUpdate:",             "userInfoUpdate", &kNamedBy<MISUserInfoUpdateNewProtocol>},  // names the item changed
    {kNone,  0x1266, &H::processUpdateLocalContact,         "processUpdateLocalContact:",         nullptr},
    {0x1271, 0x1272, &H::processECCode,                     "processECCode:",                     "requestECCode"},  // names nothing: one in flight
    {0x1273, 0x1274, &H::processContactStudent,             "processContactStudent:",             "getContactStudent"},  // names nothing: one in flight
    {kNone,  0x1276, &H::processContactPushStudent,         "processContactPushStudent:",         nullptr},
    {0x1277, 0x1278, &H::processSearchPubAccount,           "processSearchPubAccount:",           "searchPubAccountWithPubAccountName"},  // names nothing: one in flight, the latest ask waiting
    {0x1279, 0x127A, &H::processPayAttentionToPubAccount,   "processPayAttentionToPubAccount:",   "payAttentionToPubAccountWithPubAccountID"},  // names nothing: one in flight

    // Chat, delivery reports, cloud history, message settings, red flowers (0x21)
    {0x2101, 0x2102, &H::processSendMsg,                    "processSendMsg:",                    "sendMessage", &kNamedBy<MISSendMessageProtocol, true>},  // names the message by its client id; answers interchangeable (a refusal changes nothing: the message's delivery check decides)
    {kNone,  0x2103, &H::processPushMsg,                    "processPushMsg:",                    nullptr},
    {kNone,  0x2105, &H::processNoticeMsgSend,              "processNoticeMsgSend:",              nullptr},
    {0x2107, 0x2108, &H::processPullMsg,                    "processPullMsg:",                    "pullMsg"},  // names nothing: one in flight
    {kNone,  0x2107, &H::processPushChatMessage,            "processPushChatMessage:",            nullptr},
    {kNone,  0x2109, &H::processNoticeMsgReceived,          "processNoticeMsgReceived:",          nullptr},
    {0x210B, 0x210C, &H::processSafflowerCount,             "processSafflowerCount:",             "safflowerCount"},  // names nothing: one in flight
    {0x210D, 0x210E, &H::processSafflowerRecords,           "processSafflowerRecords:",           "safflowerRecords"},  // names nothing: one in flight
    {0x2110, 0x2111, &H::processSyncMessageSession,         "processSyncMessageSession:",         "syncMessageSession"},  // names nothing: one in flight
    {0x2112, 0x2113, &H::processSyncCloudMessage,           "processSyncCloudMessage:",           "syncCloudMessage syncHistoryCloudMessage"},  // names nothing that tells a history page from a first-sync page: one in flight
    {kNone,  0x2115, &H::processPreviewCloudMessage,        "processPreviewCloudMessage:",        nullptr},
    {0x2116, 0x2117, &H::processQuickReplyMessage,          "processQuickReplyMessage:",          "quickReplyMessage"},  // inert: nothing acts on it
    {kNone,  0x2118, &H::processMessageReplyed,             "processMessageReplyed:",             nullptr},
    {0x2119, 0x211A, &H::processMsgMassStatus,              "processMsgMassStatus:",              "checkMsgMassStatus requestMessageState", &kNamedBy<MISMassMessageStatusProtocol>},  // names the message by its server id
    {0x211B, 0x211C, &H::processDeleteMessage,              "processDeleteMessage:",              "deleteMessage deleteSession"},  // inert: the local deletion has happened
    {0x211D, 0x211E, &H::processGetNoticeTimeSetting,       "processGetNoticeTimeSetting:",       "getNoticeTimeSetting"},  // names nothing: one in flight
    {0x2120, kNone,  nullptr,                               nullptr,                              "setNoticeTimeSetting"},  // notification time window
    {0x2122, 0x2122, &H::processGetSmartSilent,             "processGetSmartSilent:",             "getSmartSilent"},  // names nothing: one in flight
    {0x2124, 0x2124, &H::processSetSmartSilent,             "processSetSmartSilent:",             "setSmartSilent"},  // inert: nothing acts on it
    {kNone,  0x2126, &H::processPushSystemMessage,          "processPushSystemMessage:",          nullptr},
    {0x2128, 0x2129, &H::processSendChatMessage,            "processSendChatMessage:",            "sendChatMessageWithProtocol"},  // names nothing: one in flight

    // Class-circle forum and forum notices (0x41)
    {0x4101, 0x4102, &H::processRequestForumList,           "processRequestForumList:",           "requestForumList"},  // names nothing: one in flight
    {0x4103, 0x4104, &H::processForumBrowse,                "processForumBrowse:",                "forumBrowse"},  // names nothing: one in flight
    {0x4105, 0x4106, &H::processPublicTopic,                "processPublicTopic:",                "publicTopic"},  // names nothing: one in flight
    {0x4107, 0x4108, &H::processPublicComment,              "processPublicComment:",              "publicComment"},  // names nothing: one in flight
    {0x4111, 0x4112, &H::processDeleteTopic,                "processDeleteTopic:",                "deleteTopic"},  // names nothing: one in flight
    {0x4113, 0x4114, &H::processDeleteComment,              "processDeleteComment:",              "deleteComment"},  // names nothing: one in flight
    {0x4115, 0x4116, &H::processUserPageBrowser,            "processUserPageBrowser:",            "userPageBrowser"},  // names nothing: one in flight
    {0x4117, 0x4118, &H::processChangeForumBgImage,         "processChangeForumBgImage:",         "changeForumBgImage"},  // inert: nothing acts on it
    {0x4121, 0x4122, &H::processGetTopic,                   "processGetTopic:",                   "getTopic"},  // names nothing: one in flight
    {0x4125, 0x4126, &H::processChangeHomePageBgImage,      "processChangeHomePageBgImage:",      "changeHomePageBgImage"},  // inert: nothing acts on it
    {kNone,  0x4127, &H::processNoticeForumComment,         "processNoticeForumComment:",         nullptr},
    {kNone,  0x4128, &H::processNoticeForumTopic,           "processNoticeForumTopic:",           nullptr},
    {0x4129, 0x412A, &H::processReceiveNotice,              "processReceiveNotice:",              "receiveNotice"},  // inert: an acknowledgement
    {0x412B, 0x412C, &H::processPullUnReadNotice,           "processPullUnReadNotice:",           "pullUnReadNotice"},  // names nothing: one in flight

    // Phone books (0x51)
    {0x5101, 0x5102, &H::processParentClassPhoneBook,       "processParentClassPhoneBook:",       "requestParentClassPhoneBook"},  // names nothing: one in flight
    {0x5103, 0x5104, &H::processTeacherClassPhoneBook,      "processTeacherClassPhoneBook:",      "requestTeacherClassPhoneBook"},  // names nothing: one in flight
    {0x5105, 0x5106, &H::processTeacherSchoolPhoneBook,     "processTeacherSchoolPhoneBook:",     "requestTeacherSchoolPhoneBook"},  // names nothing: one in flight
    {0x5107, 0x5108, &H::processUserGetSubscribeState,      "processUserGetSubscribeState:",      "queryUserGetSubscribeStateWithSynType"},  // names nothing: one in flight
    {0x5109, 0x5110, &H::processInviteFriendOpenPhonebook,  "processInviteFriendOpenPhonebook:",  "inviteFriendOpenPhonebookWithContact"},  // names nothing: one in flight

    // School notices, homework and evaluations (0x61)
    {0x6101, 0x6102, &H::processMasterContact,              "processMasterContact:",              "getMasterContactsWithZuqId"},  // names nothing: one in flight
    {0x6103, 0x6104, &H::processSendMasterNoticeMessage,    "processSendMasterNoticeMessage:",    "sendMasterNoticeMessageWithProtocol"},  // names nothing: one in flight
    {0x6105, 0x6106, &H::processNoticeMessageList,          "processNoticeMessageList:",          "getNoticeMessageListWithProtocol", &kNamedBy<MISNoticeMessageListProtocol>},  // names the kind and the paging direction
    {kNone,  0x6107, &H::processNHEDPushedMessage,          "processNHEDPushedMessage:",          nullptr},
    {0x6109, 0x6110, &H::processNoticeSendedMessage,        "processNoticeSendedMessage:",        "getNoticeSendedMessageWithProtocol"},  // names nothing: one in flight
    {0x6111, 0x6112, &H::processNoticeDetail,               "processNoticeDetail:",               "getNoticeDetailWithProtocol", &kNamedBy<MISNoticeDetailProtocol>},  // names the item by the id asked (its reply gives both back)
    {0x6113, 0x6114, &H::processDeleteNoticeMessage,        "processDeleteNoticeMessage:",        "deleteNoticeWithProtocol", &kNamedBy<MISDeleteNoticeProtocol>},  // names the items it answers for
};
// clang-format on

// The request code a request method sends (the table's request column), or kNone.
int16_t requestCodeOf(std::string_view method) {
    static const std::unordered_map<std::string_view, int16_t> byMethod = [] {
        std::unordered_map<std::string_view, int16_t> map;
        for (const auto& command : kCommandTable) {
            if (!command.requests) continue;
            std::string_view names = command.requests;
            while (!names.empty()) {
                const size_t end = std::min(names.find(' '), names.size());
                map.emplace(names.substr(0, end), command.request);
                names.remove_prefix(std::min(end + 1, names.size()));
            }
        }
        return map;
    }();
    auto found = byMethod.find(method);
    return found == byMethod.end() ? kNone : found->second;
}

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

std::string hexCode(int16_t code) { return MISRequestRoad::hexCode(code); }

} // namespace

bool MISMessageHandler::sendPacket(MISMessagePacket& packet) { return handler_ && handler_->sendPacket(packet); }

std::shared_ptr<MISMessagePacket> MISMessageHandler::requestPacket(std::string_view requestMethod) {
    const int16_t code = requestCodeOf(requestMethod);
    if (code == kNone) {
        platform::log::error(kDispatchLogTag, "no command is sent by " + std::string(requestMethod));
        return nullptr;
    }
    return MISMessagePacket::packetFromCommand(code);
}

bool MISMessageHandler::sendRequest(std::string_view requestMethod, MISProtocol* body) {
    if (isAwaitedRequestCode(requestCodeOf(requestMethod))) {
        platform::log::error(kDispatchLogTag, std::string(requestMethod) + " is awaited: it goes only on the road");
        return false;
    }
    auto packet = requestPacket(requestMethod);
    if (!packet) return false;
    if (body) body->clientPackImpl(*packet);
    return sendPacket(*packet);
}

// ---- The road of awaited requests ----------------------------------------------------------

namespace {
// The requests whose reply the session reads but nothing acts on: acknowledgements and
// settings whose answer changes nothing, so that one taken for another's does no harm.
// They go out as sent, without waiting their turn or a deadline.
bool isReplyInert(int16_t requestCode) {
    switch (requestCode) {
    case 0x1205: // synContact: the acknowledgement of a contact list or push
    case 0x2116: // quickReplyMessage
    case 0x211B: // deleteMessage, deleteSession: the local deletion has happened
    case 0x2124: // setSmartSilent
    case 0x4117: // changeForumBgImage
    case 0x4125: // changeHomePageBgImage
    case 0x4129: // receiveNotice: the acknowledgement of forum notices
        return true;
    default:
        return false;
    }
}
} // namespace

bool MISMessageHandler::isAwaitedRequestCode(int16_t requestCode) {
    // Every request whose reply the command table hands to a process method that acts on
    // it: the reply is matched to the request it answers as the table says (by what it
    // names, or as the one of its code in flight). The table decides, not a list to keep: a request
    // given a reply there can go out no other way unless its reply is declared inert above,
    // and sendRequest is left to those and to the requests with no reply at all (the
    // heartbeat, the push token, the notification window).
    static const std::unordered_set<int16_t> answered = [] {
        std::unordered_set<int16_t> codes;
        for (const auto& command : kCommandTable)
            if (command.request != kNone && command.received != kNone && !isReplyInert(command.request))
                codes.insert(command.request);
        return codes;
    }();
    return answered.count(requestCode) != 0;
}

namespace {
// What the replies of a request code name of their request; nullptr for a kind whose
// replies name nothing (and for a code the table does not know).
const Naming* namingOf(int16_t requestCode) {
    static const std::unordered_map<int16_t, const Naming*> byRequest = [] {
        std::unordered_map<int16_t, const Naming*> map;
        for (const auto& command : kCommandTable)
            if (command.request != kNone && command.names) map.emplace(command.request, command.names);
        return map;
    }();
    auto found = byRequest.find(requestCode);
    return found == byRequest.end() ? nullptr : found->second;
}

// The method that asks the sign-in of a connection.
bool isSignIn(std::string_view method) { return method == "login" || method == "activeAccount"; }
} // namespace

void MISMessageHandler::sendWaitedRequest(std::string_view requestMethod, std::shared_ptr<MISProtocol> body,
                                          MISRequestWait& wait, std::function<void()> lost, Asking asking) {
    sendWaitedChange(requestMethod, std::move(body), wait, std::move(lost), nullptr, asking);
}

void MISMessageHandler::sendWaitedChange(std::string_view requestMethod, std::shared_ptr<MISProtocol> body,
                                         MISRequestWait& wait, std::function<void()> lost,
                                         std::function<void()> owed, Asking asking) {
    // Begun before the ask: replies reach the main loop only on a later turn, and the
    // ask must know which of the wait's asks it is.
    wait.begin(std::move(lost), true);
    const MISRequestRoad::Loser loser{wait.currentAsk(), std::move(owed), Carry::ToNextConnection};
    if (!ask(requestMethod, std::move(body), loser, asking)) loser.loseLater();
}

bool MISMessageHandler::sendBackgroundRequest(std::string_view requestMethod, std::shared_ptr<MISProtocol> body,
                                              std::function<void()> lost, Carry carry) {
    return ask(requestMethod, std::move(body), MISRequestRoad::Loser{std::nullopt, std::move(lost), carry},
               Asking::InTurn);
}

std::function<void()> MISMessageHandler::announceLoss(std::shared_ptr<MISProtocol> request) {
    return [request = std::move(request)] { post(MISNotifyRequestLost, std::shared_ptr<MISProtocol>(request)); };
}

void MISMessageHandler::askInBackground(std::string_view requestMethod, std::shared_ptr<MISProtocol> body,
                                        std::function<void()> lost) {
    if (sendBackgroundRequest(requestMethod, std::move(body), lost)) return;
    // Never sent: the asker hears it as a loss, on a later turn as every loss is heard.
    MISRequestRoad::Loser{std::nullopt, std::move(lost), Carry::No}.loseLater();
}

std::function<void()> MISMessageHandler::oweContactListOnLoss(std::shared_ptr<MISProtocol> change,
                                                               std::function<void()> then) {
    return [change = std::move(change), then = std::move(then)] {
        MISOwedChanges::manager()->oweContactList(change);
        if (then) then();
    };
}

bool MISMessageHandler::ask(std::string_view requestMethod, std::shared_ptr<MISProtocol> body,
                            MISRequestRoad::Loser loser, Asking asking) {
    const int16_t code = requestCodeOf(requestMethod);
    if (!isAwaitedRequestCode(code)) {
        platform::log::error(kDispatchLogTag, std::string(requestMethod) + " is no awaited request");
        return false;
    }
    MISRequestRoad::Request request{code, std::string(requestMethod), std::move(body), namingOf(code),
                                    isSignIn(requestMethod)};
    return road_->ask(std::move(request), std::move(loser), asking);
}

bool MISMessageHandler::writeRequest(std::string_view method, const std::shared_ptr<MISProtocol>& body,
                                     std::function<void()> written) {
    if (!handler_) return false;
    auto packet = requestPacket(method);
    if (!packet) return false;
    if (body) body->clientPackImpl(*packet);
    return handler_->sendPacket(*packet, std::move(written));
}

void MISMessageHandler::endConnection(const std::string& reason) {
    if (handler_) handler_->dropConnection(handler_->currentConnection(), reason);
}

void MISMessageHandler::kindReopened(int16_t code) { post(MISNotifyRequestKindReopened, code); }

bool MISMessageHandler::mayAskNow(std::string_view requestMethod) const {
    return isSignedIn() && road_->mayAskNow(requestCodeOf(requestMethod));
}

std::vector<std::pair<int16_t, int16_t>> MISMessageHandler::requestCodes() {
    std::vector<std::pair<int16_t, int16_t>> codes;
    for (const auto& command : kCommandTable)
        if (command.request != kNone) codes.emplace_back(command.request, command.received);
    return codes;
}

MISMessageHandler::ProcessMethod MISMessageHandler::processMethodFor(int16_t receivedCode) {
    const Command* command = commandForReceivedCode(receivedCode);
    return command ? command->process : nullptr;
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
        platform::log::verbose(kDispatchLogTag, hexCode(code) + " ignored");
        return;
    }
    auto handle = [&] {
        platform::log::verbose(kDispatchLogTag, hexCode(code) + " " + command->name);
        // The process methods read what they need within the packet; should one still
        // read past its end, the packet ends there and the next one is handled as usual.
        const bool whole = MISMessagePacket::readGuarded([&] { (this->*command->process)(packet); });
        if (!whole)
            platform::log::error(kDispatchLogTag, std::string(command->name) + " read past the end of its packet");
        // A settling of an owed change learns that the server has spoken on it, whether
        // its process method took the answer as a success or not.
        if (const auto& request = answeredRequest().request) MISOwedChanges::manager()->requestAnswered(request);
    };
    // A reply on the road is handled as the answer of the request it answers.
    if (isAwaitedRequestCode(command->request))
        road_->takeReply(command->request, namingOf(command->request), *packet, handle);
    else
        handle();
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
