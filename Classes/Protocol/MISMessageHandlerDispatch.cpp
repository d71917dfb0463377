// The dispatch half of MISMessageHandler: the command table, the send path and the
// hand-off of every received packet to the process method of its code.
#include "Protocol/MISMessageHandler.h"

#include "Platform/Log.h"
#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"
#include "Protocol/MISMessagePacket.h"
#include "Protocol/MISProtocol.h"
#include "Protocol/MISRequestWait.h"
#include "Protocol/MISTCPHandler.h"

#include <algorithm>
#include <any>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr std::string_view kDispatchLogTag = "MISMessageHandler";

using Process = void (MISMessageHandler::*)(const MISMessageHandler::Packet&);
using H = MISMessageHandler;

// No request (the row of a push), or a reply that nothing handles.
constexpr int16_t kNone = 0;

struct Command {
    int16_t request;      // the request code; kNone for a push
    int16_t received;     // the reply or push code; kNone when no reply is handled
    Process process;
    const char* name;     // the process method, for the dispatch trace
    const char* requests; // the request methods that send the request code, by name
};

// Every command of the message protocol. Most replies are the request code plus
// one; 0x1239, 0x1249, 0x1259, 0x5109 and 0x6109 are answered by 0x..40, 0x..50,
// 0x..60, 0x..10; 0x2122 and 0x2124 by their own codes; 0x2107 is both a request
// (answered by 0x2108) and a push.
// clang-format off
constexpr Command kCommandTable[] = {
    // Transport and sign-in (0x01, 0x11)
    {0x0105, kNone,  nullptr,                               nullptr,                              nullptr},  // heartbeat, sent by MISTCPHandler
    {kNone,  0x0107, &H::processConnectionDrop,             "processConnectionDrop:",             nullptr},
    {0x1101, 0x1102, &H::processLogin,                      "processLogin:",                      "login"},
    {0x1103, 0x1104, &H::processLogout,                     "processLogout:",                     "logout"},

    // Account, contacts, public accounts, favourites, token, EC codes, ads (0x12)
    {0x1201, 0x1202, &H::processActive,                     "processActive:",                     "activeAccount"},
    {0x1203, 0x1204, &H::processContactTeacher,             "processContactTeacher:",             "getContactTeacher"},
    {0x1205, 0x1206, &H::processContactSynResult,           "processContactSynResult:",           "synContact"},
    {0x1207, 0x1208, &H::processSearchResult,               "processSearchResult:",               "searchContactWithSearchText"},
    {0x1209, 0x1210, &H::processAddContactRes,              "processAddContactRes:",              "addContact"},
    {0x1211, 0x1212, &H::processContactFamily,              "processContactFamily:",              "getContactFamily"},
    {0x1213, 0x1214, &H::processContactAddConfirm,          "processContactAddConfirm:",          "addContactConfirm"},
    {0x121A, 0x121B, &H::processCancelAttentionPubAccount,  "processCancelAttentionPubAccount:",  "cancelAttentionPubAccountWithPubAccountID"},
    {0x121C, 0x121D, &H::processUserGetAdInfo,              "processUserGetAdInfo:",              "requestUserGetAdInfo"},
    {kNone,  0x1222, &H::processContactPushTeacher,         "processContactPushTeacher:",         nullptr},
    {kNone,  0x1224, &H::processContactPushFamily,          "processContactPushFamily:",          nullptr},
    {0x1225, 0x1226, &H::processQuickGroupCreate,           "processQuickGroupCreate:",           "quickCreateGroup"},
    {0x1227, 0x1228, &H::processFavoriteAction,             "processFavoriteAction:",             "operateFavoriteWithProtocol"},
    {0x1235, 0x1236, &H::processPrivacySetting,             "processPrivacySetting:",             "privacySetting"},
    {0x1237, 0x1238, &H::processGetUserInfo,                "processGetUserInfo:",                "getUserInfo"},
    {0x1239, 0x1240, &H::processContactCustomDel,           "processContactCustomDel:",           "deleteContact"},
    {0x1241, 0x1242, &H::processDelContactGroup,            "processDelContactGroup:",            "deleteCustomGroup"},
    {0x1245, 0x1246, &H::processModifyContactAlias,         "processModifyContactAlias:",         "modifyContactWithRelaId"},
    {0x1249, 0x1250, &H::processClientVersionCheck,         "processClientVersionCheck:",         "clientVersionCheck"},
    {0x1257, kNone,  nullptr,                               nullptr,                              "updateDeviceToken clearDeviceToken"},  // push token
    {0x1259, 0x1260, &H::processGetUserTopicCount,          "processGetUserTopicCount:",          "getUserTopicCountWithUserId"},
    {0x1261, 0x1262, &H::processUserInfoUpdate,             "processUserInfoUpdate:",             "userInfoUpdate"},
    {kNone,  0x1266, &H::processUpdateLocalContact,         "processUpdateLocalContact:",         nullptr},
    {0x1271, 0x1272, &H::processECCode,                     "processECCode:",                     "requestECCode"},
    {0x1273, 0x1274, &H::processContactStudent,             "processContactStudent:",             "getContactStudent"},
    {kNone,  0x1276, &H::processContactPushStudent,         "processContactPushStudent:",         nullptr},
    {0x1277, 0x1278, &H::processSearchPubAccount,           "processSearchPubAccount:",           "searchPubAccountWithPubAccountName"},
    {0x1279, 0x127A, &H::processPayAttentionToPubAccount,   "processPayAttentionToPubAccount:",   "payAttentionToPubAccountWithPubAccountID"},

    // Chat, delivery reports, cloud history, message settings, red flowers (0x21)
    {0x2101, 0x2102, &H::processSendMsg,                    "processSendMsg:",                    "sendMessage"},
    {kNone,  0x2103, &H::processPushMsg,                    "processPushMsg:",                    nullptr},
    {kNone,  0x2105, &H::processNoticeMsgSend,              "processNoticeMsgSend:",              nullptr},
    {0x2107, 0x2108, &H::processPullMsg,                    "processPullMsg:",                    "pullMsg"},
    {kNone,  0x2107, &H::processPushChatMessage,            "processPushChatMessage:",            nullptr},
    {kNone,  0x2109, &H::processNoticeMsgReceived,          "processNoticeMsgReceived:",          nullptr},
    {0x210B, 0x210C, &H::processSafflowerCount,             "processSafflowerCount:",             "safflowerCount"},
    {0x210D, 0x210E, &H::processSafflowerRecords,           "processSafflowerRecords:",           "safflowerRecords"},
    {0x2110, 0x2111, &H::processSyncMessageSession,         "processSyncMessageSession:",         "syncMessageSession"},
    {0x2112, 0x2113, &H::processSyncCloudMessage,           "processSyncCloudMessage:",           "syncCloudMessage syncHistoryCloudMessage"},
    {kNone,  0x2115, &H::processPreviewCloudMessage,        "processPreviewCloudMessage:",        nullptr},
    {0x2116, 0x2117, &H::processQuickReplyMessage,          "processQuickReplyMessage:",          "quickReplyMessage"},
    {kNone,  0x2118, &H::processMessageReplyed,             "processMessageReplyed:",             nullptr},
    {0x2119, 0x211A, &H::processMsgMassStatus,              "processMsgMassStatus:",              "checkMsgMassStatus requestMessageState"},
    {0x211B, 0x211C, &H::processDeleteMessage,              "processDeleteMessage:",              "deleteMessage deleteSession"},
    {0x211D, 0x211E, &H::processGetNoticeTimeSetting,       "processGetNoticeTimeSetting:",       "getNoticeTimeSetting"},
    {0x2120, kNone,  nullptr,                               nullptr,                              "setNoticeTimeSetting"},  // notification time window
    {0x2122, 0x2122, &H::processGetSmartSilent,             "processGetSmartSilent:",             "getSmartSilent"},
    {0x2124, 0x2124, &H::processSetSmartSilent,             "processSetSmartSilent:",             "setSmartSilent"},
    {kNone,  0x2126, &H::processPushSystemMessage,          "processPushSystemMessage:",          nullptr},
    {0x2128, 0x2129, &H::processSendChatMessage,            "processSendChatMessage:",            "sendChatMessageWithProtocol"},

    // Class-circle forum and forum notices (0x41)
    {0x4101, 0x4102, &H::processRequestForumList,           "processRequestForumList:",           "requestForumList"},
    {0x4103, 0x4104, &H::processForumBrowse,                "processForumBrowse:",                "forumBrowse"},
    {0x4105, 0x4106, &H::processPublicTopic,                "processPublicTopic:",                "publicTopic"},
    {0x4107, 0x4108, &H::processPublicComment,              "processPublicComment:",              "publicComment"},
    {0x4111, 0x4112, &H::processDeleteTopic,                "processDeleteTopic:",                "deleteTopic"},
    {0x4113, 0x4114, &H::processDeleteComment,              "processDeleteComment:",              "deleteComment"},
    {0x4115, 0x4116, &H::processUserPageBrowser,            "processUserPageBrowser:",            "userPageBrowser"},
    {0x4117, 0x4118, &H::processChangeForumBgImage,         "processChangeForumBgImage:",         "changeForumBgImage"},
    {0x4121, 0x4122, &H::processGetTopic,                   "processGetTopic:",                   "getTopic"},
    {0x4125, 0x4126, &H::processChangeHomePageBgImage,      "processChangeHomePageBgImage:",      "changeHomePageBgImage"},
    {kNone,  0x4127, &H::processNoticeForumComment,         "processNoticeForumComment:",         nullptr},
    {kNone,  0x4128, &H::processNoticeForumTopic,           "processNoticeForumTopic:",           nullptr},
    {0x4129, 0x412A, &H::processReceiveNotice,              "processReceiveNotice:",              "receiveNotice"},
    {0x412B, 0x412C, &H::processPullUnReadNotice,           "processPullUnReadNotice:",           "pullUnReadNotice"},

    // Phone books (0x51)
    {0x5101, 0x5102, &H::processParentClassPhoneBook,       "processParentClassPhoneBook:",       "requestParentClassPhoneBook"},
    {0x5103, 0x5104, &H::processTeacherClassPhoneBook,      "processTeacherClassPhoneBook:",      "requestTeacherClassPhoneBook"},
    {0x5105, 0x5106, &H::processTeacherSchoolPhoneBook,     "processTeacherSchoolPhoneBook:",     "requestTeacherSchoolPhoneBook"},
    {0x5107, 0x5108, &H::processUserGetSubscribeState,      "processUserGetSubscribeState:",      "queryUserGetSubscribeStateWithSynType"},
    {0x5109, 0x5110, &H::processInviteFriendOpenPhonebook,  "processInviteFriendOpenPhonebook:",  "inviteFriendOpenPhonebookWithContact"},

    // School notices, homework and evaluations (0x61)
    {0x6101, 0x6102, &H::processMasterContact,              "processMasterContact:",              "getMasterContactsWithZuqId"},
    {0x6103, 0x6104, &H::processSendMasterNoticeMessage,    "processSendMasterNoticeMessage:",    "sendMasterNoticeMessageWithProtocol"},
    {0x6105, 0x6106, &H::processNoticeMessageList,          "processNoticeMessageList:",          "getNoticeMessageListWithProtocol"},
    {kNone,  0x6107, &H::processNHEDPushedMessage,          "processNHEDPushedMessage:",          nullptr},
    {0x6109, 0x6110, &H::processNoticeSendedMessage,        "processNoticeSendedMessage:",        "getNoticeSendedMessageWithProtocol"},
    {0x6111, 0x6112, &H::processNoticeDetail,               "processNoticeDetail:",               "getNoticeDetailWithProtocol"},
    {0x6113, 0x6114, &H::processDeleteNoticeMessage,        "processDeleteNoticeMessage:",        "deleteNoticeWithProtocol"},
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

std::string hexCode(int16_t code) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(static_cast<uint16_t>(code)));
    return text;
}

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
    // it: the reply names no request (or names it only in part), so it is matched to the
    // one request of its code in flight. The table decides, not a list to keep: a request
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

