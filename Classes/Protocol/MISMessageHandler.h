#pragma once
// The one owner of the messaging session and the dispatcher of every packet.
//
// Session: connects to the message server, signs in on every new connection
// (version check, then login or activation followed by login), runs the chain of
// loading after a successful login, reconnects one second after a drop while
// auto-login is on, and signs out when the server reports a sign-in elsewhere.
//
// Dispatch: every received packet is handed to the process method of its command
// code (the command table in MISMessageHandlerDispatch.cpp); unknown codes are
// ignored. Only packets of the current connection arrive: once the session
// disconnects (sign-out, forced sign-out, failed login), the transport drops what
// the old connection sent that is still on its way. Replies come back as
// notifications, which every live observer of their name hears: while a reply on the
// road is handled, isAnswerTo tells an observer whether it answers its own request, and
// a page, a model or a chain acts on a reply (a refusal too) only then. A requester
// still sets itself as `currentUser` where several share one reply notification.
//
// Awaited requests: every request whose reply a page, a model or a chain acts on goes out
// on one road (sendWaitedRequest, sendBackgroundRequest), whose state and rules live in
// MISRequestRoad (the session is its transport): the dispatcher hands a reply of such a
// kind to its process method as the answer of the request it answers (answeredRequest()),
// as the command table says what each kind's replies name. Every asker hears when its
// answer is lost: a page through its MISRequestWait (a page's request method takes the
// wait and the wait's lost handler as its last two parameters and begins the wait in the
// same call), a background asker through the handler it hands sendBackgroundRequest, or,
// for a request method that returns its request, MISNotifyRequestLost. A change of a kind
// MISOwedChanges settles is kept in the account's database from its ask until its answer
// comes (the app's end loses an answer as a deadline does), and one whose answer is lost
// is owed until the server has settled it, across a restart too, never taken for a
// refused one. Which kinds are on
// the road is the command table's to say, not a list to keep: every request the table
// gives a reply, but for the few whose reply changes nothing (acknowledgements);
// sendRequest refuses a request of a kind on the road, so none can go out another way.
//
// Everything runs on the main loop. The request methods are virtual so that a
// stand-in can take the session's place (platform::Singletons::set) where the
// session itself is not under test; such a stand-in is made with the protected
// constructor and owns no transport.
#include "Platform/Clock.h"
#include "Protocol/MISRequestRoad.h"
#include "Protocol/MISRequestWait.h"

#include <any>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {
struct Notification;
class Timer;
} // namespace platform

class MISChatMessageProtocol;
class MISContactGroup;
class MISContactUser;
class MISDeleteNoticeProtocol;
class MISMessage;
class MISSafflowerCountProtocol;
class MISSafflowerRecordsProtocol;
class MISTopic;
class MISForumBrowseProtocol;
class MISHomePageTopicCountProtocol;
class MISForumChangeBGImageProtocol;
class MISForumChangeHomepageBGImageProtocol;
class MISForumDeleteCommentProtocol;
class MISForumDeletePublishProtocol;
class MISForumGetTopicProtocol;
class MISForumHomepageProtocol;
class MISForumNoticeReceivedProtocol;
class MISForumPublishCommentProtocol;
class MISForumPublishTopicProtocol;
class MISMessagePacket;
class MISNoticeDetailProtocol;
class MISNoticeMessageListProtocol;
class MISNoticeSendedMessageProtocol;
class MISPhoneBookContact;
class MISProtocol;
class MISRequestWait;
class MISSendNoticeMessageProtocol;
class MISSyncCloudMessageProtocol;
class MISTCPHandler;
class MISUserInfoGetProtocol;
class MISUserInfoUpdateNewProtocol;
class MISUserLoginProtocol;
class MISUserFavoriteProtocol;
class MISUserPrivacyProtocol;

// ---- Notifications of the session --------------------------------------------------
// No object. The reachability changed, the socket connected, or the socket closed.
inline constexpr std::string_view MISNotifySocketConnectStatusChange = "MISNotifySocketConnectStatusChange";
// No object. The connection closed (or was closed): no request it carried will be
// answered. Every MISRequestWait ends on it.
inline constexpr std::string_view MISNotifyRequestsLost = "MISNotifyRequestsLost";
// Object: the request of a background ask whose answer will not come
// (std::shared_ptr<MISProtocol>), as its asker handed it to the request method that
// returned it: the asker that kept it stops waiting for it.
inline constexpr std::string_view MISNotifyRequestLost = "MISNotifyRequestLost";
// Object: the request code (int16_t) of a kind lost on the live connection whose late
// answer came: that kind, and any other the connection was being drained for, may be
// asked on it again (mayAskNow).
inline constexpr std::string_view MISNotifyRequestKindReopened = "MISNotifyRequestKindReopened";
// Object: the decoded activation reply (std::shared_ptr<MISUserActiveProtocol>).
inline constexpr std::string_view MISNotifyUserActive = "MISNotifyUserActive";
// An account activation was refused; object: the server's error text (std::string).
inline constexpr std::string_view MISUserActiveFaildNotifaction = "MISUserActiveFaildNotifaction";
// No object. Login succeeded and the loading chain has been started.
inline constexpr std::string_view MISNotifyLoginSucess = "MISNotifyLoginSucess";
// A TCP login was refused; object: the server's error text (std::string).
inline constexpr std::string_view MISNotifyLoginFailed = "MISNotifyLoginFailed";

// ---- Notifications of the sign-in commands ---------------------------------------------
// No object. The server confirmed the sign-out 0x1103.
inline constexpr std::string_view MISNotifyLogout = "MISNotifyLogout";
// Object: the decoded EC-code reply 0x1272 (std::shared_ptr<MISUserGetBySchoolEcCodeProtocol>).
inline constexpr std::string_view MISUserGetBySchoolEcCodeSucessNotify = "MISUserGetBySchoolEcCodeSucessNotify";
// No object.
inline constexpr std::string_view MISUserGetBySchoolEcCodeFaildNotify = "MISUserGetBySchoolEcCodeFaildNotify";

// ---- Notifications of the account commands --------------------------------------------
// Object: the decoded profile reply 0x1238 (std::shared_ptr<MISUserInfoGetProtocol>).
inline constexpr std::string_view MISNotifyGetUserInfo = "MISNotifyGetUserInfo";
// The own profile's avatar, name, birthday, sex or signature was changed, and the
// account (MISSetting) holds the new value already, whoever asked. The avatar's carries
// the decoded reply 0x1262 (std::shared_ptr<MISUserInfoUpdateNewProtocol>, with the new
// picture's address in avatarURL); the others no object.
inline constexpr std::string_view MISNotifyUserInfoUpdate1 = "MISNotifyUserInfoUpdate1";
inline constexpr std::string_view MISNotifyUserInfoUpdate2 = "MISNotifyUserInfoUpdate2";
inline constexpr std::string_view MISNotifyUserInfoUpdate3 = "MISNotifyUserInfoUpdate3";
inline constexpr std::string_view MISNotifyUserInfoUpdate4 = "MISNotifyUserInfoUpdate4";
inline constexpr std::string_view MISNotifyUserInfoUpdate5 = "MISNotifyUserInfoUpdate5";
// Object: the request the server confirmed (std::shared_ptr<MISUserPrivacyProtocol>).
inline constexpr std::string_view MISNotifyPrivacy = "MISNotifyPrivacy";
// Object: the request the server refused (std::shared_ptr<MISUserPrivacyProtocol>), posted
// only while its asker waits: the switches stay what the account holds. (A change whose
// answer is lost instead may have been taken: its asker asks the account again.)
inline constexpr std::string_view MISNotifyPrivacyRefused = "MISNotifyPrivacyRefused";
// Object: the decoded topic-count reply 0x1260 (std::shared_ptr<MISHomePageTopicCountProtocol>).
inline constexpr std::string_view MISNotifyGetHomePageTopicCount = "MISNotifyGetHomePageTopicCount";
// Object: the decoded ad reply 0x121D (std::shared_ptr<MISUserGetAdInfoProtocol>); the
// error one carries the server's text (std::string).
inline constexpr std::string_view MISUserGetAdInfoSuccessNotify = "MISUserGetAdInfoSuccessNotify";
inline constexpr std::string_view MISUserGetAdInfoErrorNotify = "MISUserGetAdInfoErrorNotify";
// Object: the decoded search reply 0x1278 (std::shared_ptr<MISPubAccountSearchProtocol>);
// the error one carries the server's text.
inline constexpr std::string_view MISSearchPubAccountSuccessNotify = "MISSearchPubAccountSuccessNotify";
inline constexpr std::string_view MISSearchPubAccountErrorNotify = "MISSearchPubAccountErrorNotify";
// Object: the (empty) reply body (std::shared_ptr<MISPubAccountPayAttentionProtocol>,
// std::shared_ptr<MISPubAccountCancelAttentionProtocol>); the error ones carry the
// server's text. A success is announced once the contact list is being fetched again.
inline constexpr std::string_view MISPayAttentionPubAccountSuccessNotify = "MISPayAttentionPubAccountSuccessNotify";
inline constexpr std::string_view MISPayAttentionPubAccountErrorNotify = "MISPayAttentionPubAccountErrorNotify";
inline constexpr std::string_view MISCancelAttentionPubAccountSuccessNotify = "MISCancelAttentionPubAccountSuccessNotify";
inline constexpr std::string_view MISCancelAttentionPubAccountErrorNotify = "MISCancelAttentionPubAccountErrorNotify";

