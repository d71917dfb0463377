#pragma once
// The school-notice data handler: the one owner of the notice data that lives beyond
// a single screen, for the identity chosen at sign-in (its service user id,
// MISSetting::currentZuqId(), read afresh at each use): the recipient tree and the
// received notices, homeworks and evaluations with their counts, which the message
// tab observes.
//
// The store is the one source: every tree reply is written to it and the tree is
// rebuilt from it; every received-list reply, push and deletion is followed by a
// reload of the received lists. Of the received-list replies the handler stores only
// the answers to its own requests: a list that a notice page asked for is the page's
// model's to store (MISNHEModel), which then has the lists reloaded here. What a
// deletion's answer says the server deleted is deleted from the store here, whoever asked
// and whether or not its list still waits for it (a late answer of a lost deletion tells
// every list to reload). The tree is rebuilt only while none is in memory (the
// pickers read it from another thread while they build their nodes, so a filled tree
// is never changed); a newer stored tree reaches memory after logout or a restart.
//
// One shared instance for the whole process; main thread only.
#include "Platform/Observable.h"

#include <cstdint>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

namespace platform {
struct Notification;
}

class MISMasterSchoolGroup;
class MISNoticeMessage;
class MISNoticeMessageListProtocol;

class MISMasterNoticeHandler : public std::enable_shared_from_this<MISMasterNoticeHandler> {
public:
    using ReceivedMessages = std::vector<std::shared_ptr<MISNoticeMessage>>;

    // Items of one received-list request.
    static constexpr int8_t kReceivedPageSize = 10;

    // The shared instance. Its creation observes the notice replies and pushes, then
    // rebuilds the tree and reads the received lists from the store.
    static std::shared_ptr<MISMasterNoticeHandler> handler();
    // A stand-in: no observers, nothing read.
    MISMasterNoticeHandler() = default;
    virtual ~MISMasterNoticeHandler();
    MISMasterNoticeHandler(const MISMasterNoticeHandler&) = delete;
    MISMasterNoticeHandler& operator=(const MISMasterNoticeHandler&) = delete;

    // ---- State -------------------------------------------------------------------------
    // The recipient tree rebuilt from the store: each school's groups are the two lists
    // (teacher groups, then classes).
    std::vector<std::shared_ptr<MISMasterSchoolGroup>> masterSchools;
    // The same schools by id.
    std::map<int64_t, std::shared_ptr<MISMasterSchoolGroup>> masterSchoolsCache;
    // Received items of kind 1, 2 and 4, newest first.
    ReceivedMessages receivedNotices;
    ReceivedMessages receivedHomeworks;
    ReceivedMessages receivedEvaluations;
    // The sizes of the three lists, observed by the message tab; set after the lists.
    platform::Observable<int64_t> receiveNoticeCount{0};
    platform::Observable<int64_t> receiveHomeworkCount{0};
    platform::Observable<int64_t> receiveEvaluationCount{0};
    // Of the last school row the rebuild read.
    std::string senderName;
    bool isMaster = false;

    // ---- Operations -----------------------------------------------------------------------
    // Asks the notice-contacts service for the tree of the current identity; the reply
    // is stored and the tree rebuilt (noticeContactsReplyReceived). A failed request
    // changes nothing.
    virtual void getNoticeContacts();
    // The received lists of kinds 1, 2 and 4, in that order. Asked for once the
    // session is signed in: the main page of a start with auto-login comes while the
    // connection is still being made, and the server answers only a signed-in one.
    // A list whose answer is lost is asked again, as the pulls are: at once (its kind
    // lost on a live connection, it goes on the next one once signed in), or at the
    // next sign-in when the session is not signed in; so a notice that waits on the
    // server is stored within a minute or so of the loss, whatever connection brings it.
    virtual void fetchReceivedNHEDMessages();
    // The received list of one kind, now when signed in, else at the next sign-in.
    void fetchReceivedList(int64_t kind);
    // 0x6105: the newest page of received items of the kind; when it cannot be asked
    // (no connection, the write refused), the kind is asked at the next sign-in.
    void requestNoticeMessageListWithMessageType(int64_t kind);
    // The tree of the current identity from the store, unless one is in memory.
    void loadMasterContactFromDB();
    // The received lists and their counts from the store (observers told of each count).
    void loadNHEDMessagesFromDB();
    // Sign-out: empties the tree and the lists and zeroes the counts without telling the
    // observers, forgets received lists waiting for the sign-in, then deletes the stored
    // tree (every identity's) and the current identity's received items. Runs while the
    // user database is still open.
    virtual void logout();

    // The body of a notice-contacts reply to a request made for the identity `zuqId`.
    // Only a JSON object with a "groups" array is a tree ("groups": [] is an empty one);
    // anything else is dropped as a failed request would be, and so is a reply that
    // comes once the identity has changed. A tree replaces the stored one, then
    // loadMasterContactFromDB.
    void noticeContactsReplyReceived(const std::string& data, int64_t zuqId);
    // Received-list requests of the last fetch that wait for their answers.
    size_t receivedListsAwaited() const { return receivedListsAsked_.size(); }

private:
    // The kinds whose received lists wait for the next successful login.
    std::set<int64_t> listsAfterSignIn_;
    // The received-list requests of the last fetch that no answer has come for yet.
    std::vector<std::shared_ptr<MISNoticeMessageListProtocol>> receivedListsAsked_;
    // Inside the handling of a received-list reply: whether it answers one of those
    // requests, which it then takes off the list.
    bool takeAnsweredList();

    void listenNotifys();
    void loginSucessNotify(const platform::Notification& notification);
    void noticeContactSuccessNotify(const platform::Notification& notification);
    void receivedNoHoEvSuccessNotify(const platform::Notification& notification);
    void receivedNoHoEvFailedNotify(const platform::Notification& notification);
    // A received list whose answer will not come: what the store holds stays shown, and
    // the list is asked again (fetchReceivedList).
    void requestLostNotify(const platform::Notification& notification);
    void pushedNoHoEvSuccessNotify(const platform::Notification& notification);
    void deleteNoHoEvSuccessFinishedNotify(const platform::Notification& notification);
    void deleteNoHoEvSuccessNotify(const platform::Notification& notification);
};
