#pragma once
// The request model of one list screen of school notices, homework or evaluations of
// one kind: the teacher's sent items (the sent records of a notice home page) or the
// received ones, in pages of ten, newest first.
//
// It asks the message server while the socket is connected and otherwise reads the
// store; every reply is written to the store first and the list then read back from
// it, so the store is the one source of what is shown. Replies carry no request id:
// every live model hears every list reply, of every kind, whichever model asked, and
// takes only the answer to its own request (the session says which request a reply
// answers), a refusal too. A deletion is asked through the list that shows the items,
// and only that list acts on its answer: it deletes the items the reply names from the
// store (as the notice handler does for any deletion's answer) and reloads. A deletion
// whose answer is lost is settled later (its late answer, or the next sign-in's reading
// of the list, MISOwedChanges): every list then reloads (MISNoticesDeletedNotification).
// A pushed item reaches only the received lists of its kind.
//
// Busy (isOperating): set by a refresh that goes to the server and by an offline load
// more; cleared by the answer to its own list request, success or failure, by an
// offline refresh and by the delayed offline load more. While busy, refresh and load
// more are ignored. Its own failed list reply is told to the delegate, like a success.
//
// A list request whose reply the closed connection took with it (or that could not go
// out) ends the model's wait as a failure of that request: free again, and the
// delegate told, so that its page ends its spinner and the next pull asks again.
#include "Protocol/MISRequestWait.h"
#include "Shell/MISModel.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {
struct Notification;
}

class MISDeleteNoticeProtocol;
class MISNHEModel;
class MISNoticeMessage;
class MISNoticeSendedMessage;

// No object. A model has deleted the items of a deletion reply from the store.
inline constexpr std::string_view MISDeleteNoHoEvSuccessFinishedNotification =
    "MISDeleteNoHoEvSuccessFinishedNotification";
// No object. Items were deleted from the store for a deletion no list waits for any more:
// its answer came after its loss, or a lost deletion was found made on the server at the
// next sign-in. Every list reloads what it shows.
inline constexpr std::string_view MISNoticesDeletedNotification = "MISNoticesDeletedNotification";

// The items of a list: sent items, or received ones.
using MISNHESentNotices = std::vector<std::shared_ptr<MISNoticeSendedMessage>>;
using MISNHEReceivedNotices = std::vector<std::shared_ptr<MISNoticeMessage>>;
using MISNHENoticeArray = std::variant<MISNHESentNotices, MISNHEReceivedNotices>;

class MISNHEModelDelegate : public MISModelDelegate {
public:
    // A refresh has finished: the reply's items, or the store's newest page offline.
    // The screen shows topicArray.
    virtual void didRefreshWithNoticeArray(MISNHEModel& model, const MISNHENoticeArray& noticeArray) {
        (void)model;
        (void)noticeArray;
    }
    // A load more has finished: the reply's items, or the store's next older page offline.
    virtual void didLoadMoreWithNoticeArray(MISNHEModel& model, const MISNHENoticeArray& noticeArray) {
        (void)model;
        (void)noticeArray;
    }
    // Items were deleted and the list reloaded (its own deletion's, or one no list waits
    // for any more: MISNoticesDeletedNotification).
    virtual void didDeleteNotice(MISNHEModel& model) { (void)model; }
    // A pushed item was stored and the list reloaded.
    virtual void didReceivedPushNotice(MISNHEModel& model) { (void)model; }
    // A list reply was a failure: the list is unchanged and the model free again.
    // `mode` tells whether the last request was a refresh or a load more, so a screen
    // can end its spinner rather than wait for a reply that will not come.
    virtual void didFailFetchNoticeArray(MISNHEModel& model) { (void)model; }
    // This model's list request will not be answered (it could not go out, the
    // connection closed, or the server kept silent); after a refresh topicArray holds
    // the store's newest page. As a failure unless the screen does more.
    virtual void didLoseFetchNoticeArray(MISNHEModel& model) { didFailFetchNoticeArray(model); }
};

class MISNHEModel : public MISModel {
public:
    // `messageType`.
    static constexpr int8_t kMessageTypeSent = 1;
    static constexpr int8_t kMessageTypeReceived = 2;
    // `mode`: what the last request was.
    static constexpr int8_t kModeRefresh = 1;
    static constexpr int8_t kModeLoadMore = 2;
    // Items of one page, asked for and read from the store.
    static constexpr int32_t kPageSize = 10;
    // Seconds from an offline load more to its answer.
    static constexpr double kLoadMoreDelay = 0.5;