// ---- Notifications of the favourites command ------------------------------------------
// Object: the decoded add-folder reply (std::shared_ptr<MISUserFavoriteProtocol>) with
// the new folder's id in favoriteID, posted once the favourites manager has stored the
// folder (MISFavoriteManager::favoriteAdded).
inline constexpr std::string_view MISNotifyFavoriteAdd = "MISNotifyFavoriteAdd";

// ---- Notifications of the chat commands -----------------------------------------------
// Object: the decoded push 0x2107 (std::shared_ptr<MISPushChatMessageProtocol>); the
// error one carries the server's text (std::string).
inline constexpr std::string_view MISPushChatMessageSuccessNotify = "MISPushChatMessageSuccessNotify";
inline constexpr std::string_view MISPushChatMessageErrorNotify = "MISPushChatMessageErrorNotify";
// Object: the decoded push 0x2126 (std::shared_ptr<MISPushSystemMessageProtocol>).
inline constexpr std::string_view MISPushSystemMessageNotify = "MISPushSystemMessageNotify";
// No object. Push 0x2118: a receiver replied to a message.
inline constexpr std::string_view MISNotifyMessageReplied = "MISNotifyMessageReplied";
// Object: the decoded group-send status reply 0x211A
// (std::shared_ptr<MISMassMessageStatusProtocol>); the failure one carries the
// server's text (std::string).
inline constexpr std::string_view MISNotifyMessageMassStatusSucess = "MISNotifyMessageMassStatusSucess";
inline constexpr std::string_view MISNotifyMessageMassStatusFaild = "MISNotifyMessageMassStatusFaild";
// Object: the decoded reply 0x2129 (std::shared_ptr<MISChatMessageProtocol>); the error
// one carries the server's text (std::string).
inline constexpr std::string_view MISSendChatMessageSuccessNotify = "MISSendChatMessageSuccessNotify";
inline constexpr std::string_view MISSendChatMessageErrorNotify = "MISSendChatMessageErrorNotify";
// Object: for 0x210C the request it answers with the count filled in
// (std::shared_ptr<MISSafflowerCountProtocol>); for 0x210E the decoded reply
// (std::shared_ptr<MISSafflowerRecordsProtocol>).
inline constexpr std::string_view MISNotifyMISSafflowerCount = "MISNotifyMISSafflowerCount";
inline constexpr std::string_view MISNotifyMISSafflowerRecords = "MISNotifyMISSafflowerRecords";
// A page of red-flower awards was refused; object: the server's text (std::string).
inline constexpr std::string_view MISNotifyMISSafflowerRecordsFailed = "MISNotifyMISSafflowerRecordsFailed";
// No object. A requested page of older chat history has been filed.
inline constexpr std::string_view MISNotifySynHistoryMessage = "MISNotifySynHistoryMessage";

// ---- Notifications of the contact commands ---------------------------------------------
// Object: the search reply 0x1208 itself (std::shared_ptr<MISMessagePacket>), its
// cursor on the result code; posted whatever the result. The observer reads the
// result code, then the error text or, for 0, the body (MISContactSearchProtocol).
inline constexpr std::string_view MISNotifySearchContactResult = "MISNotifySearchContactResult";
// No object; the failure one carries the server's text (std::string).
inline constexpr std::string_view MISClassAddContactSucessNotify = "MISClassAddContactSucessNotify";
inline constexpr std::string_view MISClassAddContactFaildNotify = "MISClassAddContactFaildNotify";
// No object, both.
inline constexpr std::string_view MISClassConfirmAddContactSucessNotify = "MISClassConfirmAddContactSucessNotify";
inline constexpr std::string_view MISClassConfirmAddContactFaildNotify = "MISClassConfirmAddContactFaildNotify";
// Object: the decoded alias-change reply 0x1246 (std::shared_ptr<MISContactAliasModifyProtocol>);
// the failure one carries the server's text (std::string), which an alert shows too.
inline constexpr std::string_view MISNotifyModifyContactAlias = "MISNotifyModifyContactAlias";
inline constexpr std::string_view MISNotifyModifyContactAliasFailed = "MISNotifyModifyContactAliasFailed";
// No object. A custom contact was deleted. The failure one (a refused deletion) carries
// the server's text (std::string).
inline constexpr std::string_view MISNotifyDeleteContact = "MISNotifyDeleteContact";
inline constexpr std::string_view MISNotifyDeleteContactFailed = "MISNotifyDeleteContactFailed";
// Object: the decoded group-deletion reply 0x1242 (std::shared_ptr<MISContactGroupDeleteProtocol>).
inline constexpr std::string_view MISNotifyDeleteGroup = "MISNotifyDeleteGroup";
// Object: the group handed with the save that the server confirmed
// (std::shared_ptr<MISContactGroup>), once the contacts and the conversation took the new
// group. Posted only while the save's asker still waits for it.
inline constexpr std::string_view MISNotifyQuickGroupCreate = "MISNotifyQuickGroupCreate";

// ---- Notifications of the phone-book commands ------------------------------------------
// Object: the decoded reply, once merged into the store, its entries carrying their
// stored invitation days (std::shared_ptr of MISParentPhoneBookProtocol,
// MISTeacherClassPhoneBookProtocol, MISTeacherSchoolPhoneBookProtocol); the error ones
// carry the server's text (std::string), and the stored book is left as it was.
inline constexpr std::string_view MISParentClassPhoneBookNotify = "MISParentClassPhoneBookNotify";
inline constexpr std::string_view MISParentClassPhoneBookErrorNotify = "MISParentClassPhoneBookErrorNotify";
inline constexpr std::string_view MISTeacherClassPhoneBookNotify = "MISTeacherClassPhoneBookNotify";
inline constexpr std::string_view MISTeacherClassPhoneBookErrorNotify = "MISTeacherClassPhoneBookErrorNotify";
inline constexpr std::string_view MISTeacherSchoolPhoneBookNotify = "MISTeacherSchoolPhoneBookNotify";
inline constexpr std::string_view MISTeacherSchoolPhoneBookErrorNotify = "MISTeacherSchoolPhoneBookErrorNotify";
// Object: the decoded reply 0x5108 (std::shared_ptr<MISUserGetSubscribeStateProtocol>),
// once MISSetting's hasOrderedPB is set; the error one the server's text.
inline constexpr std::string_view MISUserGetSubscribeStateNotify = "MISUserGetSubscribeStateNotify";
inline constexpr std::string_view MISUserGetSubscribeStateErrorNotify = "MISUserGetSubscribeStateErrorNotify";
// Object: the invitation the reply answers (std::shared_ptr<MISPhoneBookInviteFriendProtocol>),
// none for a reply that answers no invitation still out; the error one the server's text.
inline constexpr std::string_view MISInviteFriendNotify = "MISInviteFriendNotify";
inline constexpr std::string_view MISInviteFriendErrorNotify = "MISInviteFriendErrorNotify";