bool MISMessageHandler::repliesNameTheirRequest(int16_t requestCode) {
    switch (requestCode) {
    case 0x1227: // a favourites reply names its operation and the folders and messages it settles
    case 0x1259: // a topic count names the user it counts
    case 0x1261: // a profile update's confirmation names the item it changed
    case 0x2101: // a sent message's acknowledgement names the message by its client id
    case 0x2119: // a group-send status names its message
    case 0x6105: // a received list names its mode and kind
    case 0x6111: // a notice's detail names its item
        return true;
    default:
        return false;
    }
}

void MISMessageHandler::sendWaitedRequest(std::string_view requestMethod, std::shared_ptr<MISProtocol> body,
                                          MISRequestWait& wait, std::function<void()> lost, Asking asking) {
    // Begun before the ask: replies reach the main loop only on a later turn, and the
    // ask must know which of the wait's asks it is.
    wait.begin(std::move(lost), true);
    const auto asker = wait.currentAsk();
    if (!ask(requestMethod, std::move(body), asker, asking)) asker.loseLater();
}

bool MISMessageHandler::sendBackgroundRequest(std::string_view requestMethod, std::shared_ptr<MISProtocol> body) {
    return ask(requestMethod, std::move(body), std::nullopt, Asking::InTurn);
}