    // A list of the kind (`modelType`: 1 notice, 2 homework, 4 evaluation) and
    // messageType, telling `delegate` (the base's delegate); it observes the replies.
    static std::shared_ptr<MISNHEModel> initWithDelegate(const std::shared_ptr<MISNHEModelDelegate>& delegate,
                                                         int64_t modelType, int8_t messageType);
    // The same without a delegate.
    static std::shared_ptr<MISNHEModel> initWithModelType(int64_t modelType, int8_t messageType);
    ~MISNHEModel() override;

    // ---- State ----------------------------------------------------------------------------
    int64_t modelType = 0;
    int8_t messageType = 0;
    int8_t mode = 0;
    bool isOperating() const { return isOperating_; }
    // Deletions this list asked that wait for their answers.
    size_t deletionsAwaited() const { return deletions_.size(); }
    // The id a refresh sends: the oldest item of the newest stored page; 0 until the
    // store's newest page was read, and when it was empty.
    int64_t maxRefreshMessageId = 0;
    // The items shown, newest first: MISNHESentNotices for a sent list, else received.
    const MISNHENoticeArray& topicArray() const { return topicArray_; }
    // A different, non-empty list also moves maxMsgId and minMsgId to the ids of its
    // first and last item; an empty one leaves them.
    void setTopicArray(MISNHENoticeArray items);
    // Ids of the first (newest) and last (oldest) item shown: `sendMessageID` of a
    // sent item, `receiveMessageID` of a received one.
    int64_t maxMsgId = 0;
    int64_t minMsgId = 0;

    bool isSentList() const { return messageType == kMessageTypeSent; }

    // ---- Requests ---------------------------------------------------------------------------
    // Connected: asks for the items newer than maxRefreshMessageId and waits (busy);
    // the reply answers. Otherwise the store's newest page, at once.
    void fetchRefreshNHEMessages();
    // Connected: asks for the items older than minMsgId, without waiting; the reply
    // answers. Otherwise the store's next older page, after 0.5 s (busy meanwhile).
    void fetchLoadMoreNHEMessages();
    // Deletes the stored draft with its pictures, voice and receivers, reloads and
    // tells didDeleteNotice.
    void deleteDraftMessageWithMessageId(int64_t messageId);
    // Deletes the items `body` names on the server (0x6113); its answer deletes them from
    // the store, reloads and tells didDeleteNotice.
    void deleteNoticesWithProtocol(const std::shared_ptr<MISDeleteNoticeProtocol>& body);

private:
    static std::shared_ptr<MISNHEModel> make(const std::shared_ptr<MISNHEModelDelegate>& delegate, int64_t modelType,
                                             int8_t messageType);
    void observe();
    std::shared_ptr<MISNHEModelDelegate> noticeDelegate() const;

    // 0x6109 (sent list) or 0x6105 (received list) with the boundary id and mode.
    void sendListRequest(int64_t msgId, int8_t requestMode);
    // The request just sent will not be answered: free again and the delegate told.
    void listRequestLost();
    // The offline load more, after its delay.
    void loadMore();

    // The store's pages of the identity, kind and list (Algorithms of the store reads):
    // the newest page (also sets maxRefreshMessageId), which becomes topicArray; the
    // next page below minMsgId, appended to it; every item from minMsgId to maxMsgId,
    // which becomes it.
    MISNHENoticeArray fetchLocalLatestMessages();
    MISNHENoticeArray fetchLocalFormerMessages();
    void reloadLocalMessages();
    // A list reply has been stored: free again, then the newest page (a refresh) or the
    // next older one, and the delegate told with the reply's items.
    void finishListReply(const MISNHENoticeArray& replyItems);

    // Inside the handling of a list reply: whether it answers this model's own request.
    bool isOwnAnswer() const;
    void sendedSuccessNotify(const platform::Notification& notification);
    void receivedSuccessNotify(const platform::Notification& notification);
    void listFailedNotify(const platform::Notification& notification);
    void deleteSuccessNotify(const platform::Notification& notification);
    void deleteFailedNotify(const platform::Notification& notification);
    void requestLostNotify(const platform::Notification& notification);
    void noticesDeletedNotify(const platform::Notification& notification);
    // Inside the handling of a deletion reply: takes the deletion of this model it
    // answers off deletions_; false when it answers none of this model's.
    bool takeOwnDeletion();
    void pushedSuccessNotify(const platform::Notification& notification);

    bool isOperating_ = false;
    MISNHENoticeArray topicArray_;
    // The wait for the reply to the last list request sent (refresh or load more).
    MISRequestWait listWait_;
    // The deletions this model asked that are not answered yet.
    std::vector<std::shared_ptr<const MISDeleteNoticeProtocol>> deletions_;
};