// ---- Notifications of the forum commands -------------------------------------------------
// Object: the decoded reply (std::shared_ptr of MISForumListProtocol, MISForumBrowseProtocol,
// MISForumHomepageProtocol, MISForumGetTopicProtocol, MISForumPublishCommentProtocol with the
// new comment's id). The models that share a reply act on it only when it answers their
// own request (isAnswerTo).
inline constexpr std::string_view MISNotifyForumList = "MISNotifyForumList";
inline constexpr std::string_view MISNotifyForumBrowse = "MISNotifyForumBrowse";
inline constexpr std::string_view MISNotifyUserPageBrowse = "MISNotifyUserPageBrowse";
inline constexpr std::string_view MISNotifyGetTopic = "MISNotifyGetTopic";
inline constexpr std::string_view MISNotifyPublicComment = "MISNotifyPublicComment";
// Object: an empty body (std::shared_ptr of MISForumPublishTopicProtocol,
// MISForumDeletePublishProtocol, MISForumDeleteCommentProtocol); the observers use what
// they kept from their request.
inline constexpr std::string_view MISNotifyPublicTopic = "MISNotifyPublicTopic";
inline constexpr std::string_view MISNotifyDeleteTopic = "MISNotifyDeleteTopic";
inline constexpr std::string_view MISNotifyDeleteComment = "MISNotifyDeleteComment";
// The forum list, a feed, a homepage or a topic fetch was refused, so a model waiting
// for it can stop waiting; object: the reply's command code (int16_t: 0x4102, 0x4104,
// 0x4116, 0x4122, or 0x4106, 0x4108, 0x4112, 0x4114 for a refused new topic, new
// comment, topic deletion, comment deletion). Only the asker of the refused request acts
// on it (isAnswerTo).
inline constexpr std::string_view MISNotifyForumRequestFailed = "MISNotifyForumRequestFailed";
// Object: the decoded push (std::shared_ptr<MISNoticeForumCommentProtocol>,
// std::shared_ptr<MISNoticeForumTopicProtocol>), posted once the notice is stored.
inline constexpr std::string_view MISNotifyNoticeComment = "MISNotifyNoticeComment";
inline constexpr std::string_view MISNotifyNoticeTopic = "MISNotifyNoticeTopic";

// ---- Notifications of the school-notice commands ------------------------------------------
// Every success carries a new body of the request's class that has read the reply
// (std::shared_ptr of MISMasterContactProtocol, MISSendNoticeMessageProtocol,
// MISNoticeMessageListProtocol, MISNoticeSendedMessageProtocol, MISNoticeDetailProtocol,
// MISDeleteNoticeProtocol); every failure the server's text (std::string). An observer
// acts only on the answer to its own request (isAnswerTo), but for a deletion's success,
// which names the items the server deleted.
inline constexpr std::string_view MISNoticeContactSuccessNotify = "MISNoticeContactSuccessNotify";
inline constexpr std::string_view MISNoticeContactErrorNotify = "MISNoticeContactErrorNotify";
inline constexpr std::string_view MISSendNoHoEvSuccessNotification = "MISSendNoHoEvSuccessNotification";
inline constexpr std::string_view MISSendNoHoEvFailedNotification = "MISSendNoHoEvFailedNotification";
inline constexpr std::string_view MISReceivedNoHoEvSuccessNotification = "MISReceivedNoHoEvSuccessNotification";
inline constexpr std::string_view MISReceivedNoHoEvFailedNotification = "MISReceivedNoHoEvFailedNotification";
inline constexpr std::string_view MISSendedNoHoEvSuccessNotification = "MISSendedNoHoEvSuccessNotification";
inline constexpr std::string_view MISSendedNoHoEvFailedNotification = "MISSendedNoHoEvFailedNotification";
inline constexpr std::string_view MISNoHoEvDetailSuccessNotification = "MISNoHoEvDetailSuccessNotification";
inline constexpr std::string_view MISNoHoEvDetailFailedNotification = "MISNoHoEvDetailFailedNotification";
inline constexpr std::string_view MISDeleteNoHoEvSuccessNotification = "MISDeleteNoHoEvSuccessNotification";
inline constexpr std::string_view MISDeleteNoHoEvFailedNotification = "MISDeleteNoHoEvFailedNotification";
// Object: the decoded push 0x6107 (std::shared_ptr<MISNoticeMessageProtocol>); a refused
// push posts nothing.
inline constexpr std::string_view MISPushedNoHoEvSuccessNotification = "MISPushedNoHoEvSuccessNotification";