bool MISMessageHandler::ask(std::string_view requestMethod, std::shared_ptr<MISProtocol> body,
                            std::optional<MISRequestWait::Ask> asker, Asking asking) {
    const int16_t code = requestCodeOf(requestMethod);
    if (!isAwaitedRequestCode(code)) {
        platform::log::error(kDispatchLogTag, std::string(requestMethod) + " is no awaited request");
        return false;
    }
    // No connection (nor one being made): nothing goes out, and nothing queued would.
    if (!isConnected()) return false;
    AwaitedRequest request{std::string(requestMethod), std::move(body), std::move(asker), nextRequestSerial_++, nullptr};
    RequestKind& kind = requestKinds_[code];
    if (kind.inFlight.empty() || repliesNameTheirRequest(code)) return sendInFlight(code, std::move(request));
    if (asking == Asking::LatestOnly) {
        // Only the latest ask matters: those still unsent are given up.
        for (const auto& replaced : kind.queued)
            if (replaced.asker) replaced.asker->loseLater();
        kind.queued.clear();
    }
    kind.queued.push_back(std::move(request));
    return true;
}

bool MISMessageHandler::sendInFlight(int16_t code, AwaitedRequest request) {
    auto packet = requestPacket(request.method);
    if (!packet) return false;
    if (request.body) request.body->clientPackImpl(*packet);
    std::weak_ptr<MISMessageHandler> weak = weak_from_this();
    const uint64_t serial = request.serial;
    RequestKind& kind = requestKinds_[code];
    // In flight before the hand-off, so that a write reported at once finds it.
    kind.inFlight.push_back(std::move(request));
    const bool sent = handler_ && handler_->sendPacket(*packet, [weak, code, serial] {
        if (auto self = weak.lock()) self->requestWritten(code, serial);
    });
    if (!sent) kind.inFlight.pop_back();
    return sent;
}