class MISMessageHandler : public std::enable_shared_from_this<MISMessageHandler>,
                          private MISRequestRoad::Transport {
public:
    using Packet = std::shared_ptr<MISMessagePacket>;

    // The packet version of every request header.
    static constexpr double kPacketVersion = 1.5;
    // The reconnect backoff (MISRequestRoad).
    static constexpr double kReconnectDelay = MISRequestRoad::kReconnectDelay;
    static constexpr double kMaxReconnectDelay = MISRequestRoad::kMaxReconnectDelay;
    static constexpr double kReconnectJitter = MISRequestRoad::kReconnectJitter;

    // The shared instance, created on first use.
    static std::shared_ptr<MISMessageHandler> handler();
    // A new session: its transport, the packet version, its observers.
    static std::shared_ptr<MISMessageHandler> create();
    virtual ~MISMessageHandler();
    MISMessageHandler(const MISMessageHandler&) = delete;
    MISMessageHandler& operator=(const MISMessageHandler&) = delete;

    // ---- Session state ---------------------------------------------------------------
    // The requester tag (see the top of this file). Weak: a requester that has
    // gone away leaves it empty.
    std::weak_ptr<const void> currentUser;
    // Whether `object` is the requester that set itself as currentUser last.
    bool isCurrentUser(const void* object) const;

    // Download address of a newer version, from the last version check.
    std::string versionURL;
    // This account's previous sign-in, from the login reply.
    std::optional<platform::Date> lastLoginDate;
    // Whether that previous sign-in was made on this device.
    bool isSameDevice = true;
    // From the login reply: a full contact synchronisation is asked for.
    bool bSynContactSign = false;
    // From the login reply: the server has contact changes to hand over.
    bool bSynSign = false;
    // A contact resynchronisation asked for by the user is running: the next contact
    // list reply replaces the stored contacts. Cleared by that reply (a failed one
    // too), by a socket close and at every sign-in.
    bool isManualSynContact = false;
    // A request for older chat history is asked and not yet answered or lost. Which
    // request a 0x2113 answers is the road's to say, not this flag's.
    bool isSyncHistoryMessage = false;

    // The transport (the `handler` of the session); nullptr in a stand-in.
    const std::shared_ptr<MISTCPHandler>& socketHandler() const { return handler_; }
    // The pending one-shot reconnect timer, or nullptr.
    const std::shared_ptr<platform::Timer>& tryTimer() const { return tryTimer_; }

    // ---- Connection --------------------------------------------------------------------
    // Asks the transport to connect to the message server; while connected or
    // connecting this starts nothing new (only the heartbeat restarts).
    virtual void connectToServer();
    // The sign-in screens' wait for the session's sign-in (the activation or the login
    // it sends on connecting): connects when neither connected nor connecting, and
    // begins the wait, lost as any awaited request's is: with the close of the connection
    // (heard, and counted in the backoff, before the wait hears of it), or on the next
    // turn when no connection could be started.
    // A sign-in the teacher asks for starts the reconnect backoff anew (its first failure
    // is tried again after kReconnectDelay); the sign-in page's own retries keep it.
    enum class Backoff { Anew, Keep };
    void awaitSignIn(MISRequestWait& wait, std::function<void()> lost, Backoff backoff = Backoff::Anew);
    // Stops the reconnect timer, then closes the transport (no close event follows, so
    // no reconnect).
    virtual void disconnect();
    // True while the socket is connected or still connecting.
    bool isConnected() const override;
    // True once the login of the current connection has succeeded, until that
    // connection closes: what a server answers only on a signed-in connection waits
    // for this (MISNotifyLoginSucess follows it).
    virtual bool isSignedIn() const { return signedIn_; }
    // Arms the reconnect timer when the network is reachable, auto-login is on and the
    // socket is neither connected nor connecting.
    void prepareReconnect();
    // Cancels a pending reconnect timer, then arms a new one-shot timer of
    // reconnectDelay() seconds.
    void startTryTimer();
    void stopTryTimer();
    // The road of awaited requests, with its deadlines and the reconnect backoff.
    MISRequestRoad& road() { return *road_; }
    const MISRequestRoad& road() const { return *road_; }
    // The delay of the next attempt (MISRequestRoad::reconnectDelay): backed off while
    // connections end before their sign-in completed the loading chain (refused, dropped,
    // or ended for a lost sign-in); the first delay again once a sign-in completed, the
    // network or the app came back, or the teacher signed in.
    double reconnectDelay() { return road_->reconnectDelay(); }
    // Where the jitter of reconnectDelay() is drawn from (MISRequestRoad::setJitterSource).
    void setReconnectJitterSource(std::function<double()> draw) { road_->setJitterSource(std::move(draw)); }
    // Connections in a row that ended before their sign-in completed the loading chain.
    int unfinishedConnections() const { return road_->unfinishedConnections(); }
    // Seconds a live connection has to answer a request of this code
    // (MISRequestRoad::answerTimeout).
    double answerTimeout(int16_t requestCode) const { return road_->answerTimeout(requestCode); }
    // The sign-in (the activation or the login) of the current connection is out, and
    // within its deadline: the server may still answer it.
    bool isSigningIn() const { return road_->isSigningIn(); }

    // ---- Sign-in and the loading chain --------------------------------------------------
    // 0x1201 with the current user's phone number and password.
    virtual void activeAccount();
    // 0x1101 with the current user's id and password and this device's description.
    virtual void login();
    void processActive(const Packet& packet);
    void processLogin(const Packet& packet);
    // Settings, the remembered sign-in, push registration, the message settings.
    void startLoadSetting(const MISUserLoginProtocol& body);
    // Stored contacts, then the changed or the whole contact list, or straight on to
    // the cloud-history step.
    void startLoadContact(const MISUserLoginProtocol& body);
    // The cloud-history step, after the contact step: the download of every session
    // whose first page is not stored yet (all of them while none is stored), else the
    // main page at once. Nothing for the sign-in's contact list when it comes after its
    // wait ran out: the chain went on without it.
    void startSyncCloudMessage();
    // The main page, the pulls, and the alert about a sign-in on another device.
    void startLoadMainPage();
    void startPullMessageAndNotice();
    // Push 0x0107: signed in on another device. Signs out, alerts, and returns to the
    // sign-in page once the alert is dismissed.
    void processConnectionDrop(const Packet& packet);

    // ---- Dispatch ----------------------------------------------------------------------
    // The request of `requestMethod` (a request method's name) whose reply no one acts on:
    // the header, the body (none: the header alone), sent; false when it was dropped. A
    // request of a kind on the road is refused (logged, false): it goes only by
    // sendWaitedRequest or sendBackgroundRequest.
    bool sendRequest(std::string_view requestMethod, MISProtocol* body = nullptr);
    // Reads the command code (cursor 0) and calls the process method of that code
    // with the cursor after it; any other code, and a packet too short to hold a
    // command code and a result code, is ignored.
    void processPacket(const Packet& packet);
    // The transport's received-packet notification: processPacket with its object.
    void didReceivePacketNotifaction(const platform::Notification& notification);
    using ProcessMethod = void (MISMessageHandler::*)(const Packet&);
    // The process method that processPacket calls for a received code; nullptr for a
    // code that is ignored.
    static ProcessMethod processMethodFor(int16_t receivedCode);
    // Every request the session can send, with the code of the reply it handles (0 for
    // a request whose reply nothing handles), in the command table's order: what a
    // server, or a stand-in for one, has to answer.
    static std::vector<std::pair<int16_t, int16_t>> requestCodes();
    // The int16 result code at the cursor of a reply or push; -1 (a failure) when the
    // packet ends first.
    static int16_t readResultCode(MISMessagePacket& packet);
    // The error text that follows a non-zero result code; empty when the packet ends
    // first or its bytes are not UTF-8.
    static std::string readErrorText(MISMessagePacket& packet);

    // ---- Sign-in commands ----------------------------------------------------------------
    // 0x1249: the client version check, sent on every connection.
    virtual void clientVersionCheck();
    // 0x1257 with the current user's push token (Base64 of its bytes); only while a
    // user is signed in and the token is known.
    virtual void updateDeviceToken();
    // 0x1257 with an empty token: the server forgets this device's push token; only
    // while a user is signed in.
    virtual void clearDeviceToken();
    // 0x1271: the schools' EC codes.
    virtual void requestECCode();
    // 0x1103: the sign-out command.
    virtual void logout();
    void processClientVersionCheck(const Packet& packet);
    void processECCode(const Packet& packet);
    void processLogout(const Packet& packet);

    // ---- Account and public-account commands ----------------------------------------------
    // 0x1237: the profile of body.userID; in the background, or awaited (nothing is sent
    // for no body: the wait is lost).
    virtual void getUserInfo(const std::shared_ptr<MISUserInfoGetProtocol>& body);
    virtual void getUserInfo(const std::shared_ptr<MISUserInfoGetProtocol>& body, MISRequestWait& wait,
                             std::function<void()> lost);
    // 0x1261: one item of the own profile, as the body says, on the road in the
    // background; false when it could not go out (no connection). Its confirmation,
    // whenever it comes, is the account's (MISSetting::profileUpdateConfirmed, before
    // MISNotifyUserInfoUpdate1 to 5); its asker knows it by the body (isAnswerTo).
    // Lost, or not sent, it is owed and sent again (MISOwedChanges); a later update of
    // the item takes the place of what is owed of it once that update has gone out.
    virtual bool userInfoUpdate(const std::shared_ptr<MISUserInfoUpdateNewProtocol>& body);
    // 0x1261 of one type with the one value, through the shared instance. Each returns the
    // request, or nullptr when it could not go out.
    using ProfileUpdate = std::shared_ptr<MISUserInfoUpdateNewProtocol>;
    static ProfileUpdate userInfoUpdateName(const std::string& userName);
    static ProfileUpdate userInfoUpdateSignature(const std::string& signature);
    static ProfileUpdate userInfoUpdateBrithday(const std::string& birthday);
    static ProfileUpdate userInfoUpdateSex(int8_t sex);
    // The picture is the file of that name in the media cache (none when it cannot be read).
    static ProfileUpdate userInfoUpdateAvatar(const std::string& filename);
    // 0x1235: the three privacy switches, awaited. A confirmation stands for the values of
    // the request it answers: MISSetting takes them, whether or not the asker still waits
    // (they are the server's now), and MISNotifyPrivacy carries that request to an asker
    // that does. A later change waits unsent until the one in flight is answered or lost;
    // a refusal ends the wait as lost. Nothing is sent for no body (the wait is lost).
    // Kept until its answer comes; lost, the privacy check is owed (MISOwedChanges).
    virtual void privacySetting(const std::shared_ptr<MISUserPrivacyProtocol>& body, MISRequestWait& wait,
                                std::function<void()> lost);
    // 0x1259: the forum topic count of a user, on the road in the background. Returns the
    // request, by which its asker knows the answer (isAnswerTo), or nullptr when it was
    // dropped (no connection).
    virtual std::shared_ptr<MISHomePageTopicCountProtocol> getUserTopicCountWithUserId(int64_t userId);
    // 0x121C: the ad record of the current user.
    virtual void requestUserGetAdInfo();
    // 0x1277: the public accounts whose name matches, awaited; only the latest ask is
    // sent once the one in flight ends.
    virtual void searchPubAccountWithPubAccountName(const std::string& searchName, MISRequestWait& wait,
                                                    std::function<void()> lost);
    // 0x1279, 0x121A: follow or stop following a public account, awaited.
    virtual void payAttentionToPubAccountWithPubAccountID(int64_t pubAccountID, MISRequestWait& wait,
                                                          std::function<void()> lost);
    virtual void cancelAttentionPubAccountWithPubAccountID(int64_t pubAccountID, MISRequestWait& wait,
                                                           std::function<void()> lost);
    void processCancelAttentionPubAccount(const Packet& packet);
    void processUserGetAdInfo(const Packet& packet);
    void processPrivacySetting(const Packet& packet);
    void processGetUserInfo(const Packet& packet);
    void processGetUserTopicCount(const Packet& packet);
    void processUserInfoUpdate(const Packet& packet);
    void processSearchPubAccount(const Packet& packet);
    void processPayAttentionToPubAccount(const Packet& packet);

    // ---- Favourites ----------------------------------------------------------------------
    // 0x1227: the favourites operation the body describes (nothing is sent for none);
    // awaited by the folder pages and the sync check, without a wait for the
    // favourites manager's background uploads (false when it could not go out).
    virtual bool operateFavoriteWithProtocol(const std::shared_ptr<MISUserFavoriteProtocol>& body);
    virtual void operateFavoriteWithProtocol(const std::shared_ptr<MISUserFavoriteProtocol>& body, MISRequestWait& wait, std::function<void()> lost);

    // ---- Contacts ----------------------------------------------------------------------
    // 0x1203: the teacher-side contact list; synType 1 the changes, 2 the whole list.
    virtual void getContactTeacher(int8_t synType, bool isPush);
    // 0x1211, 0x1273: the family-side and student-side lists, of the same shape.
    virtual void getContactFamily(int8_t synType, bool isPush);
    virtual void getContactStudent(int8_t synType, bool isPush);
    // 0x1205: acknowledges the contact records taken over (count int32, ids int64),
    // through the shared instance.
    virtual void synContact(const std::vector<int64_t>& contactIds);
    // 0x1205 with no body at all, the header alone: ends the acknowledgement of a push.
    virtual void synContactBodiless();
    // The whole contact list again, asked for by the user under the wait overlay: marks
    // isManualSynContact and asks. The overlay goes with the reply (a failed one too), and
    // also when the request could not go out, the connection closes or a live
    // connection gives no answer within MISRequestWait::kAnswerTimeout.
    virtual void syncAllContacts();
    // The manual reload's reply came: the flag and the overlay go.
    void endManualContactSync();
    // The whole contact list again, in the background and outside the sign-in's loading
    // chain (how MISOwedChanges settles a contact change whose outcome is unknown): the
    // reply replaces the stored contacts and reloads them, and nothing else follows.
    // Returns the request, whose loss is announced (MISNotifyRequestLost) and whose answer
    // is told to MISOwedChanges by it; nullptr when it could not go out.
    virtual std::shared_ptr<MISProtocol> reloadContacts();

    // ---- Contact management -------------------------------------------------------------
    // 0x1207: the user with that number, awaited; only the latest ask is sent once the
    // one in flight ends.
    virtual void searchContactWithSearchText(const std::string& searchText, MISRequestWait& wait,
                                             std::function<void()> lost);
    // 0x1209: a contact request to the user id, with the greeting text; awaited by the
    // request page, without a wait from the chat's request.
    virtual void addContact(int64_t userId, const std::string& message);
    virtual void addContact(int64_t userId, const std::string& message, MISRequestWait& wait,
                            std::function<void()> lost);
    // 0x1213: accepts the received request with that relation id, awaited.
    virtual void addContactConfirm(int64_t relaId, MISRequestWait& wait, std::function<void()> lost);
    // 0x1245: the contact with that relation id gets the alias, awaited.
    virtual void modifyContactWithRelaId(int64_t relaId, const std::string& alias, MISRequestWait& wait,
                                         std::function<void()> lost);
    // 0x1239: deletes the contact (by its relation id); nothing is sent for none (the wait
    // is lost). Awaited by the profile, without a wait from the contact list's swipe.
    virtual void deleteContact(const std::shared_ptr<MISContactUser>& contact);
    virtual void deleteContact(const std::shared_ptr<MISContactUser>& contact, MISRequestWait& wait,
                               std::function<void()> lost);
    // 0x1241: deletes the custom group (by its id); nothing is sent for none. The reply
    // names the group, so a late answer deletes it here too. Lost, or never sent, the
    // contact list is owed (MISOwedChanges), as for a contact deleted in the background.
    virtual void deleteCustomGroup(const std::shared_ptr<MISContactGroup>& group);
    // 0x1225: saves a conversation with several contacts as a custom group of that
    // name and those members (relation ids), awaited. The reply names neither: it
    // retargets the conversation handed with the request it answers (`topic`) and adds
    // `group` (the name and the members' persons) to the contacts, whether or not the
    // asker still waits (the group exists on the server); the open conversation becomes
    // the group's only when it is that conversation. Only an asker that still waits hears
    // of it: the alert "对话已保存至通讯录" and MISNotifyQuickGroupCreate. A refused or
    // unreadable reply ends the wait as lost. A second save waits unsent until the first
    // is answered or lost.
    virtual void quickCreateGroup(const std::string& groupName, const std::vector<int64_t>& memberList,
                                  const std::shared_ptr<MISTopic>& topic, const std::shared_ptr<MISContactGroup>& group,
                                  MISRequestWait& wait, std::function<void()> lost);
    void processContactTeacher(const Packet& packet);
    void processContactSynResult(const Packet& packet);
    void processSearchResult(const Packet& packet);
    void processAddContactRes(const Packet& packet);
    void processContactFamily(const Packet& packet);
    void processContactAddConfirm(const Packet& packet);
    void processContactPushTeacher(const Packet& packet);
    void processContactPushFamily(const Packet& packet);
    void processQuickGroupCreate(const Packet& packet);
    void processFavoriteAction(const Packet& packet);
    void processContactCustomDel(const Packet& packet);
    void processDelContactGroup(const Packet& packet);
    void processModifyContactAlias(const Packet& packet);
    void processUpdateLocalContact(const Packet& packet);
    void processContactStudent(const Packet& packet);
    void processContactPushStudent(const Packet& packet);

    // ---- Chat ----------------------------------------------------------------------------
    // 0x2107: up to 10 waiting chat messages after the current pull cursor. Starts a
    // run of pulls: a batch that raised the cursor and was stored whole while more wait
    // is followed by the next pull, until the server reports none left.
    virtual void pullMsg();
    // Where the run of chat pulls of this connection stands. The server never sends
    // again what lies behind the cursor, so a pushed message moves it only in Done:
    // before that, older messages may still wait on the server.
    enum class MsgPullState {
        // No run yet on this connection (the sign-in's comes once its chain is through).
        NotYet,
        // A pull is out.
        Running,
        // Ended with a remainder by a batch that did not raise the cursor (it brought
        // nothing new, or went back: a server that reports a remainder for ever, or
        // whose pages go backwards), or by a refused reply: the next push resumes it.
        Stalled,
        // Ended with a batch the store could not keep, or owing a pushed message the
        // store refused (after the run, or while a page was out that may not hold it):
        // it resumes once the store takes a write again (a pushed message stored) or
        // when msgPullRetryTimer fires.
        Refused,
        // The last run ended with nothing left on the server.
        Done,
    };
    MsgPullState msgPullState() const { return msgPullState_; }
    // The retry of a run refused by the store, or nullptr.
    const std::shared_ptr<platform::Timer>& msgPullRetryTimer() const { return msgPullRetryTimer_; }
    // The first retry after a refused batch, in seconds; each refusal in a row doubles
    // it, up to kMsgPullRetryMaxDelay.
    static constexpr double kMsgPullRetryDelay = 5.0;
    static constexpr double kMsgPullRetryMaxDelay = 300.0;
    // ---- Cloud history (MISMessageHandlerCloudHistory.cpp) ----
    // 0x2110: the list of cloud-history sessions, asked for at sign-in while none is
    // stored or a stored one still misses its first page (the store keeps no session's
    // ids). Its reply takes the listed sessions over (a held one keeps its conversation
    // and gets the server's ids) and starts the first sync.
    virtual void syncMessageSession();
    // The first sync, one session after the other: 0x2112 for the newest 10 messages of
    // the next session from syncIndex on whose first page is not stored yet (topicId
    // -1), then the first-sync page at (syncIndex + 1) / sessions. Past the last
    // session the sync is over: the user's sign-in is recorded (the settings the server
    // sent meanwhile kept) and the main page is loaded.
    virtual void syncCloudMessage();
    // 0x2112 with the caller's body (nothing is sent for none): older messages for the
    // chat screen, awaited. Sets isSyncHistoryMessage; the reply that answers it is filed
    // as history and announced with MISNotifySynHistoryMessage, an error reply too. It
    // shares its kind with the first sync's pages, so it waits for a page in flight.
    virtual void syncHistoryCloudMessage(const std::shared_ptr<MISSyncCloudMessageProtocol>& body,
                                         MISRequestWait& wait, std::function<void()> lost);
    // Files one message of a history reply that another user sent: skipped when stored
    // already (same server id and sender) or when the sender is no known contact;
    // otherwise into the sender's one-contact conversation, made when missing.
    void operateReceivedMsg(const std::shared_ptr<MISMessage>& message);
    // Files one message of a history reply that the user sent, into the conversation
    // that the session at syncIndex stands for (made when missing); skipped when stored
    // already or when the session names nothing known.
    void operateSendMessage(const std::shared_ptr<MISMessage>& message);
    // Every message of a history reply, in reply order, by its sender.
    void fileCloudPage(const MISSyncCloudMessageProtocol& body);
    // In the first sync: the current session is linked to the conversation that holds
    // the stored copy of `message`, when it is in one.
    void linkSessionToStoredMessage(const MISMessage& message);
    // 0x211D: the notification time window.
    virtual void getNoticeTimeSetting();
    // 0x2122: the smart-silent switch.
    virtual void getSmartSilent();
    // 0x2116: the message's quick reply (its server id and replyContent).
    virtual void quickReplyMessage(const std::shared_ptr<MISMessage>& message);
    // 0x2101: the stored message (its msgId as client id) to the receivers: receiver
    // type 0 individual user ids, 1 a class, 2 a custom group (the one group id). A
    // flower to individual receivers goes only to those who are preset parents.
    virtual void sendMessage(const std::shared_ptr<MISMessage>& message, const std::vector<int64_t>& receiverIds,
                             int8_t receiverType);
    // 0x2119: the group-send status of a sent message, by its server id and unique id,
    // awaited (nothing is sent for none); requestMessageState asks by the server id alone.
    virtual void checkMsgMassStatus(const std::shared_ptr<MISMessage>& message, MISRequestWait& wait, std::function<void()> lost);
    virtual void requestMessageState(const std::shared_ptr<MISMessage>& message);
    // 0x2128: the caller's body as it is (nothing is sent for none).
    virtual void sendChatMessageWithProtocol(const std::shared_ptr<MISChatMessageProtocol>& body);
    // 0x211B: the message from the cloud history, as the user's own when the user sent
    // it, else as a received copy. A message the server never acknowledged (server id
    // 0) is in no history: nothing is sent. Taken by value, so that a caller may pass
    // an element of a list that the deletion empties.
    virtual void deleteMessage(std::shared_ptr<MISMessage> message);
    // 0x211B: the conversation's cloud session; nothing is sent for an unsaved
    // conversation or one with no stored session.
    virtual void deleteSession(const std::shared_ptr<MISTopic>& topic);
    // 0x2120: the current user's notifyTime as four bytes.
    virtual void setNoticeTimeSetting();
    // 0x2124: the current user's isFilterConfirmMsg as one byte.
    virtual void setSmartSilent();
    // 0x210B: the red-flower count of a parent, on the road in the background. Returns
    // the request, which the count notification of its reply carries, or nullptr when it
    // was dropped (no connection). A count whose reply no request waits for is dropped.
    virtual std::shared_ptr<MISSafflowerCountProtocol> safflowerCount(int64_t parentId);
    // 0x210D: a page of a parent's red-flower awards, the caller's body as it is, awaited.
    virtual void safflowerRecords(const std::shared_ptr<MISSafflowerRecordsProtocol>& body, MISRequestWait& wait, std::function<void()> lost);
    // The messages of a push or a pull reply, in order: one whose server id and sender
    // are stored already is skipped; the user's own are dropped; one from a sender who
    // is no known contact is stored without a conversation (message_topic_id 0) and
    // goes no further; every other one goes to the chat data handler. Each kept or
    // passed over moves the pull cursor (a pushed one only while msgPullState() is
    // Done); at the first the store cannot keep, the cursor stays before it, the rest
    // is left, and the answer is false. `stored` (when given) counts the messages
    // written. The new-message sound plays once when one handed on was not silent, for
    // a push or the last batch of a pull (remain 0 or less).
    bool processReceiveMsg(const std::vector<std::shared_ptr<MISMessage>>& messages, bool isPull, int64_t remain,
                           size_t* stored = nullptr);
    // Whether the store holds the message already: the same server id from the same
    // sender. A message without a server id is never taken for another.
    static bool isStoredMessage(const MISMessage& message);
    void processSendMsg(const Packet& packet);
    void processPushMsg(const Packet& packet);
    void processNoticeMsgSend(const Packet& packet);
    void processPullMsg(const Packet& packet);
    void processPushChatMessage(const Packet& packet);
    void processNoticeMsgReceived(const Packet& packet);
    void processSafflowerCount(const Packet& packet);
    void processSafflowerRecords(const Packet& packet);
    void processSyncMessageSession(const Packet& packet);
    void processSyncCloudMessage(const Packet& packet);
    void processPreviewCloudMessage(const Packet& packet);
    void processQuickReplyMessage(const Packet& packet);
    void processMessageReplyed(const Packet& packet);
    void processMsgMassStatus(const Packet& packet);
    void processDeleteMessage(const Packet& packet);
    void processGetNoticeTimeSetting(const Packet& packet);
    void processGetSmartSilent(const Packet& packet);
    void processSetSmartSilent(const Packet& packet);
    void processPushSystemMessage(const Packet& packet);
    void processSendChatMessage(const Packet& packet);
    // Handles a deletion reply like processDeleteMessage; the command table does not
    // name it.
    void processDeleteSession(const Packet& packet);

    // ---- Forum ---------------------------------------------------------------------------
    // Requests of the forum models and the topic composer, each with the body its caller
    // filled (nothing is sent for none).
    // 0x4101: the forum list, awaited.
    virtual void requestForumList(MISRequestWait& wait, std::function<void()> lost);
    // 0x4103: a forum's changed topics; 0x4115: a user's. Awaited.
    virtual void forumBrowse(const std::shared_ptr<MISForumBrowseProtocol>& body, MISRequestWait& wait, std::function<void()> lost);
    virtual void userPageBrowser(const std::shared_ptr<MISForumHomepageProtocol>& body, MISRequestWait& wait, std::function<void()> lost);
    // 0x4121: whole topics by id, awaited.
    virtual void getTopic(const std::shared_ptr<MISForumGetTopicProtocol>& body, MISRequestWait& wait, std::function<void()> lost);
    // 0x4105, 0x4107: a new topic (awaited), a new comment.
    virtual void publicTopic(const std::shared_ptr<MISForumPublishTopicProtocol>& body, MISRequestWait& wait,
                             std::function<void()> lost);
    // 0x4107, 0x4111, 0x4113 on the road in the background: false when the request could
    // not go out (no connection). Its asker knows its answer by the body (isAnswerTo).
    virtual bool publicComment(const std::shared_ptr<MISForumPublishCommentProtocol>& body);
    virtual bool deleteTopic(const std::shared_ptr<MISForumDeletePublishProtocol>& body);
    virtual bool deleteComment(const std::shared_ptr<MISForumDeleteCommentProtocol>& body);
    // 0x4117, 0x4125: the forum's and the own homepage's cover pictures.
    virtual void changeForumBgImage(const std::shared_ptr<MISForumChangeBGImageProtocol>& body);
    virtual void changeHomePageBgImage(const std::shared_ptr<MISForumChangeHomepageBGImageProtocol>& body);
    // 0x4129: acknowledges notices, so that the server delivers them no more.
    virtual void receiveNotice(const std::shared_ptr<MISForumNoticeReceivedProtocol>& body);
    // 0x412B: up to 10 unread topic notices and 10 unread comment notices. Starts a run
    // of pulls: each page that held notices while more wait is followed by the next,
    // up to kMaxNoticePages pages; the run ends with the notice handler's reload.
    virtual void pullUnReadNotice();
    static constexpr int kMaxNoticePages = 100;
    void processRequestForumList(const Packet& packet);
    void processForumBrowse(const Packet& packet);
    void processPublicTopic(const Packet& packet);
    void processPublicComment(const Packet& packet);
    void processDeleteTopic(const Packet& packet);
    void processDeleteComment(const Packet& packet);
    void processUserPageBrowser(const Packet& packet);
    void processChangeForumBgImage(const Packet& packet);
    void processGetTopic(const Packet& packet);
    void processChangeHomePageBgImage(const Packet& packet);
    void processNoticeForumComment(const Packet& packet);
    void processNoticeForumTopic(const Packet& packet);
    void processReceiveNotice(const Packet& packet);
    void processPullUnReadNotice(const Packet& packet);

    // ---- Phone books -----------------------------------------------------------------------
    // Every phone-book request is awaited.
    // 0x5101, 0x5105: the parent class book and the school book.
    virtual void requestParentClassPhoneBook(MISRequestWait& wait, std::function<void()> lost);
    virtual void requestTeacherSchoolPhoneBook(MISRequestWait& wait, std::function<void()> lost);
    // 0x5103: with 0 the teacher's classes, with a class id that class's entries. The
    // request is kept until its reply comes or its wait is lost (none is kept while the
    // socket is down): the reply's entries are filed under the id of the request it
    // answers, which the announced reply carries as its classId. Entries that answer no
    // request are dropped: nothing tells which class they list.
    virtual void requestTeacherClassPhoneBook(int64_t classId, MISRequestWait& wait, std::function<void()> lost);
    // 0x5107: whether the user has subscribed to the service.
    virtual void queryUserGetSubscribeStateWithSynType(int32_t synType, MISRequestWait& wait,
                                                       std::function<void()> lost);
    // 0x5109: invites the entry's person (its user id and mobile); nothing is sent for
    // none (the wait is lost). Kept until answered or its wait is lost, as the class book.
    virtual void inviteFriendOpenPhonebookWithContact(const std::shared_ptr<MISPhoneBookContact>& contact, int8_t type,
                                                      MISRequestWait& wait, std::function<void()> lost);
    // The three fetch replies merge the book into the store before they announce it:
    // stored entries (or classes) the reply no longer names are deleted, each entry
    // keeps its stored invitation day, and the reply's list is written; an empty list
    // deletes the whole book (one class's entries for a class). A reply whose body
    // ends before its last field is taken as a failed fetch: the stored book stays.
    void processParentClassPhoneBook(const Packet& packet);
    void processTeacherClassPhoneBook(const Packet& packet);
    void processTeacherSchoolPhoneBook(const Packet& packet);
    void processUserGetSubscribeState(const Packet& packet);
    void processInviteFriendOpenPhonebook(const Packet& packet);

    // ---- School notices ----------------------------------------------------------------------
    // Every request names the teacher by the service user id of the chosen identity.
    // 0x6101: the recipient tree of an identity (normally fetched over HTTP instead).
    virtual void getMasterContactsWithZuqId(int64_t zuqId, int32_t messageType);
    // 0x6103: sends a notice, homework or evaluation as the body says, awaited.
    virtual void sendMasterNoticeMessageWithProtocol(const std::shared_ptr<MISSendNoticeMessageProtocol>& body,
                                                     MISRequestWait& wait, std::function<void()> lost);
    // 0x6105: a page of received items of one kind; awaited by the lists, without a
    // wait for the background fetch after sign-in (MISMasterNoticeHandler) and the
    // reads that settle a lost deletion (MISOwedChanges): false when it could not go out.
    virtual bool getNoticeMessageListWithProtocol(const std::shared_ptr<MISNoticeMessageListProtocol>& body);
    virtual void getNoticeMessageListWithProtocol(const std::shared_ptr<MISNoticeMessageListProtocol>& body,
                                                  MISRequestWait& wait, std::function<void()> lost);
    // 0x6109: a page of sent items of one kind, awaited by the list; without a wait for
    // the read that settles a lost deletion (MISOwedChanges): false when it could not go out.
    virtual void getNoticeSendedMessageWithProtocol(const std::shared_ptr<MISNoticeSendedMessageProtocol>& body,
                                                    MISRequestWait& wait, std::function<void()> lost);
    virtual bool getNoticeSendedMessageWithProtocol(const std::shared_ptr<MISNoticeSendedMessageProtocol>& body);
    // 0x6111: the detail of one sent or received item with its receipts, awaited.
    virtual void getNoticeDetailWithProtocol(const std::shared_ptr<MISNoticeDetailProtocol>& body,
                                             MISRequestWait& wait, std::function<void()> lost);
    // 0x6113: deletes sent or received items on the server, in the background. Its
    // reply names the items it answers for, so a late answer is the deletion's own. Kept
    // until its answer comes (MISOwedChanges); lost, the deletion is owed, which reads the
    // items' lists again; its asker hears of the loss too (MISNotifyRequestLost).
    virtual void deleteNoticeWithProtocol(const std::shared_ptr<MISDeleteNoticeProtocol>& body);
    void processMasterContact(const Packet& packet);
    void processSendMasterNoticeMessage(const Packet& packet);
    void processNoticeMessageList(const Packet& packet);
    void processNHEDPushedMessage(const Packet& packet);
    void processNoticeSendedMessage(const Packet& packet);
    void processNoticeDetail(const Packet& packet);
    void processDeleteNoticeMessage(const Packet& packet);

protected:
    // A stand-in: no transport, no observers.
    MISMessageHandler() = default;

private:
    // The init step of create(): transport, packet version, observers.
    void setUp();
    // The steps of the loading chain that wait for a reply: which one the chain is at.
    // Their requests are on the road: one refused, unreadable or lost moves the chain on
    // without it (loadingStepLost), and the next sign-in asks for it again.
    enum class LoadingStep { None, ContactList, SessionList, SessionPage };
    void awaitLoadingStep(LoadingStep step);
    // Ends the wait when it is for `step`; false when the chain waits for no such reply.
    bool endLoadingStep(LoadingStep step);
    // Ends whatever wait there is (the connection closed, a new sign-in).
    void cancelLoadingStep();
    // The first sync after a refused or unreadable session list: a list held already is
    // left as it was and not fetched this time; none ends the sync at once.
    void sessionListFailed();
    // The first sync after a refused or unreadable page: the session stays without its
    // page (for the next sign-in) and the next one is asked for.
    void sessionPageFailed();
    // The request of the step the chain waits for went unanswered past its deadline: the
    // chain goes on without it as after a refusal; a lost page of the first sync ends the
    // sync (the next page is of the same kind, which this connection asks no more), so
    // the main page shows and the sessions still missing wait for the next sign-in.
    void loadingStepLost(const std::string& method);
    // The loss handler of a request of the chain (`method`): loadingStepLost.
    std::function<void()> loadingStepLoss(std::string method);
    // The header of the request that `requestMethod` (a request method's name) sends:
    // its code is the one the command table gives that method. nullptr, logged, for a
    // name the table does not know.
    static std::shared_ptr<MISMessagePacket> requestPacket(std::string_view requestMethod);
    // Hands the packet to the transport, which writes it while connected or connecting
    // (queued until connected) and drops it otherwise; false when dropped (no
    // connection, or a text too long for its field). Only sendRequest hands it a packet:
    // every request whose reply is acted on leaves by the road.
    bool sendPacket(MISMessagePacket& packet);

    // ---- The road of awaited requests (MISRequestRoad) ----
    using Asking = MISRequestRoad::Asking;
    using Carry = MISRequestRoad::Carry;
    // Asks the request of `requestMethod` with `body` (none: the header alone) and begins
    // `wait` for its answer: sent at once when no request of its kind is in flight, else
    // queued unsent until that one is answered or lost. The wait is lost on the next turn
    // when the request could not go out (no connection, the transport refused it, no
    // request of that name) or a LatestOnly ask replaced it unsent; and when the
    // connection closes first. A method whose request needs a body and got none begins
    // the wait as dropped instead (the wait's begin with asked false).
    void sendWaitedRequest(std::string_view requestMethod, std::shared_ptr<MISProtocol> body, MISRequestWait& wait,
                           std::function<void()> lost, Asking asking = Asking::InTurn);
    // The same for a change whose lost answer leaves something owed to the server: `owed`
    // runs at its loss (and when it could not go out) whether or not the page still waits
    // (it may be gone, or have asked again), before the wait hears it.
    void sendWaitedChange(std::string_view requestMethod, std::shared_ptr<MISProtocol> body, MISRequestWait& wait,
                          std::function<void()> lost, std::function<void()> owed, Asking asking = Asking::InTurn);
    // The same road for a request that no page waits for (a chain of the session, a
    // model's background fetch): its reply is acted on as the answer of its own request.
    // False when it could not go out (no connection, refused), and then `lost` never runs.
    // Once it went out (or waits unsent), `lost` (when given) runs once, on the main loop
    // and never inside this call, when its answer will not come: a live connection left
    // it unanswered past its deadline, the connection closed first (unless it is carried
    // to the next one), or it could not go out after waiting. Every asker says what a
    // loss means to it, nothing included; `carry` says whether an ask that waits unsent
    // when the session ends its connection to ask a kind again goes on the next one.
    bool sendBackgroundRequest(std::string_view requestMethod, std::shared_ptr<MISProtocol> body,
                               std::function<void()> lost, Carry carry = Carry::ToNextConnection);
    // sendBackgroundRequest for an asker that has nothing of its own to do when the
    // request cannot go out: a request never sent is one whose answer is lost, so `lost`
    // runs then as well (on the main loop, never inside this call), and the asker takes
    // the one road a loss takes (a fetch asked again, a change owed and settled).
    void askInBackground(std::string_view requestMethod, std::shared_ptr<MISProtocol> body,
                         std::function<void()> lost);
    // The loss handler of a background ask made through a request method that returns its
    // body (or whose asker keeps it): MISNotifyRequestLost with that body.
    static std::function<void()> announceLoss(std::shared_ptr<MISProtocol> request);
    // A loss handler that first owes the contact list (MISOwedChanges) for `change`, then
    // runs `then`: for a change of the contacts (a contact or group deleted, an alias, a
    // group made, a request accepted, a public account followed or not) whose outcome is
    // unknown, so that the contacts read again agree with the server. The change is told to
    // MISOwedChanges as asked before it is asked (contactsChangeAsked), so that one whose
    // answer the app's end loses is settled after the next launch as well.
    static std::function<void()> oweContactListOnLoss(std::shared_ptr<MISProtocol> change,
                                                      std::function<void()> then);
    // Asks on the road; false when it was dropped (not asked).
    bool ask(std::string_view requestMethod, std::shared_ptr<MISProtocol> body, MISRequestRoad::Loser loser,
             Asking asking);
    // The road's transport.
    bool writeRequest(std::string_view method, const std::shared_ptr<MISProtocol>& body,
                      std::function<void()> written) override;
    void endConnection(const std::string& reason) override;
    void kindReopened(int16_t code) override;
public:
    using AnsweredRequest = MISRequestRoad::AnsweredRequest;
    // Inside a process method: the request the reply answers (see AnsweredRequest).
    const AnsweredRequest& answeredRequest() const { return road_->answeredRequest(); }
    // Inside a process method: the reply is the whole answer to its asker's wait, though
    // no handler of the asker takes it (a refusal whose text the session showed): the
    // wait ends without its lost handler. A wait that neither this nor its owner ended
    // while the reply was handled is lost once the process method returns.
    void endAnsweredWait() { road_->endAnsweredWait(); }
    // While a reply on the road is handled (its process method, or an observer of what
    // it posts): whether it answers the ask `wait` was begun for last, and the wait still
    // waits for it. What a reply announces reaches every live observer of its kind; a
    // page, a model or a chain acts on it (a success, a refusal, a failure) only when
    // this says it is the answer to its own ask. False outside the handling of a reply.
    bool isAnswerTo(const MISRequestWait& wait) const { return road_->isAnswerTo(wait); }
    // The same for a request no page waits for (a background request): the reply answers
    // the request of this very body, as its asker handed it to the request method.
    bool isAnswerTo(const std::shared_ptr<const MISProtocol>& request) const { return road_->isAnswerTo(request); }
    // Whether a reply of this request code is matched on the road.
    static bool isAwaitedRequestCode(int16_t requestCode);
    // Whether the request of `requestMethod` would go out on the live signed-in connection
    // without that connection having to end for it (MISRequestRoad::mayAskNow): what is
    // owed of a lost change is settled there then, else at the next sign-in.
    bool mayAskNow(std::string_view requestMethod) const;
    // Whether the request waits to go out on the next connection: it waited unsent on one
    // the session ended to ask its kind again, and the next is not signed in yet.
    bool carries(const std::shared_ptr<const MISProtocol>& request) const { return road_->carries(request); }
private:
    // Posts on the default centre (the main loop's thread).
    static void post(std::string_view name, std::any object = {});
    void didConnectToHost();
    void didDisconnect();
    // The app came back to the foreground: tried at once, as a network that comes back.
    void becameActive();
    // The current connection ended (its close heard, or a new one started before it was):
    // nothing asked on it will be answered.
    void connectionEnded();
    void reachabilityChanged();
    // 0x412B within the running pull.
    void pullNextNoticePage();
    // 0x2107 within the running pull.
    void pullNextMsgPage();
    // A page of the running pull was lost: the run stalls and is asked again.
    void msgPullLost();
    // A page of the running notice pull was lost: it is asked again.
    void noticePullLost();
    // Goes on with a run of this connection that stopped early, unless a pull is out.
    void resumeMsgPull();
    // A run that stopped on a batch the store refused: pushes leave the cursor, and
    // the retry timer is armed.
    void msgPullRefused();
    // Ends the run as `how` (Done or Stalled), or as refused when a push the store
    // refused while its page was out is owed.
    void endMsgPull(MsgPullState how);
    void stopMsgPullRetry();
    // A new connection knows nothing of what waits: no run yet, no retry.
    void resetMsgPull();

    std::shared_ptr<MISTCPHandler> handler_;
    std::shared_ptr<platform::Timer> tryTimer_;
    // The session is its transport (a stand-in's drops every request).
    std::shared_ptr<MISRequestRoad> road_ =
        std::make_shared<MISRequestRoad>(static_cast<MISRequestRoad::Transport&>(*this));
    // See isSignedIn().
    bool signedIn_ = false;
    // Notice pages handled in the running pull, and whether a page of it is out on this
    // connection.
    int noticePages_ = 0;
    bool noticePullRunning_ = false;
    // A history page, not a first-sync page, is being filed.
    bool filingHistoryPage_ = false;
    // A connection was started whose end has not been handled.
    bool connectionLive_ = false;
    MsgPullState msgPullState_ = MsgPullState::NotYet;
    std::shared_ptr<platform::Timer> msgPullRetryTimer_;
    double msgPullRetryDelay_ = kMsgPullRetryDelay;
    // A pushed message the store refused since the pull now out was asked.
    bool msgPullPushRefused_ = false;
    LoadingStep loadingStep_ = LoadingStep::None;
    // The overlay of the user's contact reload (syncAllContacts); made at its first use.
    std::unique_ptr<MISRequestWait> manualContactSync_;
    // Sends a contact list request (0x1203, 0x1211, 0x1273); false when it could not go out.
    bool sendContactListRequest(std::string_view requestMethod, int8_t synType, bool isPush);
};