void MISMessageHandler::sendNextQueued(int16_t code) {
    auto found = requestKinds_.find(code);
    while (found != requestKinds_.end() && found->second.inFlight.empty() && !found->second.queued.empty()) {
        AwaitedRequest next = std::move(found->second.queued.front());
        found->second.queued.pop_front();
        auto asker = next.asker;
        if (!sendInFlight(code, std::move(next)) && asker) asker->loseLater();
    }
}

namespace {
// The ask of that serial among those in flight, or nullptr.
template <class Requests>
auto* inFlightAsk(Requests& inFlight, uint64_t serial) {
    auto found = std::find_if(inFlight.begin(), inFlight.end(), [&](const auto& r) { return r.serial == serial; });
    return found == inFlight.end() ? nullptr : &*found;
}
} // namespace

void MISMessageHandler::requestWritten(int16_t code, uint64_t serial) {
    auto found = requestKinds_.find(code);
    if (found == requestKinds_.end()) return;
    auto* request = inFlightAsk(found->second.inFlight, serial);
    if (!request) return;
    std::weak_ptr<MISMessageHandler> weak = weak_from_this();
    // Heartbeats keep a connection alive that may still never answer this request.
    request->deadline = platform::RunLoop::main().scheduleTimer(
        MISRequestWait::kAnswerTimeout, false,
        [weak, code, serial](platform::Timer&) {
            if (auto self = weak.lock()) self->requestUnanswered(code, serial);
        },
        platform::RunLoopMode::Common);
}

void MISMessageHandler::requestUnanswered(int16_t code, uint64_t serial) {
    auto found = requestKinds_.find(code);
    if (found == requestKinds_.end() || !inFlightAsk(found->second.inFlight, serial)) return;
    // Replies name no request: one that comes after this would be taken for the answer
    // of the next request of its kind. The stream of replies is no longer to be trusted;
    // the close is announced as any drop is, and the session connects again.
    if (handler_)
        handler_->dropConnection(handler_->currentConnection(),
                                 hexCode(code) + " unanswered for " +
                                     std::to_string(static_cast<int>(MISRequestWait::kAnswerTimeout)) + " s");
}

bool MISMessageHandler::takeAnswered(int16_t code) {
    auto found = requestKinds_.find(code);
    if (found == requestKinds_.end() || found->second.inFlight.empty()) return false;
    AwaitedRequest request = std::move(found->second.inFlight.front());
    found->second.inFlight.pop_front();
    if (request.deadline) request.deadline->invalidate();
    answering_.method = std::move(request.method);
    answering_.request = std::move(request.body);
    answering_.asked = !request.asker || request.asker->isCurrent();
    answeringAsker_ = std::move(request.asker);
    return true;
}

void MISMessageHandler::endAnsweredWait() {
    if (answeringAsker_) answeringAsker_->end();
}

bool MISMessageHandler::isAnswerTo(const MISRequestWait& wait) const {
    return answeringAsker_ && answeringAsker_->wait.lock() == wait.alive_ && answeringAsker_->isCurrent();
}

bool MISMessageHandler::isAnswerTo(const std::shared_ptr<const MISProtocol>& request) const {
    return request && answering_.request == request;
}

void MISMessageHandler::forgetAwaitedRequests() {
    for (auto& [code, kind] : requestKinds_)
        for (auto& request : kind.inFlight)
            if (request.deadline) request.deadline->invalidate();
    requestKinds_.clear();
    isSyncHistoryMessage = false;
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
    const bool awaited = isAwaitedRequestCode(command->request);
    // A reply on the road is the answer of the oldest request of its kind in flight. With
    // none in flight it answers no request (answeredRequest() is empty, asked false): a
    // reply that names nothing takes nothing from it, and no page waits for it.
    if (awaited && !takeAnswered(command->request))
        platform::log::debug(kDispatchLogTag, "no request in flight for the reply " + hexCode(code));
    // The kind is free: the next ask of it waiting goes out, ahead of any the reply's
    // handling makes.
    if (awaited) sendNextQueued(command->request);
    platform::log::verbose(kDispatchLogTag, hexCode(code) + " " + command->name);
    // The process methods read what they need within the packet; should one still
    // read past its end, the packet ends there and the next one is handled as usual.
    const bool whole = MISMessagePacket::readGuarded([&] { (this->*command->process)(packet); });
    if (!whole) platform::log::error(kDispatchLogTag, std::string(command->name) + " read past the end of its packet");
    // The answer has come and was handled: a wait that is still on (its page took no
    // part of the reply, as for a refusal or an unreadable reply) would wait forever,
    // since the request's deadline ended with the reply. It ends as lost, on the next
    // turn as any loss.
    if (answeringAsker_ && answeringAsker_->isCurrent()) answeringAsker_->loseLater();
    answeringAsker_.reset();
    answering_ = {};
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
